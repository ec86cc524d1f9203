// Delete and keep events by a condition on kind, channel and data bytes (and, for notes, the
// note length), between two positions or on the whole track. The track is rebuilt into a new
// chain from the front of the free chain and swapped in with the engine paused; the old chain
// goes back to the free chain.
//
// Program thread only; the caller has refused the command while recording and keeps the undo
// copy. Needs at most as many chunks as the track has, plus a reserve of 3.
#pragma once

#include <cstdint>

#include "model/far_pointer.h"

enum DeleteMode : std::uint8_t { DELETE_EVENTS = 0, KEEP_EVENTS = 1, TRANSFORM_EVENTS = 2 };

// The event list of the dialog: which kinds a condition selects.
enum EventKindIndex : std::int16_t {
  KIND_ALL_EVENTS = 0,       // channel events, and system exclusive and text events without further tests
  KIND_ALL_CHAN_EVENTS = 1,  // channel events only
  KIND_NOTE_OFF = 2,
  KIND_NOTE = 3,
  KIND_POLY_PRESSURE = 4,
  KIND_CONTROL = 5,
  KIND_PROGRAM = 6,
  KIND_CHANNEL_PRESSURE = 7,
  KIND_PITCH_WHEEL = 8,
  KIND_TEXT = 9,
  KIND_SYSEX = 10,
};

enum LengthTest : std::int16_t { LENGTH_IGNORE = 0, LENGTH_SHORTER = 1, LENGTH_LONGER = 2 };

struct EventCondition {
  std::uint8_t deleteMode = DELETE_EVENTS;
  std::int16_t kindIndex = KIND_ALL_EVENTS;
  std::uint8_t kindLow = 0x90;
  std::uint8_t kindHigh = 0xEF;
  std::int16_t channelLow = 0;
  std::int16_t channelHigh = 15;
  std::int16_t data1Low = 0;
  std::int16_t data1High = 127;
  std::int16_t data2Low = 0;
  std::int16_t data2High = 127;
  bool operator==(const EventCondition&) const = default;
};

// The condition and the note-length test, program-wide and kept between uses.
EventCondition& eventCondition();
struct NoteLengthTest {
  std::int16_t lengthTest = LENGTH_IGNORE;
  Tick lengthLimit = 0;
};
NoteLengthTest& noteLengthTest();

// Whether an event matches the condition's kind, channel and data ranges (the note-length test
// aside); the data tests are skipped for the broad kinds and data 2 for programs and channel
// pressure.
bool conditionMatches(const EventCondition& condition, FarPtr event);

// Runs delete (deleteMode 0) or keep (1) on the events of (pattern, track) with times in
// [from, to); the condition becomes the stored eventCondition. Keep also removes everything
// outside [from, to). Returns 1 when the track was rebuilt; 0, with the track unchanged, when it
// holds no data or the free chain cannot take the new chain (fewer than chunkCount + 3 free).
int filterTrack(const EventCondition& condition, Tick from, Tick to, int pattern, int track);

// What the editor does to its marks when a chain it shows is replaced (the editor installs it;
// empty: nothing).
using ClearEditorMarks = void (*)(FarPtr firstEvent);
void setClearEditorMarks(ClearEditorMarks clear);
// Runs the installed one on a chain (the copy functions clear the marks on a source they copy).
void clearEditorMarksOn(FarPtr firstEvent);
