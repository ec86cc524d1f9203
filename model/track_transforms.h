// Whole-track transforms used when track parameters are frozen into the data.
#pragma once

#include "model/event_slot.h"

void applyChannel(FarPtr first, int channel);
void applyCompress(FarPtr first, int shift);
void applyVelocity(FarPtr first, int delta);
void applyTranspose(FarPtr first, int delta);
void applyTimeShift(FarPtr first, int delta);
