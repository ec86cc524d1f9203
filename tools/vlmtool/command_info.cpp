// vlmtool info FILE: what a song file (or a Standard MIDI File, as its import places it) holds,
// in a form to read: the patterns and their tracks, the arrangement, the tempo and signature
// tracks, and the song's length in bars and minutes.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "model/chain_walk.h"
#include "model/engine_state.h"
#include "model/position_format.h"
#include "model/song_records.h"
#include "model/song_settings.h"
#include "model/song_structure.h"
#include "model/time_base.h"
#include "tools/vlmtool/commands.h"
#include "tools/vlmtool/song_playback.h"
#include "tools/vlmtool/song_session.h"

namespace {

// Removes spaces only, at both ends: in "  ab " the first kept character is at 2 and the last at
// 3, so two are taken. Text of spaces alone has no such positions and returns early.
std::string trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A name field holds up to 10 characters and may have no 0 behind them, so the length is bounded
// before the string is built.
std::string name(const char* field) { return trimmed(std::string(field, strnlen(field, 10))); }

// The bar a tick lies in, as the position display counts it.
int barOf(Tick tick) { return std::stoi(formatPosition(tick).substr(0, 4)); }

// "8 bars, 0:16": the length from the song start to `end` (the tick after the last event).
std::string lengthText(Tick end) {
  // A negative end is the mark for a loop, not a position, so it must be caught before the
  // comparison with the song start.
  if (end < 0) return "no end (a looped track)";
  if (end <= SONG_START) return "0 bars, 0:00";
  // The end tick is exclusive. Eight full bars end on the first tick of bar 9, and one tick less
  // still counts as bar 8.
  const int bars = barOf(end - 1);
  return std::to_string(bars) + (bars == 1 ? " bar, " : " bars, ") + trimmed(formatClock(end));
}

// Channels are stored from 0 and shown from 1, so 0 prints as 1 and 15 as 16; from 16 up there is
// no single channel to show.
std::string channelText(int channel) { return channel >= 16 ? "own" : std::to_string(channel + 1); }

void printPatterns() {
  std::puts("Patterns:");
  bool any = false;
  for (int p = 0; p < PATTERN_COUNT; ++p) {
    if (!patternHoldsData(p)) continue;
    any = true;
    int tracks = 0;
    // Counted in a pass of its own because the heading with the total is printed before the track
    // lines.
    for (int t = 0; t < TRACKS_PER_PATTERN; ++t) tracks += trackRecord(p, t).hasData ? 1 : 0;
    const char* role = p == PARALLEL_PATTERN ? ", the parallel pattern" : p == TAKE_PATTERN ? ", the takes" : "";
    std::printf("  pattern %d \"%s\"%s: %d track%s, %s\n", p + 1, name(patternRecord(p).name).c_str(), role, tracks,
                tracks == 1 ? "" : "s", lengthText(patternEndTick(p)).c_str());
    for (int t = 0; t < TRACKS_PER_PATTERN; ++t) {
      const TrackRecord& r = trackRecord(p, t);
      if (!r.hasData) continue;
      // The quotes are added before printing so that the column padding falls after the closing
      // quote and not inside the name.
      std::string quoted = "\"";
      quoted += name(r.name);
      quoted += '"';
      std::printf("    track %2d  %-10s  channel %-3s  port %c  %5d events  %s%s\n", t + 1, quoted.c_str(),
                  channelText(r.channel).c_str(), r.port ? 'B' : 'A',
                  trackEventCount(r), lengthText(trackEndTick(r)).c_str(), r.mute ? "  muted" : "");
    }
  }
  if (!any) std::puts("  none holds data");
}

void printArrangement() {
  // Index of the last position whose pattern holds data, or -1 for none. Printing stops there, but
  // empty positions before it are still listed.
  int last = -1;
  for (int e = 0; e <= ARRANGEMENT_LAST_USER; ++e) {
    const ArrangementEntry& entry = entryRecord(e);
    // The pattern number is checked first, so one out of range is never looked up.
    if (entry.patternNo < PATTERN_COUNT && patternHoldsData(entry.patternNo)) last = e;
  }
  std::puts("Arrangement (song mode):");
  if (last < 0) {
    std::puts("  no song position plays a pattern that holds data");
    return;
  }
  for (int e = 0; e <= last; ++e) {
    const ArrangementEntry& entry = entryRecord(e);
    const Tick start = entryStart(e);
    // Positions, patterns and bars are shown from 1. The end tick belongs to the next position,
    // hence the tick before it for the last bar.
    std::printf("  position %2d  pattern %2d  bars %d-%d", e + 1, entry.patternNo + 1, barOf(start),
                barOf(entry.endTick - 1));
    if (*entry.name) std::printf("  \"%s\"", name(entry.name).c_str());
    if (entry.transpose) std::printf("  transpose %+d", entry.transpose);
    if (entry.stop) std::fputs("  stop", stdout);
    if (!patternHoldsData(entry.patternNo)) std::fputs("  (empty)", stdout);
    std::putchar('\n');
  }
  // The last index equals the count of the rest: with positions 0 to 3 printed, those from 4 up to
  // the last user entry number ARRANGEMENT_LAST_USER - 3.
  std::printf("  (%d more positions play empty patterns)\n", ARRANGEMENT_LAST_USER - last);
}

void printTempoAndSignatures() {
  const EngineState& s = engineState();
  if (s.tempoTrackOn) {
    std::fputs("Tempo track (on):", stdout);
    FarPtr e = s.tempoTrack.firstEvent;
    // Steps over a leading slot that is not an event; the end test comes first so that an empty
    // chain is not stepped at all.
    if (!isChainEnd(e) && !isEventKind(getKind(e))) e = nextEvent(e);
    // An event timed before the song start is shown at bar 1, without asking for its position.
    for (; !isChainEnd(e); e = nextEvent(e))
      std::printf("  bar %d: %d", getTime(e) < SONG_START ? 1 : barOf(getTime(e)), getByte0(e));
    std::puts("  (beats per minute)");
  } else {
    // The setting is in hundredths: 12050 prints as 120.50, and the two-digit remainder keeps
    // 12005 as 120.05.
    const int tempo = songSettings().songTempo;
    std::printf("Tempo: %d.%02d beats per minute (the tempo track is off)\n", tempo / 100, tempo % 100);
  }
  // With the track off, the fixed signature is a chain of the same form, so one loop prints
  // either.
  const SpecialTrack& signatures = s.signatureTrackOn ? s.signatureTrack : s.fixedSignature;
  std::printf("%s", s.signatureTrackOn ? "Signature track (on):" : "Signature (the signature track is off):");
  FarPtr e = signatures.firstEvent;
  if (!isChainEnd(e) && !isEventKind(getKind(e))) e = nextEvent(e);
  for (; !isChainEnd(e); e = nextEvent(e))
    std::printf("  bar %d: %d/%d", barOf(getTime(e)), getData1(e), getData2(e));
  std::putchar('\n');
}

// Where the import put the file's tracks: one line for each pattern it filled.
void printPlacement() {
  std::puts("Import (as vlmtool import places it from pattern 1):");
  // Music tracks counted in the patterns before this one. With 30 tracks, the first pattern prints
  // 1-24 and the next 25-30. This holds because the import went into a new song, so every filled
  // track came from the file.
  int number = 0;
  for (int p = 0; p < PATTERN_COUNT; ++p) {
    int first = 0, last = 0, count = 0;
    for (int t = 0; t < TRACKS_PER_PATTERN; ++t)
      if (trackRecord(p, t).hasData) {
        // The first and last filled track of the pattern, counted from 1.
        if (count++ == 0) first = t + 1;
        last = t + 1;
      }
    if (count == 0) continue;
    std::printf("  music tracks %d-%d of the file -> pattern %d, tracks %d-%d\n", number + 1, number + count, p + 1,
                first, last);
    number += count;
  }
  if (number > TRACKS_PER_PATTERN)
    std::printf("  %d tracks fill more than one pattern; play and render play them together (see vlmtool help "
                "play)\n",
                number);
}

}  // namespace

