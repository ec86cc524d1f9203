#include "processing/track_undo.h"

#include <cstring>
#include <utility>

#include "model/engine_state.h"
#include "model/chain_walk.h"
#include "model/engine_pause.h"
#include "model/engine_requests.h"
#include "model/free_chain.h"
#include "model/locate.h"
#include "platform/windowing/cursor.h"
#include "platform/windowing/message_box.h"
#include "processing/track_playback.h"

namespace {

constexpr int CHUNK_RESERVE = 3;
constexpr int MARK_INDEX = 9;
// The editor's marks on note-offs: bits 7, 5 and 4 of byte 4.
constexpr std::uint8_t EDITOR_MARK_BITS = 0xB0;

TrackUndo undo{};
TrackUndoHooks hooks;

int chunksOf(FarPtr first) {
  int n = 0;
  for (FarPtr chunk = first - FIRST_EVENT_OFFSET; chunk != 0; chunk = getLink(chunk + LINK_NEXT_OFFSET)) ++n;
  return n;
}

void clearEditorMarks(FarPtr first) {
  for (FarPtr e = first; !isChainEnd(e); e = nextEvent(e)) {
    if (!isEventKind(getKind(e))) continue;
    if (isNoteOff(e)) farToHost(e)[4] &= static_cast<std::uint8_t>(~EDITOR_MARK_BITS);
  }
}

// Copies every raw slot of the chain up to its END; 0 when the free chain ran out.
int copyRawSlots(FarPtr from, FarPtr& writePos) {
  for (FarPtr p = from; getKind(p) != END && getKind(p) != LINK_NEXT; p = nextSlot(p)) {
    EventSlot slot;
    std::memcpy(slot.bytes, farToHost(p), SLOT_SIZE);
    if (!putSlot(writePos, slot)) return 0;
  }
  return 1;
}

}  // namespace

TrackUndo& trackUndo() { return undo; }
void setTrackUndoHooks(const TrackUndoHooks& newHooks) { hooks = newHooks; }
const TrackUndoHooks& trackUndoHooks() { return hooks; }

void discardTrackUndo() {
  undo.undoValid = 0;
  if (!undo.undoRecord.hasData) return;
  if (undo.undoRecord.firstEvent != 0) releaseChain(undo.undoRecord.firstEvent, undo.undoRecord.chunkCount);
  undo.undoRecord.chunkCount = 0;
  undo.undoRecord.hasData = 0;
}

namespace {

// Copies the chain from `first` (counted `chunkCount`) into a private chain: the copy's first
// slot and chunk count in `copy`. False (after the message) when the pool cannot hold it.
bool copyChain(FarPtr first, int chunkCount, TrackRecord& copy) {
  EngineState& s = engineState();
  if (s.freeChunks < chunkCount + CHUNK_RESERVE) {
    messageBox("Not enough memory!\nUNDO won't work!", BoxIcon::Exclamation, BoxButtons::Ok);
    return false;
  }
  setWaitCursor();
  FarPtr writePos = beginChain();
  const FarPtr copyFirst = writePos;
  if (!copyRawSlots(first, writePos) || !terminateChain(writePos)) {
    // Only a chunk count that does not match the chain gets here; nothing was cut off.
    setArrowCursor();
    messageBox("Not enough memory!\nUNDO won't work!", BoxIcon::Exclamation, BoxButtons::Ok);
    return false;
  }
  detachChain();
  copy.firstEvent = copyFirst;
  copy.playEvent = copyFirst;
  copy.chunkCount = static_cast<std::int16_t>(chunksOf(copyFirst));
  s.freeChunks -= copy.chunkCount;
  setArrowCursor();
  return true;
}

SpecialTrack& specialTrack(int kind) {
  EngineState& s = engineState();
  return kind == UNDO_TEMPO_TRACK ? s.tempoTrack : s.signatureTrack;
}

// The tempo or signature track and the copy exchange their chains.
void performSpecialTrackUndo() {
  EngineState& s = engineState();
  const int paused = pauseForEdit();
  SpecialTrack& live = specialTrack(undo.undoKind);
  // By value: the records are packed, so their fields cannot be bound to references.
  const FarPtr liveFirst = live.firstEvent;
  const std::int16_t liveChunks = live.chunkCount;
  live.firstEvent = undo.undoRecord.firstEvent;
  live.chunkCount = undo.undoRecord.chunkCount;
  undo.undoRecord.firstEvent = liveFirst;
  undo.undoRecord.chunkCount = liveChunks;
  undo.undoRecord.playEvent = undo.undoRecord.firstEvent;
  // No cursor may point into the chain the copy now owns; locating sets them where they belong.
  live.cursor = live.restartCursor = live.firstEvent;
  if (undo.undoKind == UNDO_SIGNATURE_TRACK && s.signatureTrackOn != 0)
    std::memcpy(&s.signatureInForce, &s.signatureTrack, sizeof(SpecialTrack));
  requestThruNotesOff();
  if (paused) {
    locate(sharedLoad(&s.tickPos));
    resumeAfterEdit(paused);
  }
}

}  // namespace

