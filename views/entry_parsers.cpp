/*
 * Turns typed text into positions, integers, strings, signatures, tempos and note numbers. The
 * position, signature and tempo readers cut the text into runs with splitPieces, check each run's
 * length and digits, and only then convert it with pieceValue, which does no checking itself.
 * Results are written after the last check, so a rejected text leaves the caller's value alone.
 * The position reader also depends on lengthMode, the simple bar display preference and the
 * signature map.
 */
#include "views/entry_parsers.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "model/song_settings.h"
#include "model/time_base.h"

std::int16_t lengthMode = 0;

namespace {

// strchr also finds the terminating zero, so without the first test the skipping loop in
// splitPieces would run past the end of the text.
bool isDelimiter(char c) { return c != 0 && std::strchr(ENTRY_DELIMITERS, c) != nullptr; }

// The cast matters for characters above 127, which may be negative as char and are then outside
// what isdigit accepts.
bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// The pieces of a text: start and length of each maximal run between delimiters.
struct Pieces {
  static constexpr int MAX = 32;
  const char* start[MAX];
  int length[MAX];
  int count = 0;
  bool overflow = false;
};

// The pieces point into the text, which must outlive them. Delimiters in a row count as one, and
// those at the ends yield no empty piece. A 33rd piece sets overflow instead of being stored.
Pieces splitPieces(const char* text) {
  Pieces p;
  const char* c = text;
  while (*c != 0) {
    while (isDelimiter(*c)) ++c;
    if (*c == 0) break;
    const char* begin = c;
    while (*c != 0 && !isDelimiter(*c)) ++c;
    if (p.count == Pieces::MAX) {
      p.overflow = true;
      break;
    }
    p.start[p.count] = begin;
    p.length[p.count] = static_cast<int>(c - begin);
    ++p.count;
  }
  return p;
}

bool allDigits(const char* s, int n) {
  for (int i = 0; i < n; ++i)
    if (!isDigit(s[i])) return false;
  return n > 0;
}

// Expects digits only and a length already limited by the caller; the longest run passed here has
// 6 digits, which fits a long.
long pieceValue(const char* s, int n) {
  long v = 0;
  for (int i = 0; i < n; ++i) v = v * 10 + (s[i] - '0');
  return v;
}

Signature signatureInForceAt(Tick tick) { return signatureOf(signatureAt(tick)); }

}  // namespace

bool parsePosition(const char* text, Tick referenceTick, Tick& tickOut) {
  if (text == nullptr || *text == 0) return false;
  const Pieces p = splitPieces(text);
  if (p.count == 0 || p.overflow) return false;
  for (int i = 0; i < p.count; ++i)
    if (p.length[i] > 4 || !allDigits(p.start[i], p.length[i])) return false;
  const bool simple = preferences().simpleBarDisplay;
  const bool length = lengthMode != 0;
  // Counts are from 1 in a position (1 adds nothing, and so does 0) and from 0 in a length.
  auto counted = [length](long n) -> long { return length ? n : (n > 0 ? n - 1 : 0); };
  std::int64_t result = length ? 0 : SONG_START;
  for (int i = 0; i < p.count; ++i) {
    const long n = pieceValue(p.start[i], p.length[i]);
    int role = i;  // 0 bar, 1 beat, 2 sub-division, 3 tick
    // In the simple display the third piece is already ticks, so the sub-division role is passed
    // over.
    if (simple && role >= 2) role = 3;
    if (role > 3) role = 3;
    switch (role) {
      case 0:
        // Bar by bar, so that a bar after a signature change has its own length.
        for (long bar = counted(n); bar > 0; --bar)
          result += signatureInForceAt(static_cast<Tick>(result + referenceTick)).barLength();
        break;
      case 1: {
        // The signature is looked up after the bars have been added, so the beat gets the length
        // valid in the bar it lies in.
        const Signature s = signatureInForceAt(static_cast<Tick>(result + referenceTick));
        result += static_cast<std::int64_t>(counted(n)) * s.beatLength();
        break;
      }
      case 2:
        result += static_cast<std::int64_t>(counted(n)) * songSettings().editNoteLength;
        break;
      default:
        result += simple || length ? n : counted(n);
        break;
    }
  }
  // Four digits per piece keep the sum far inside 32 bits; the caller limits it to its range.
  tickOut = static_cast<Tick>(result);
  return true;
}

