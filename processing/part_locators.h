// The part locators: the stretch [partLeft, partRight) of a track that the copy functions, the
// delete / keep / transform filter, Modify Track, Change Note Length and the measure functions
// work on. Program-wide values that keep their place for the whole run; they are independent of
// the transport's leftLocator and rightLocator.
//
// Who sets them: the "Locators" fields of those dialogs (dialogs/locator_fields.h) and the
// editors. Who reads them: the operations, at the moment they run; an operation with partRight
// before partLeft does nothing. Stored values are pattern positions (the song-mode display
// offset is the dialogs' business, never stored here). Program thread only.
#pragma once

#include "model/far_pointer.h"

inline constexpr Tick PART_LEFT_AT_START = 3072;
inline constexpr Tick PART_RIGHT_AT_START = 6144;

extern Tick partLeft;   // first tick of the part
extern Tick partRight;  // the part ends before this tick

// Both back at their start values (a fresh program, tests).
void resetPartLocators();
