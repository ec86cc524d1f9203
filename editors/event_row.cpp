#include "editors/event_row.h"

#include <cstring>

#include "editors/editor_frame.h"
#include "model/chain_walk.h"
#include "model/engine_state.h"
#include "model/name_tables.h"
#include "model/position_format.h"
#include "model/song_records.h"

namespace {


void put(std::string& row, int at, const std::string& text) {
  for (std::size_t i = 0; i < text.size() && at + static_cast<int>(i) < EVENT_ROW_CHARS; ++i)
    row[static_cast<std::size_t>(at) + i] = text[i];
}

const char* kindName(std::uint8_t kind) {
  switch (kind & 0xF0) {
    case 0x80: return "Note Off";
    case 0x90: return "Note    ";
    case 0xA0: return "P-Press ";
    case 0xB0: return "Control ";
    case 0xC0: return "Program ";
    case 0xD0: return "C-Press ";
    case 0xE0: return "PitchWh ";
    default: break;
  }
  switch (kind) {
    case 0xF0: return "Sys Ex  ";
    case 0xF1: return "Tempo   ";
    case 0xF2: return "Signature";
    case 0xF3: return "Text    ";
    default: return "        ";
  }
}

// A length in 13 characters with its leading zero parts left blank.
std::string lengthText(Tick start, Tick length) {
  std::string s = formatLength(start, length);
  if (s.size() != 13) return s;
  const int widths[4] = {4, 3, 3, 3};
  int at = 0;
  for (int part = 0; part < 3; ++part) {
    const std::string field = s.substr(static_cast<std::size_t>(at), static_cast<std::size_t>(widths[part]));
    if (field.find_first_not_of(' ') == std::string::npos) {
      at += widths[part];
      continue;
    }
    if (std::stoi(field) != 0) break;
    for (int i = 0; i < widths[part]; ++i) s[static_cast<std::size_t>(at + i)] = ' ';
    at += widths[part];
  }
  return s;
}

// The text of a text event: 2 characters in its slot, 6 in each continuation slot, up to its 0.
std::string textOf(FarPtr event, std::size_t most) {
  std::string text;
  const std::uint8_t* head = farToHost(event);
  for (int i = 0; i < 2 && text.size() < most; ++i) {
    if (head[i] == 0) return text;
    text.push_back(static_cast<char>(head[i]));
  }
  for (FarPtr s = nextSlot(event); text.size() < most && isContinuationKind(getKind(s)); s = nextSlot(s)) {
    const std::uint8_t* b = farToHost(s);
    for (int i = 0; i < 6 && text.size() < most; ++i) {
      if (b[i] == 0) return text;
      text.push_back(static_cast<char>(b[i]));
    }
  }
  return text;
}

}  // namespace

std::string eventRowText(FarPtr event) {
  std::string row(EVENT_ROW_CHARS, ' ');
  if (event == 0 || isTrackEndSlot(event) || isTrackStartSlot(event) || !isEventKind(getKind(event))) return row;
  const std::uint8_t kind = getKind(event);
  const Tick time = static_cast<Tick>(getTime(event));
  put(row, 0, formatPosition(time + entryOffset));
  const std::uint8_t high = kind & 0xF0;
  if (kind >= 0xF0) {
    if (kind == 0xF3) {
      for (int i = 22; i <= 34; ++i) row[static_cast<std::size_t>(i)] = ' ';
      put(row, 14, kindName(kind));
      put(row, 23, textOf(event, 27));
      return row;
    }
    put(row, 14, kindName(kind));
    if (kind == 0xF0 || kind == 0xF1) put(row, 27, formatThree(getByte0(event)));
    else put(row, 27, formatThree(getData1(event)));
    if (kind == 0xF0) put(row, 31, formatThree(getByte1(event)));
    else if (kind == 0xF2) put(row, 31, formatThree(getData2(event)));
    if (kind == 0xF0) {
      const std::string maker = manufacturerName(getByte0(event) & 0x7F);
      if (!maker.empty()) put(row, 35, maker.substr(0, 12));
    }
    return row;
  }
  put(row, 14, kindName(kind));
  put(row, 22, formatThree((kind & 0x0F) + 1));
  if (high <= 0xA0) put(row, 26, noteName(getData1(event)));
  else put(row, 27, formatThree(getData1(event)));
  if (high == 0x90 && getData2(event) == 0) put(row, 31, "Off");
  else if (high != 0xC0 && high != 0xD0) put(row, 31, formatThree(getData2(event)));
  if (high == 0x90 && getData2(event) != 0) {
    int open = 0;
    const FarPtr off = findNoteOff(event, open);
    if (open != 0) put(row, 36, "   Missing  ");
    else put(row, 36, lengthText(time, static_cast<Tick>(getTime(off)) - time));
  } else if (high == 0xB0) {
    const std::string name = controllerName(getData1(event));
    if (!name.empty()) put(row, 37, name.substr(0, 12));
  } else if (high == 0xC0 && editsMidiTrack()) {
    const EngineState& s = engineState();
    const TrackRecord& t = trackRecord(editPattern, s.currentTrack);
    const int channel = t.channel >= 16 ? (kind & 0x0F) : t.channel;
    const std::uint8_t* drums = t.port != 0 ? s.noTransposeB : s.noTransposeA;
    if (drums[channel] != 0) put(row, 36, std::string(programName(getData1(event))).substr(0, 13));
  }
  return row;
}

Colour eventRowColour(FarPtr event) {
  if (event == 0 || !isEventKind(getKind(event))) return rgb(0, 0, 0);
  const std::uint8_t kind = getKind(event);
  if (kind == 0xF0) return rgb(128, 0, 128);
  if (kind == 0xF3) return rgb(128, 0, 0);
  if (kind >= 0xF1) return rgb(0, 0, 0);
  switch (kind & 0xF0) {
    case 0xA0:
    case 0xD0: return rgb(0, 0, 255);
    case 0xB0: return rgb(255, 0, 0);
    case 0xC0: return rgb(255, 0, 255);
    case 0xE0: return rgb(0, 128, 0);
    default: return rgb(0, 0, 0);
  }
}