void saveTrackUndo(int pattern, int track) {
  discardTrackUndo();
  const TrackRecord& live = trackRecord(pattern, track);
  TrackRecord copy = live;
  if (live.hasData && live.firstEvent != 0) {
    if (!copyChain(live.firstEvent, live.chunkCount, copy)) return;
    if (hooks.editorShowsMidiTrack && hooks.editorShowsMidiTrack()) clearEditorMarks(copy.firstEvent);
  } else {
    if (engineState().freeChunks < live.chunkCount + CHUNK_RESERVE) {
      messageBox("Not enough memory!\nUNDO won't work!", BoxIcon::Exclamation, BoxButtons::Ok);
      return;
    }
    copy.hasData = 0;
    copy.chunkCount = 0;
  }
  copy.name[MARK_INDEX] = '!';
  undo.undoRecord = copy;
  undo.undoPattern = static_cast<std::uint8_t>(pattern);
  undo.undoTrack = static_cast<std::uint8_t>(track);
  undo.undoKind = UNDO_PATTERN_TRACK;
  undo.undoValid = 1;
}

void saveSpecialTrackUndo(UndoTrackKind which) {
  discardTrackUndo();
  const SpecialTrack& live = specialTrack(which);
  if (live.firstEvent == 0) return;
  TrackRecord copy{};
  if (!copyChain(live.firstEvent, live.chunkCount, copy)) return;
  // hasData marks the chain as owned, so that discarding gives it back.
  copy.hasData = 1;
  undo.undoRecord = copy;
  undo.undoPattern = 0;
  undo.undoTrack = 0;
  undo.undoKind = which;
  undo.undoValid = 1;
}

void performTrackUndo() {
  if (undo.undoValid != 1) return;
  EngineState& s = engineState();
  if (sharedLoad(&s.recording) != 0) {
    messageBox("Can't do this while recording!", BoxIcon::Stop, BoxButtons::Ok);
    if (hooks.waitButtonRelease) hooks.waitButtonRelease();
    return;
  }
  if (undo.undoKind != UNDO_PATTERN_TRACK) {
    performSpecialTrackUndo();
    return;
  }
  const int paused = pauseForEdit();
  TrackRecord& live = trackRecord(undo.undoPattern, undo.undoTrack);
  const TrackRecord held = live;
  live = undo.undoRecord;
  undo.undoRecord = held;
  requestThruNotesOff();
  if (paused) {
    releaseEditedTrackNotes(undo.undoPattern, undo.undoTrack);
    relocateEditedTrack(undo.undoPattern, undo.undoTrack);
    resumeAfterEdit(paused);
  }
  if (hooks.showUndoneTrack) hooks.showUndoneTrack(undo.undoPattern, undo.undoTrack);
}

void undoCommand(UndoView view) {
  const EngineState& s = engineState();
  switch (view) {
    case UndoView::TrackList:
      performTrackUndo();
      break;
    case UndoView::Editor:
      if (hooks.editorUndo) hooks.editorUndo();
      break;
    case UndoView::Mixer:
      if (undo.undoKind == UNDO_PATTERN_TRACK && undo.undoPattern == s.currentPattern &&
          undo.undoTrack == s.currentTrack)
        performTrackUndo();
      else
        messageBox("Can\u00B4t undo! Make a new recording!", BoxIcon::Exclamation, BoxButtons::Ok);
      break;
  }
}
