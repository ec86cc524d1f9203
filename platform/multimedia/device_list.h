// Inside the layer: the device lists as last taken by a count query.
#pragma once

#include "platform/multimedia/backend.h"

// Program thread. The entry of device `device` (-1 = mapper) in the current list, which is taken
// first if no count query has taken one yet. False when there is no such device.
bool outputEntry(int device, DeviceEntry& entry);
bool inputEntry(int device, DeviceEntry& entry);
// Forgets the lists (on a backend change).
void forgetDeviceLists();
