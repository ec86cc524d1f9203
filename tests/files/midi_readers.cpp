/*
 * Runs mido and midicsv as child processes and parses what they print into the same ReadFile form,
 * so that one expected list serves for both. The mido script's lines already have that form and
 * are only split into words, while midicsv's comma-separated records are translated type by type.
 * In both, a track record opens a new event list and later events go to the last one opened, so
 * the order of the output lines matters. A program that fails is reported as a test failure, and a
 * format still at -1 shows that no header was read.
 */
#include "tests/files/midi_readers.h"

#include <gtest/gtest.h>

#include <sstream>
#include <utility>

#include "tests/files/midi_test_util.h"

std::ostream& operator<<(std::ostream& out, const ReadEvent& e) {
  out << e.tick << " " << e.what;
  for (int v : e.values) out << " " << v;
  return out;
}

// The path must hold no single quote, which would end the quoting early.
std::string quoted(const std::string& path) { return "'" + path + "'"; }

ReadFile readWithMido(const std::string& path) {
  int status = 0;
  const std::string out =
      runCommand("/usr/bin/python3 " VLM_MIDI_TEST_DIR "/midi_read_with_mido.py " + quoted(path), status);
  // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
  EXPECT_EQ(status, 0) << "mido could not read " << path;
  ReadFile file;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string first;
    words >> first;
    if (first == "header") {
      words >> file.format >> file.division;
    } else if (first == "track") {
      file.tracks.emplace_back();
    } else {
      ReadEvent e{static_cast<std::uint32_t>(std::stoul(first)), "", {}};
      words >> e.what;
      for (int v; words >> v;) e.values.push_back(v);
      file.tracks.back().push_back(e);
    }
  }
  return file;
}

ReadFile readWithMidicsv(const std::string& path) {
  int status = 0;
  const std::string out = runCommand("midicsv " + quoted(path), status);
  EXPECT_EQ(status, 0) << "midicsv could not read " << path;
  ReadFile file;
  std::istringstream lines(out);
  const std::pair<const char*, int> textTypes[] = {{"Text_t", 1},       {"Copyright_t", 2}, {"Title_t", 3},
                                                   {"Instrument_name_t", 4}, {"Lyric_t", 5}, {"Marker_t", 6},
                                                   {"Cue_point_t", 7}};
  const std::pair<const char*, int> channelTypes[] = {{"Note_off_c", 0x80}, {"Note_on_c", 0x90},
                                                      {"Poly_aftertouch_c", 0xA0}, {"Control_c", 0xB0},
                                                      {"Program_c", 0xC0}, {"Channel_aftertouch_c", 0xD0}};
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> fields;
    std::string text;
    // The text is cut out before the line is split, as a comma inside it would otherwise make
    // extra fields. Of a record ending in Text_t, "verse one" the part before the quote remains,
    // and the blank field after its last comma is dropped below.
    if (const auto q = line.find('"'); q != std::string::npos) {
      text = line.substr(q + 1, line.rfind('"') - q - 1);
      line = line.substr(0, q);
    }
    std::istringstream split(line);
    for (std::string f; std::getline(split, f, ',');) {
      f.erase(0, f.find_first_not_of(' '));
      if (!f.empty()) fields.push_back(f);
    }
    if (fields.size() < 3) continue;
    const std::string& type = fields[2];
    std::vector<int> values;
    // With the quoted text gone, what follows the type must be numeric; stoi throws on anything
    // else.
    for (std::size_t i = 3; i < fields.size(); ++i) values.push_back(std::stoi(fields[i]));
    const auto tick = static_cast<std::uint32_t>(std::stoul(fields[1]));
    if (type == "Header") {
      file.format = values[0];
      // values[1], the number of tracks, is passed over.
      file.division = values[2];
    } else if (type == "Start_track") {
      file.tracks.emplace_back();
    } else if (type == "Tempo") {
      file.tracks.back().push_back({tick, "tempo", values});
    } else if (type == "Time_signature") {
      file.tracks.back().push_back({tick, "sig", {values[0], values[1]}});
    } else if (type == "System_exclusive") {
      // The first value is the byte count, which the common form does not carry.
      file.tracks.back().push_back({tick, "sysex", std::vector<int>(values.begin() + 1, values.end())});
    } else if (type == "Pitch_bend_c") {
      // midicsv gives the bend as one 14-bit number: 4369 splits into low 0x11 and high 0x22, the
      // order of the bytes in the file.
      file.tracks.back().push_back({tick, "ch", {0xE0 | values[0], values[1] & 0x7F, values[1] >> 7}});
    } else {
      // A type found in neither table, such as End_track, adds no event.
      for (const auto& [name, statusByte] : channelTypes)
        if (type == name) {
          // The channel is the first value and joins the status: Program_c with 3, 5 becomes 0xC3,
          // 5.
          std::vector<int> v{statusByte | values[0]};
          v.insert(v.end(), values.begin() + 1, values.end());
          file.tracks.back().push_back({tick, "ch", v});
        }
      for (const auto& [name, number] : textTypes)
        if (type == name) {
          std::vector<int> v{number};
          // Read as unsigned char so that a byte from 0x80 up does not turn negative.
          for (unsigned char c : text) v.push_back(c);
          file.tracks.back().push_back({tick, "text", v});
        }
    }
  }
  return file;
}

