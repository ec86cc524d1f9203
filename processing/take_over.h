// The take-over of a recording, run at every stop of the transport (install takeOverRecording
// as the transport's hook): the recorded chain is ended and cut off the free chain, installed in
// the record track or merged into what it held (the old contents kept for undo), the punch or
// drop-in range of the old contents cleared, notes still sounding at the range end closed, the
// track's quantize applied, notes played just before the start pulled onto it, cycle takes
// merged, the track named, and system exclusive data reported.
//
// Choices where the procedure leaves them open:
// - The takes of a cycle recording, and its last pass, carry the record track's channel when it
//   is not 16 (OFF): that is the channel the takes sounded on while they were recorded, and it
//   keeps them together when the track's channel is later switched off or its events exported,
//   instead of spreading take i over channel i (take 10 on the drum channel).
// - A punch or drop-in into a track that holds data quantizes and pulls in the new recording, as
//   every other recording is, before it is merged; the old contents keep their own timing.
// - A merge needs room for the record track's events and every take's; when the free chain cannot
//   hold them, the recording and the takes are kept in free tracks of the pattern, and a message
//   names the first.
// - A drop-in across a cycle jump back (the engine counts the jumps in dropIn) covers the drop-in
//   point to the right locator and the left locator to the drop-out, or the whole cycle after a
//   second jump; both stretches are cleared in the old track.
//
// Program thread only. The engine is paused for the work (a drop-out or punch-out may come while
// it plays) and resumed afterwards; messages are shown after it runs again.
#pragma once

#include "model/far_pointer.h"

constexpr Tick PULL_IN_TICKS = 24;  // events this close before the start are moved onto it

// Takes the recording over; nothing when no recording is pending.
void takeOverRecording();

// Ends a recording while the transport may run on (the punch-out the poll reports, a drop-out):
// recording stops and is taken over.
void finishRecording();

// Clears [start, end) of a track: note-ons before start whose note-off lies at or after start
// get the note-off at start - 1, then notes, pressures, controllers, programs and pitch wheel
// inside the range are deleted; system exclusive, text and tempo events stay. Returns 0 with the
// track unchanged when the free chain cannot take the rebuilt track.
int clearTrackRange(int pattern, int track, Tick start, Tick end);
