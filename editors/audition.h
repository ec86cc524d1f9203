// Playing an event of the edited track at once, as the track would play it, through the
// engine's one-message request (the engine ends an auditioned note itself after 250 ms).
#pragma once

#include <cstdint>

#include "model/far_pointer.h"

// A note-on with velocity, or a channel event of kind 0xA0-0xEF; nothing for other events.
void auditionEvent(FarPtr event);
// A note-on of `kind` with `pitch` and `velocity`, with the track's parameters applied.
void auditionNote(std::uint8_t kind, int pitch, int velocity);
