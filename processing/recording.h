// Starting a recording from stop: the record track, its pattern and offset in song mode, cycle
// recording into the take pattern, count-in, the questions the start asks, and the transport
// start that arms the engine's input path. What is recorded is taken over at the next stop
// (take_over.h).
//
// Program thread only; the engine's timer must be running (the start waits for its requests).
#pragma once

#include "model/song_records.h"

// Record modes: replace discards the track's old contents first (keeping the undo copy),
// overdub merges the recording into them. The record button may also pass 3, which records
// without clearing, like overdub.
enum RecordMode { RECORD_NONE = 0, RECORD_REPLACE = 1, RECORD_OVERDUB = 2 };

// The pattern a recording started now goes into: in song mode the parallel pattern while it is
// edited, else the pattern of the entry at songPosition; in pattern mode the current pattern.
int recordingPattern();

// The mode for the current track: replace for an empty track; otherwise the answer to "Record
// will delete old track! Use overdub instead?" (Yes overdub, No replace, Cancel RECORD_NONE).
int askRecordMode();

// Starts recording into the current track of recordingPattern() in `mode`: the earlier recording
// is taken over first, the questions are asked (a No or a refusal returns 0 with the transport
// stopped), the track is cleared in replace mode, the transport is located to the start less the
// count-in and runs (under external sync it waits for the external start). Returns 1 when the
// recording is armed.
int startRecording(int mode);

// Empties the take pattern of a cycle recording; its tracks play the takes with the record
// track's parameters. The engine must be stopped or not yet playing the take layer.
void prepareTakePattern(const TrackRecord& record);

// What recording needs from the views (installed by them; empty entries do nothing).
struct RecordingHooks {
  // The mixer window is open: recordings are the mixer's moves, on the mixer's port.
  bool (*mixerShown)() = nullptr;
  int (*mixerPort)() = nullptr;
  // The track list shows `pattern` (start) / the row of a renamed track is redrawn (take-over).
  void (*showPattern)(int pattern) = nullptr;
  void (*redrawTrackRow)(int pattern, int track) = nullptr;
};
void setRecordingHooks(const RecordingHooks& hooks);
const RecordingHooks& recordingHooks();
