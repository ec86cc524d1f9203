// For the MIDI file tests: what Debian's python3-mido and midicsv read from a Standard MIDI File,
// run as programs and normalised to one form, so that both can be compared with one expectation.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

// One event, times absolute: "TICK ch STATUS D1 [D2]", "TICK sysex BYTES (after F0, F7
// included)", "TICK text TYPE BYTES", "TICK tempo MICROSECONDS", "TICK sig NUMERATOR EXPONENT".
struct ReadEvent {
  std::uint32_t tick;
  std::string what;
  std::vector<int> values;
  bool operator==(const ReadEvent&) const = default;
};
std::ostream& operator<<(std::ostream& out, const ReadEvent& e);

struct ReadFile {
  int format = -1;
  int division = 0;
  std::vector<std::vector<ReadEvent>> tracks;
};

ReadFile readWithMido(const std::string& path);
// midicsv's records in the same form. Text is taken between its quotes (the tests' texts are plain
// ASCII without quotes or backslashes).
ReadFile readWithMidicsv(const std::string& path);
// A path quoted for the shell.
std::string quoted(const std::string& path);
