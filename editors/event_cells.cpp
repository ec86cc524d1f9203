#include "editors/event_cells.h"

#include <algorithm>
#include <string>

#include "editors/audition.h"
#include "editors/editor_frame.h"
#include "editors/event_row.h"
#include "editors/grid_editor.h"
#include "editors/list_edit.h"
#include "editors/signature_edit.h"
#include "editors/sysex_text.h"
#include "model/chain_walk.h"
#include "model/engine_state.h"
#include "model/event_slot.h"
#include "model/position_format.h"
#include "model/time_base.h"
#include "processing/track_playback.h"
#include "views/entry_parsers.h"
#include "views/mouse_input.h"
#include "views/panel_field.h"
#include "views/tempo_signature_fields.h"
#include "views/transport_panel.h"
#include "views/value_fields.h"

namespace {

constexpr Tick MAX = static_cast<Tick>(MAX_TICK);

Tick timeOf(FarPtr e) { return static_cast<Tick>(getTime(e)); }
std::uint8_t high(FarPtr e) { return getKind(e) & 0xF0; }
bool isChannelEvent(FarPtr e) { return getKind(e) >= 0xA0 && getKind(e) <= 0xEF; }

// A move gives its slots back before it takes them again; the pool keeps one chunk it never
// hands out, so a move needs one more than that.
bool roomToMove() { return engineState().freeChunks >= 2; }

bool hasEvent() {
  return currentEvent != 0 && !isTrackEndSlot(currentEvent) && !isTrackStartSlot(currentEvent) &&
         isEventKind(getKind(currentEvent));
}

FarPtr noteOffOf(FarPtr noteOn) {
  int open = 0;
  const FarPtr off = findNoteOff(noteOn, open);
  return open == 0 ? off : 0;
}

// After a change that moved slots: the engine lets go of the track's sounding notes.
void releaseMovedNotes() {
  if (editsMidiTrack()) releaseEditedTrackNotes(editPattern, engineState().currentTrack);
}

void changed() {
  requestFullListRedraw();
  if (!editsMidiTrack()) tempoOrSignatureTrackEdited();
}

// The parsers of the entry box; the position parsers read the signature at their reference.
Tick parseReference = 0;
bool parseNumber(const char* text, int& v) {
  std::int32_t n = 0;
  if (!parseInteger(text, n)) return false;
  v = n;
  return true;
}
bool parseNote(const char* text, int& v) {
  int n = 0;
  if (!parseNoteName(text, n)) return false;
  v = n;
  return true;
}
bool parseSongPosition(const char* text, int& v) {
  Tick t = 0;
  if (!parsePosition(text, parseReference, t)) return false;
  v = static_cast<int>(t);
  return true;
}
bool parseLength(const char* text, int& v) {
  lengthMode = 1;
  Tick t = 0;
  const bool ok = parsePosition(text, parseReference, t);
  lengthMode = 0;
  if (!ok) return false;
  v = static_cast<int>(t);
  return true;
}

std::string trimmed(std::string s) {
  s.erase(0, s.find_first_not_of(' '));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The denominator steps between 2, 4, 8 and 16; a typed one is lowered to a power of two.
int stepDenominator(int d, int code) {
  const int s = stepValue(0, code);
  if (s > 0) return std::min(d * 2, 16);
  if (s < 0) return std::max(d / 2, 2);
  return d;
}
int powerOfTwoBelow(int v) {
  v = std::clamp(v, 2, 16);
  int p = 2;
  while (p * 2 <= v) p *= 2;
  return p;
}

// The next note-on of the same kind and pitch after `noteOn`, or 0.
FarPtr nextSameNote(FarPtr noteOn) {
  for (FarPtr e = nextEvent(noteOn); !isChainEnd(e); e = nextEvent(e))
    if (isNoteOn(e) && getKind(e) == getKind(noteOn) && getData1(e) == getData1(noteOn)) return e;
  return 0;
}

}  // namespace

ListColumn columnAt(int index) {
  if (index < 0) return COLUMN_NONE;
  if (index <= 13) return COLUMN_POSITION;
  if (index <= 21) return COLUMN_EVENT;
  if (index <= 25) return COLUMN_CHANNEL;
  if (index <= 29) return COLUMN_DATA1;
  if (index <= 34) return COLUMN_DATA2;
  if (index < 52) return COLUMN_LENGTH;
  return COLUMN_NONE;
}

void columnChars(ListColumn column, int& first, int& last) {
  static constexpr int FIRST[] = {0, 14, 22, 26, 30, 35};
  static constexpr int LAST[] = {13, 21, 25, 29, 34, 51};
  const int c = column >= COLUMN_NONE ? 0 : column;
  first = FIRST[c];
  last = LAST[c];
}

bool setEventChannel(int channel) {
  if (!hasEvent()) return false;
  const FarPtr e = currentEvent;
  const bool note = isNoteOn(e);
  if (!note && !isChannelEvent(e)) return false;
  channel = std::clamp(channel, 0, 15);
  takeEditorSnapshot();
  // The note-off is found by the old channel, before the change.
  const FarPtr off = note ? noteOffOf(e) : 0;
  const auto kind = static_cast<std::uint8_t>(high(e) | channel);
  setKind(e, kind);
  if (off != 0) setKind(off, static_cast<std::uint8_t>(high(off) | channel));
  if (note) newNoteKind = kind;
  changed();
  return true;
}

bool setEventData1(int value) {
  if (!hasEvent()) return false;
  const FarPtr e = currentEvent;
  const std::uint8_t kind = getKind(e);
  if (kind == 0xF1) {
    takeEditorSnapshot();
    setByte0(e, static_cast<std::uint8_t>(std::clamp(value, 25, 250)));
    changed();
    return true;
  }
  if (kind == 0xF2) {
    const int oldNumerator = getData1(e), oldDenominator = getData2(e);
    const int numerator = std::clamp(value, 1, 32);
    if (numerator == oldNumerator) return true;
    takeEditorSnapshot();
    ListEditScope scope;
    setData1(e, static_cast<std::uint8_t>(numerator));
    signatureLengthChanged(e, oldNumerator, oldDenominator);
    changed();
    return true;
  }
  const bool note = isNoteOn(e);
  if (!note && !isChannelEvent(e)) return false;
  value = std::clamp(value, 0, 127);
  takeEditorSnapshot();
  const FarPtr off = note ? noteOffOf(e) : 0;
  setData1(e, static_cast<std::uint8_t>(value));
  if (off != 0) setData1(off, static_cast<std::uint8_t>(value));
  if (high(e) != 0xB0) auditionEvent(e);
  changed();
  return true;
}

bool setEventData2(int value) {
  if (!hasEvent()) return false;
  const FarPtr e = currentEvent;
  const std::uint8_t kind = getKind(e);
  if (kind == 0xF2) {
    const int oldNumerator = getData1(e), oldDenominator = getData2(e);
    const int denominator = powerOfTwoBelow(value);
    if (denominator == oldDenominator) return true;
    takeEditorSnapshot();
    ListEditScope scope;
    setData2(e, static_cast<std::uint8_t>(denominator));
    signatureLengthChanged(e, oldNumerator, oldDenominator);
    changed();
    return true;
  }
  const std::uint8_t h = high(e);
  const bool note = isNoteOn(e);
  if (!(h == 0x80 || note || h == 0xA0 || h == 0xB0 || h == 0xE0)) return false;
  value = std::clamp(value, 0, 127);
  if (note && value == 0) value = 1;  // a note-on keeps a velocity: 0 would end the note
  takeEditorSnapshot();
  setData2(e, static_cast<std::uint8_t>(value));
  if (note) newNoteVelocity = static_cast<std::uint8_t>(value);
  auditionEvent(e);
  changed();
  return true;
}

bool setNoteLength(Tick length) {
  if (!hasEvent() || !isNoteOn(currentEvent)) return false;
  const FarPtr on = currentEvent;
  const FarPtr off = noteOffOf(on);
  if (off == 0) return false;
  const Tick start = timeOf(on);
  length = std::clamp<Tick>(length, 0, MAX - start);
  if (const FarPtr next = nextSameNote(on)) length = std::min<Tick>(length, timeOf(next) - start);
  const Tick delta = start + length - timeOf(off);
  if (delta == 0) return true;
  if (!roomToMove()) return false;
  takeEditorSnapshot();
  {
    ListEditScope scope;
    setTime(off, static_cast<std::uint32_t>(start + length));
    moveEvent(off, delta);
  }
  releaseMovedNotes();
  changed();
  return true;
}

bool moveCurrentEvent(Tick delta) {
  if (!hasEvent() || delta == 0 || !roomToMove()) return false;
  const FarPtr e = currentEvent;
  const std::uint8_t kind = getKind(e);
  if (isNoteOff(e)) return false;  // note-offs move with their note-ons
  if (kind == 0xF2) {
    takeEditorSnapshot();
    bool moved = false;
    {
      ListEditScope scope;
      moved = moveSignature(e, timeOf(e) + delta);
    }
    if (moved) changed();
    return moved;
  }
  const FarPtr off = isNoteOn(e) ? noteOffOf(e) : 0;
  const Tick time = timeOf(e);
  if (off != 0) {
    delta = std::clamp<Tick>(delta, -time, MAX - timeOf(off));
  } else {
    delta = std::clamp<Tick>(time + delta, 0, MAX) - time;
  }
  if (delta == 0) return false;
  takeEditorSnapshot();
  {
    ListEditScope scope;
    setTime(e, static_cast<std::uint32_t>(time + delta));
    if (off != 0) {
      setTime(off, static_cast<std::uint32_t>(timeOf(off) + delta));
      currentEvent = moveNote(e, off, delta);
    } else {
      currentEvent = moveEvent(e, delta);
    }
  }
  releaseMovedNotes();
  changed();
  return true;
}

void editCell(ListColumn column, int x, int code, bool entry, const Rect& cell, int rightEdge) {
  if (!hasEvent()) return;
  const FarPtr e = currentEvent;
  const std::uint8_t kind = getKind(e);
  const std::uint8_t h = high(e);
  int first = 0, last = 0;
  columnChars(column, first, last);
  // What the cell shows, for the entry box.
  const std::string row = eventRowText(e);
  const std::string shown = trimmed(row.substr(static_cast<std::size_t>(first), static_cast<std::size_t>(last - first + 1)));
  int v = 0;
  switch (column) {
    case COLUMN_EVENT:
      if (entry || code != 2) return;
      if (kind == 0xF0) editSysexEvent(e);
      else if (kind == 0xF3) editTextEvent(e);
      if (WindowHost* host = windowHost()) waitButtonRelease(*host);
      return;
    case COLUMN_CHANNEL:
      if (!isNoteOn(e) && !isChannelEvent(e)) return;
      if (entry) {
        if (!valueFieldInput(0, 0, true, cell, shown.c_str(), 1, 16, parseNumber, v)) return;
        setEventChannel(v - 1);
      } else {
        setEventChannel(clampValue(stepValue(kind & 0x0F, code), 0, 15));
      }
      return;
    case COLUMN_DATA1: {
      int lo = 0, hi = 127, old = getData1(e);
      ValueParser parse = h <= 0xA0 ? parseNote : parseNumber;
      if (kind == 0xF1) lo = 25, hi = 250, old = getByte0(e), parse = parseNumber;
      else if (kind == 0xF2) lo = 1, hi = 32, parse = parseNumber;
      else if (!isNoteOn(e) && !isChannelEvent(e)) return;
      if (!valueFieldInput(old, code, entry, cell, shown.c_str(), lo, hi, parse, v)) return;
      setEventData1(v);
      return;
    }
    case COLUMN_DATA2:
      if (kind == 0xF2) {
        if (entry) {
          if (!valueFieldInput(0, 0, true, cell, shown.c_str(), 2, 16, parseNumber, v)) return;
        } else {
          v = stepDenominator(getData2(e), code);
        }
        setEventData2(v);
        return;
      }
      if (kind >= 0xF0 || h == 0xC0 || h == 0xD0 || (h == 0x90 && !isNoteOn(e))) return;
      if (!valueFieldInput(getData2(e), code, entry, cell, shown.c_str(), 0, 127, parseNumber, v)) return;
      setEventData2(v);
      return;
    case COLUMN_LENGTH: {
      if (h == 0xB0 || h == 0xC0) {
        if (entry) return;
        setEventData1(clampValue(stepValue(getData1(e), code), 0, 127));
        return;
      }
      if (!isNoteOn(e)) return;
      const FarPtr off = noteOffOf(e);
      if (off == 0) return;
      const Tick length = timeOf(off) - timeOf(e);
      parseReference = timeOf(e) + entryOffset;
      if (entry) {
        if (!valueFieldInput(0, 0, true, cell, shown.c_str(), 0, static_cast<int>(MAX), parseLength, v) || v == 0) return;
        setNoteLength(v);
      } else {
        buttonState = static_cast<std::int16_t>(code);
        setNoteLength(length + positionStep(length, timeOf(e) + entryOffset, rightEdge, x));
      }
      return;
    }
    case COLUMN_POSITION: {
      if (isNoteOff(e)) return;
      const Tick song = timeOf(e) + entryOffset;
      if (entry) {
        parseReference = 0;
        if (!valueFieldInput(0, 0, true, cell, shown.c_str(), 0, static_cast<int>(MAX) + static_cast<int>(entryOffset),
                             parseSongPosition, v))
          return;
        moveCurrentEvent(static_cast<Tick>(v) - song);
      } else {
        buttonState = static_cast<std::int16_t>(code);
        moveCurrentEvent(positionStep(song, 0, rightEdge, x));
      }
      return;
    }
    default:
      return;
  }
}
