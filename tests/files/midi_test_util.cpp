/*
 * Builds Standard MIDI Files byte by byte, runs the real import and export on files in a temporary
 * directory, and decodes the resulting song into plain lists that tests can compare. The byte
 * builders nest: a track body is joined from events, mtrk puts its length in front, and mthd
 * supplies the header. The fixture sets up a fresh song and directory for each test and removes
 * them afterwards. Import and export work on global state, such as filePath and the scripted
 * dialogs, which must be set before the call.
 */
#include "tests/files/midi_test_util.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <sys/wait.h>

#include "model/engine_state.h"
#include "files/midi_export.h"
#include "files/midi_import.h"
#include "files/song_file.h"
#include "model/chain_walk.h"
#include "model/song_settings.h"
#include "model/song_structure.h"
#include "model/time_base.h"
#include "tests/support/test_song.h"

Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

Bytes ascii(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Seven bits a byte, most significant first, with the top bit set on all but the last: 252 leaves
// 7C, then 81 goes in front, giving 81 7C. Zero still yields one byte.
Bytes vlq(std::uint32_t value) {
  Bytes out{static_cast<std::uint8_t>(value & 0x7F)};
  while (value >>= 7) out.insert(out.begin(), static_cast<std::uint8_t>(0x80 | (value & 0x7F)));
  return out;
}

// Big-endian; bits above the requested width are dropped. 625000 in three bytes is 09 89 68.
static Bytes be(std::uint32_t value, int bytes) {
  Bytes out;
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  return out;
}

// The chunk count is written as given and not compared with the chunks that follow, so a test can
// make the two disagree.
Bytes mthd(int format, int chunks, int division) {
  return cat({ascii("MThd"), be(6, 4), be(format, 2), be(chunks, 2), be(division, 2)});
}

// Only the length is added; the body must bring its own delta times and its end-of-track event.
Bytes mtrk(const Bytes& body) {
  return cat({ascii("MTrk"), be(static_cast<std::uint32_t>(body.size()), 4), body});
}

Bytes meta(std::uint32_t delta, int type, const Bytes& data) {
  return cat({vlq(delta), {0xFF, static_cast<std::uint8_t>(type)},
              vlq(static_cast<std::uint32_t>(data.size())), data});
}

Bytes tempoMeta(std::uint32_t delta, std::uint32_t microseconds) {
  return meta(delta, 0x51, be(microseconds, 3));
}

Bytes endOfTrack() { return {0x00, 0xFF, 0x2F, 0x00}; }

void MidiFileTest::SetUp() {
  setUpTestSong(poolBlocks_);
  // The settings are global and would otherwise carry over from the test before, as would the file
  // name and directories below.
  songSettings() = SongSettings{};
  ASSERT_EQ(startUpSongStructure(), 1);
  songFileName = "UNTITLED.SNG";
  midiLoadDir.clear();
  midiSaveDir.clear();
  // mkdtemp writes the final name over the X characters, so this has to be a writable array.
  char pattern[] = "/tmp/vlmmidiXXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  dir_ = pattern;
}

void MidiFileTest::TearDown() {
  tearDownTestSong();
  std::filesystem::remove_all(dir_);
}

std::string MidiFileTest::pathFor(const std::string& name) const { return dir_ + "/" + name; }

int MidiFileTest::importFile(const std::string& path, int keepOld, int loadTempoSig) {
  // The importer takes its path from this global, not from an argument.
  filePath = path;
  return importMidiFile(1, keepOld, loadTempoSig);
}

int MidiFileTest::importBytes(const Bytes& bytes, int keepOld, int loadTempoSig) {
  const std::string path = pathFor("in.mid");
  writeFile(path, bytes);
  return importFile(path, keepOld, loadTempoSig);
}

Bytes MidiFileTest::exportPattern(int pattern, const std::string& path) {
  // An earlier file of this name is removed first, so the bytes returned can only come from this
  // export. The dialog's answer must be queued before exportMidiFile runs. A failed export returns
  // no bytes, which callers test with empty().
  std::filesystem::remove(path);
  windowing.expectSaveDialog(path);
  if (!exportMidiFile(pattern)) return {};
  return readFile(path);
}

void MidiFileTest::setSpecialTrack(SpecialTrack& header, const std::vector<ChainEvent>& events) {
  releaseSpecialTrack(header);
  const BuiltChain chain = buildChain(events);
  // The cursor moves along with the head, as it would otherwise still refer to the released chain.
  header.firstEvent = header.cursor = chain.first;
  header.chunkCount = static_cast<std::int16_t>(chain.chunks);
}

void MidiFileTest::expectMessage(const std::string& text, BoxIcon icon) {
  windowing.expectBox(text, icon, BoxButtons::Ok, BoxAnswer::Ok);
}

void writeFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened reads as empty, with no error raised.
Bytes readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

ChainEvent channelEvent(int kind, std::uint32_t time, int data1, int data2) {
  ChainEvent e = controller(time, 0, data1, data2);
  // Replaces the whole status byte, channel included, so the channel 0 passed above does not
  // matter.
  e.kind = static_cast<std::uint8_t>(kind);
  return e;
}

ChainEvent pitchWheel(std::uint32_t time, int channel, int low, int high) {
  return channelEvent(0xE0 | channel, time, low, high);
}

std::vector<ChainEvent> trackEvents(int pattern, int track) {
  return decodeChain(trackRecord(pattern, track).firstEvent);
}

std::vector<std::pair<std::uint32_t, int>> tempoMap() {
  std::vector<std::pair<std::uint32_t, int>> map;
  for (const ChainEvent& e : decodeChain(engineState().tempoTrack.firstEvent))
    map.emplace_back(e.time, e.byte0);
  return map;
}

std::ostream& operator<<(std::ostream& out, const SignaturePoint& p) {
  return out << "{" << p.time << " " << p.numerator << "/" << p.denominator << "}";
}

std::vector<SignaturePoint> signatureMap(FarPtr first) {
  std::vector<SignaturePoint> map;
  for (const ChainEvent& e : decodeChain(first))
    map.push_back({e.time, e.byte0 & 0x7F, e.byte1 & 0x7F});
  return map;
}

std::string trackName(int pattern, int track) {
  // The length is given because the name is a fixed field of ten characters; its padding blanks
  // are part of the result, as in "Lead line ".
  return std::string(trackRecord(pattern, track).name, 10);
}

// Returns what the command writes to standard output; standard error is not captured.
std::string runCommand(const std::string& command, int& status) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    status = -1;
    return output;
  }
  char buffer[4096];
  // Reads until the command closes its output, before pclose waits for it; a command with much to
  // print could otherwise block on a full pipe or be cut off.
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  const int raw = pclose(pipe);
  // A command ended by a signal has no exit code and gives -1; one the shell cannot find gives
  // 127. Both fail a check for 0.
  status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return output;
}
