/*
 * Builds the list text from a zero-based channel: 0 gives "MIDI Channel  1".
 */
#include "dialogs/channel_list.h"

#include <cstdio>

std::string midiChannelLine(int channel) {
  char line[32];
  std::snprintf(line, sizeof line, "MIDI Channel %2d", channel + 1);
  return line;
}