bool parseInteger(const char* text, std::int32_t& valueOut) {
  if (text == nullptr || *text == 0) return false;
  const char* digits = *text == '-' ? text + 1 : text;
  for (const char* c = digits; *c != 0; ++c)
    if (!isDigit(*c)) return false;
  // Beyond what 32 bits hold the value stops at the limit instead of wrapping.
  const long long v = std::strtoll(text, nullptr, 10);
  valueOut = static_cast<std::int32_t>(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v);
  return true;
}

bool parseText(const char* text, char* textOut, int capacity) {
  if (text == nullptr || *text == 0 || capacity <= 0) return false;
  // strncpy writes no terminating zero when the text fills the space, so the last byte is set
  // separately. Longer text is cut to capacity - 1 characters.
  std::strncpy(textOut, text, static_cast<std::size_t>(capacity - 1));
  textOut[capacity - 1] = 0;
  return true;
}

bool parseSignature(const char* text, SignaturePair& pairOut) {
  if (text == nullptr || *text == 0) return false;
  const Pieces p = splitPieces(text);
  if (p.count != 2) return false;
  for (int i = 0; i < 2; ++i)
    if (p.length[i] > 2 || !allDigits(p.start[i], p.length[i])) return false;
  long numerator = pieceValue(p.start[0], p.length[0]);
  long denominator = pieceValue(p.start[1], p.length[1]);
  if (numerator < 1) numerator = 1;
  if (numerator > 32) numerator = 32;
  if (denominator < 2) denominator = 2;
  if (denominator > 16) denominator = 16;
  // Rounds down to a power of two: 12 becomes 8, and 3 becomes 2.
  int power = 2;
  while (power * 2 <= denominator) power *= 2;
  pairOut = {static_cast<int>(numerator), power};
  return true;
}

bool parseTempo(const char* text, std::int32_t& tempoInOut) {
  if (text == nullptr || *text == 0) return false;
  int sign = 0;  // 0 absolute, +1 add, -1 subtract
  const char* rest = text;
  // The sign is taken off before splitting, because it is no delimiter and would fail the digit
  // check.
  if (*rest == '+') sign = 1, ++rest;
  else if (*rest == '-') sign = -1, ++rest;
  const Pieces p = splitPieces(rest);
  if (p.count == 0 || p.count > 2 || p.overflow) return false;
  for (int i = 0; i < p.count; ++i)
    if (p.length[i] > 6 || !allDigits(p.start[i], p.length[i])) return false;
  // Everything is in hundredths: with 12000 passed in, "+5" gives 12500 and "-1.5" gives 11850.
  // The result of a subtraction may be negative.
  const std::int64_t whole = pieceValue(p.start[0], p.length[0]) * 100;
  std::int64_t value = tempoInOut;
  if (sign > 0) value += whole;
  else if (sign < 0) value -= whole;
  else value = whole;
  if (p.count == 2) {
    // The length tells "5" from "05", which have the same value: 120.5 adds 50 and 120.05 adds 5.
    long fraction = pieceValue(p.start[1], p.length[1]);
    // One digit is tenths; more digits than two are cut to hundredths.
    if (fraction < 10 && p.length[1] == 1) fraction *= 10;
    while (fraction > 99) fraction /= 10;
    value += sign < 0 ? -fraction : fraction;
  }
  tempoInOut = static_cast<std::int32_t>(value);
  return true;
}

bool parseNoteName(const char* text, int& noteInOut) {
  if (text == nullptr || *text == 0) return false;
  const int n = static_cast<int>(std::strlen(text));
  if (allDigits(text, n)) {
    if (n > 6) return false;
    noteInOut = static_cast<int>(pieceValue(text, n));
    return true;
  }
  int note = 0;
  int i = 0;
  // The letter values are those of octave 0, so C4 is 12 + 4 * 12 = 60, and G9 is 19 + 108 = 127.
  switch (std::toupper(static_cast<unsigned char>(text[i++]))) {
    case 'C': note = 12; break;
    case 'D': note = 14; break;
    case 'E': note = 16; break;
    case 'F': note = 17; break;
    case 'G': note = 19; break;
    case 'A': note = 21; break;
    case 'B':
    case 'H': note = 23; break;
    default: return false;
  }
  // The sharp is a plain step up and may cross into the next octave: B#4 is 72, the same as C5.
  // A#9 gives 130, above the note range.
  if (text[i] == '#') ++note, ++i;
  if (isDigit(text[i])) {
    note += 12 * (text[i] - '0');
    ++i;
  } else if (text[i] == '-' && text[i + 1] == '1') {
    note -= 12;
    i += 2;
  } else {
    return false;
  }
  // Anything after the octave rejects the whole name, so "C10" fails instead of being read as C1.
  if (text[i] != 0) return false;
  noteInOut = note;
  return true;
}
