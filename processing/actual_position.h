// The offset between song positions and the positions of the selected pattern, for the
// operations that work between the locators on that pattern. Whether the locators are read as
// song positions is the user's answer to a question, so this lives on the program's side.
#pragma once

#include "model/far_pointer.h"

// The start of `entry` minus 3072. It applies only in song mode with the selected track in the
// main layer, with "&Actual Position" on and the answer Yes to "Actual position?"; otherwise 0.
Tick songToPatternOffset(int entry);
// The same for the entry at songPosition.
Tick songToPatternOffset();
