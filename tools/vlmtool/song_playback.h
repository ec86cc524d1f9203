// What vlmtool play and vlmtool render share: their common options, loading the song (a song
// file, or a Standard MIDI File imported into a new song), where the song ends, and starting the
// transport in pattern or song mode.
#pragma once

#include <string>
#include <vector>

#include "model/far_pointer.h"
#include "tools/vlmtool/command_line.h"

struct PlaybackOptions {
  std::string file;
  bool songMode = false;
  int pattern = -1;  // 0-based; -1 = the song's current pattern
  std::string from;  // empty = the start position of the current song position; else ticks or bar:beat
  bool cycle = false;
  double seconds = 0;  // 0 = no limit
  bool partial = false;  // play what was loaded of a file that did not fit whole
};

// The common options' help, followed by `own`.
std::vector<OptionHelp> playbackOptionHelp(std::vector<OptionHelp> own);
// Takes the common options and the first operand (the song) from the command line; false, after
// a message, when a value is wrong.
bool readPlaybackOptions(const CommandLine& line, PlaybackOptions& options);

// A position as the command line gives it: ticks ("3840") or bar and beat counted from 1 in the
// song's signature map ("2:1"). False, after a message, when it is neither.
bool parsePosition(const char* text, Tick& position);

// Whether `path` is to be read as a Standard MIDI File: "MThd" at its start, or a .mid, .midi or
// .kar name.
bool isMidiFile(const std::string& path);

// The pool blocks (memBlocksWanted) for the file: enough for the most events a file of its size
// can hold, at least `least` (the default) and at most the largest pool the engine allows.
int poolBlocksFor(const std::string& file, int least);

// Loads options.file into the engine that startEngine set up: a Standard MIDI File ("MThd" at the
// start, or a .mid/.kar name) is imported, anything else loaded as a song file. Unless a pattern
// is chosen (or `gather` is false), the tracks of a MIDI file that spilled past the first pattern
// are merged into it, so that the whole file plays. False after a message when nothing was loaded.
bool loadPlaybackSong(const PlaybackOptions& options, bool gather = true);

// After loadPlaybackSong: false when the file was loaded whole. Otherwise says which of the
// file's tracks were left out and, without --partial, `refusal` ("nothing played ..."); true.
bool reportTracksLeftOut(const PlaybackOptions& options, const char* refusal);

// The tick after a track's last event, counted in its layer (delay added); -1 for a track
// without data or with a loop (it never ends).
struct TrackRecord;
Tick trackEndTick(const TrackRecord& track);
// The events of a track (system exclusive and text counted once, not by their slots); 0 for a
// track without data.
int trackEventCount(const TrackRecord& track);
// The latest trackEndTick of the pattern's tracks; -1 when none ends.
Tick patternEndTick(int pattern);
bool patternHoldsData(int pattern);

// The tick after the last event that plays in the chosen mode (pattern: the current pattern's
// tracks; song: the end of the last song position whose pattern holds data, and the parallel
// pattern's last event). -1 when the song has no end (only looped tracks, or nothing at all).
Tick songEndTick();

// Sets mode, pattern and cycle from the options and starts the transport: Play from the start
// position, or from options.from (located, then continued as after a pause). False, after a
// message, when options.from is no position.
bool startPlayback(const PlaybackOptions& options);
