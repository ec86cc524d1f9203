// Transform events: the events of a track that match the condition (as delete and keep match
// them) are changed where they lie: their kind, channel and data bytes replaced, or the data
// bytes computed (+, -, %) and limited to 0..127. Times do not change, so the chain needs no
// sort and no chunk.
//
// Program thread only; the caller has refused the command while recording and keeps the undo
// copy. The edited track is out of playback while its events change, and its sounding notes are
// released first, so that no note-off of a changed note is missed.
#pragma once

#include <cstdint>

#include "model/far_pointer.h"
#include "processing/filter_track.h"

enum ProcessOp : std::int16_t { OP_ADD = 0, OP_SUBTRACT = 1, OP_PERCENT = 2 };

// The Result and Process result settings of the dialog, program-wide and kept between uses.
struct TransformSettings {
  std::int16_t resultKind = KIND_NOTE;  // 1..8; KIND_ALL_CHAN_EVENTS keeps the kind
  std::int16_t resultChannel = -1;      // -1 keeps it, else 0..15
  std::int16_t resultData1 = -1;        // -1 keeps it, -2 takes data byte 2, else 0..127
  std::int16_t resultData2 = -1;        // -1 keeps it, -2 takes data byte 1, else 0..127
  std::int16_t processOp1 = OP_ADD;
  std::int16_t processOp2 = OP_ADD;
  std::int16_t processValue1 = -1;      // -1: no operation, else 0..999
  std::int16_t processValue2 = -1;
  bool operator==(const TransformSettings&) const = default;
};
TransformSettings& transformSettings();

// op 0: value + operand, op 1: value - operand, op 2: value x operand / 100 (truncating); the
// result limited to 0..127.
int processValue(int value, int operand, int op);

// Transforms the matching events of (pattern, track) with times in [from, to) by the stored
// transformSettings; the condition becomes the stored eventCondition. System exclusive and
// text events are never changed. Returns 1; 0 when the track holds no data.
int transformTrack(const EventCondition& condition, Tick from, Tick to, int pattern, int track);

// The track check that follows a transform (it asks "Check track?" itself; installed by the
// track checks; empty: none).
using TransformTrackCheck = void (*)(int pattern, int track);
void setTransformTrackCheck(TransformTrackCheck check);
