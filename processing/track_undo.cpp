#include "processing/track_undo.h"

#include <cstring>

#include "model/engine_state.h"
#include "model/chain_walk.h"
#include "model/engine_pause.h"
#include "model/engine_requests.h"
#include "model/free_chain.h"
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

void saveTrackUndo(int pattern, int track) {
  discardTrackUndo();
  EngineState& s = engineState();
  const TrackRecord& live = trackRecord(pattern, track);
  if (s.freeChunks < live.chunkCount + CHUNK_RESERVE) {
    messageBox("Not enough memory!\nUNDO won't work!", BoxIcon::Exclamation, BoxButtons::Ok);
    return;
  }
  setWaitCursor();
  TrackRecord copy = live;
  if (live.hasData && live.firstEvent != 0) {
    FarPtr writePos = beginChain();
    const FarPtr first = writePos;
    if (!copyRawSlots(live.firstEvent, writePos) || !terminateChain(writePos)) {
      // Only a chunk count that does not match the chain gets here; nothing was cut off.
      setArrowCursor();
      messageBox("Not enough memory!\nUNDO won't work!", BoxIcon::Exclamation, BoxButtons::Ok);
      return;
    }
    detachChain();
    copy.firstEvent = first;
    copy.playEvent = first;
    copy.chunkCount = static_cast<std::int16_t>(chunksOf(first));
    s.freeChunks -= copy.chunkCount;
    if (hooks.editorShowsMidiTrack && hooks.editorShowsMidiTrack()) clearEditorMarks(first);
  } else {
    copy.hasData = 0;
    copy.chunkCount = 0;
  }
  copy.name[MARK_INDEX] = '!';
  undo.undoRecord = copy;
  undo.undoPattern = static_cast<std::uint8_t>(pattern);
  undo.undoTrack = static_cast<std::uint8_t>(track);
  undo.undoValid = 1;
  setArrowCursor();
}

void performTrackUndo() {
  if (undo.undoValid != 1) return;
  EngineState& s = engineState();
  if (sharedLoad(&s.recording) != 0) {
    messageBox("Can't do this while recording!", BoxIcon::Stop, BoxButtons::Ok);
    if (hooks.waitButtonRelease) hooks.waitButtonRelease();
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
      if (undo.undoPattern == s.currentPattern && undo.undoTrack == s.currentTrack)
        performTrackUndo();
      else
        messageBox("Can\u00B4t undo! Make a new recording!", BoxIcon::Exclamation, BoxButtons::Ok);
      break;
  }
}