const CommandHelp infoHelp = {
    "info", "describe what a song or MIDI file holds",
    "FILE", 1, 1,
    "Describes a song file, or a Standard MIDI File as its import places it, in a form to read: the\n"
    "patterns that hold data with their tracks (name, channel, port, events, length in bars), the\n"
    "arrangement, the tempo and signature tracks, and the length in bars and minutes:seconds.\n"
    "'vlmtool dump' gives everything as JSON for scripts.",
    {},
    false,
    "vlmtool info tune.mid",
};

int infoRun(const CommandLine& line) {
  PlaybackOptions options;
  options.file = line.operands()[0];
  // Checked before the session is opened, so an unreadable path ends the command early.
  if (!inputFileOpens(options.file)) return 1;
  SongSession session;
  if (!session.open()) return 1;
  const bool midi = isMidiFile(options.file);
  if (!loadPlaybackSong(options, false)) return 1;  // as the import places it
  const EngineState& s = engineState();
  std::printf("%s: %s\n", options.file.c_str(),
              midi ? "Standard MIDI File (imported into a new song)" : "song file");
  printPatterns();
  if (midi) printPlacement();
  else printArrangement();
  printTempoAndSignatures();
  // The number comes from the loaded song; it is held within range before it is used to look up a
  // pattern.
  const int current = std::clamp<int>(s.currentPattern, 0, PATTERN_COUNT - 1);
  std::printf("Length in pattern mode (pattern %d): %s\n", current + 1, lengthText(patternEndTick(current)).c_str());
  if (!midi) {
    EngineState& state = engineState();
    const std::uint8_t mode = state.songMode;
    // The length is wanted for song mode whatever mode the file was saved in, so the mode is
    // switched for this one call and then put back. The saved value also tells which mode the song
    // starts in.
    state.songMode = 1;
    std::printf("Length in song mode: %s\n", lengthText(songEndTick()).c_str());
    state.songMode = mode;
    std::printf("Starts in %s mode\n", mode ? "song" : "pattern");
  }
  return 0;
}
