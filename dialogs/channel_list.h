// The lists of 16 MIDI channels that MIDI / Memory Setup and Overall Settings share: one line
// "MIDI Channel xx" per channel (xx the channel 1-16, two characters, blank-padded), an entry
// selected for each flag that is set.
#pragma once

#include <cstdint>
#include <string>

#include "views/window_host.h"

std::string midiChannelLine(int channel);  // channel 0..15

// Fills list `id` with the 16 lines and selects those whose flag is not 0.
template <typename Flag>
void fillChannelList(DialogWindow& dialog, int id, const Flag (&flags)[16]) {
  for (int ch = 0; ch < 16; ++ch) dialog.addListItem(id, midiChannelLine(ch));
  for (int ch = 0; ch < 16; ++ch) dialog.setListItemSelected(id, ch, flags[ch] != 0);
}

// Each line's selection into its flag: 1 selected, 0 not.
template <typename Flag>
void readChannelList(DialogWindow& dialog, int id, Flag (&flags)[16]) {
  for (int ch = 0; ch < 16; ++ch) flags[ch] = static_cast<Flag>(dialog.listItemSelected(id, ch) ? 1 : 0);
}
