// For the Standard MIDI File tests: byte fixtures built from the file layout, a test song with
// the new-song structure, and file round trips through a temporary directory.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "model/song_records.h"
#include "tests/support/chain_builder.h"
#include "tests/support/scripted_windowing.h"

using Bytes = std::vector<std::uint8_t>;

// Concatenation of byte groups, so that a fixture can be written one annotated group a line.
Bytes cat(std::initializer_list<Bytes> parts);
Bytes ascii(const std::string& s);
// A variable-length quantity as the format writes it.
Bytes vlq(std::uint32_t value);
// "MThd", length 6, format, number of track chunks, division.
Bytes mthd(int format, int chunks, int division);
// "MTrk", the length of `body`, `body`.
Bytes mtrk(const Bytes& body);
// A meta event: delta, FF, type, length, data.
Bytes meta(std::uint32_t delta, int type, const Bytes& data);
Bytes tempoMeta(std::uint32_t delta, std::uint32_t microseconds);
Bytes endOfTrack();  // 00 FF 2F 00

// A song as the program starts with (new tempo and signature tracks, default structure), with a
// scripted windowing backend that fails the test on any message box it was not told to expect.
class MidiFileTest : public ::testing::Test {
 protected:
  explicit MidiFileTest(int poolBlocks = 4) : poolBlocks_(poolBlocks) {}
  void SetUp() override;
  void TearDown() override;

  // A path in the test's own temporary directory.
  std::string pathFor(const std::string& name) const;
  // Writes `bytes` to a file and imports it as a named import.
  int importBytes(const Bytes& bytes, int keepOld = 0, int loadTempoSig = 1);
  int importFile(const std::string& path, int keepOld = 0, int loadTempoSig = 1);
  // Exports `pattern` through a save dialog answered with `path`, returns the file's bytes
  // (empty when nothing was written).
  Bytes exportPattern(int pattern, const std::string& path);
  // Replaces a tempo or signature chain with one built from `events`.
  void setSpecialTrack(SpecialTrack& header, const std::vector<ChainEvent>& events);

  void expectMessage(const std::string& text, BoxIcon icon);

  ScriptedWindowing windowing;

 private:
  int poolBlocks_;
  std::string dir_;
};

void writeFile(const std::string& path, const Bytes& bytes);
Bytes readFile(const std::string& path);

// A channel event of any kind with its two data bytes, and a pitch wheel event.
ChainEvent channelEvent(int kind, std::uint32_t time, int data1, int data2);
ChainEvent pitchWheel(std::uint32_t time, int channel, int low, int high);

// The events of a track, decoded from its chain.
std::vector<ChainEvent> trackEvents(int pattern, int track);
// The tempo track as (time, beats per minute) and a signature chain as (time, numerator,
// denominator) triples.
std::vector<std::pair<std::uint32_t, int>> tempoMap();
struct SignaturePoint {
  std::uint32_t time;
  int numerator;
  int denominator;
  bool operator==(const SignaturePoint&) const = default;
};
std::ostream& operator<<(std::ostream& out, const SignaturePoint& p);
std::vector<SignaturePoint> signatureMap(FarPtr first);
// The track's name as stored (10 characters).
std::string trackName(int pattern, int track);

// Runs a command and returns its standard output; `status` receives its exit status.
std::string runCommand(const std::string& command, int& status);
