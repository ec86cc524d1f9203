// Tempo and time signature events of a Standard MIDI File, placed into the song's tempo track and
// signature track while the file is read.
//
// Either the tracks are replaced (the first event of a chunk renews the track), or, with "keep old
// tempo and signature info", they are cut at the start of the current arrangement entry and the
// file's events are appended from there, signature events moved to the next bar line when the
// entry does not start on one.
//
// The import writes the chain of the track chunk being read from the front of the free chain
// while these insertions take chunks from its back; every call is given the free chunks that the
// chunk's own chain does not hold yet and refuses (returns false, nothing changed) when fewer than
// the margin would be left.
#pragma once

#include <cstdint>

#include "model/far_pointer.h"

// Free chunks an insertion leaves at least, beyond the chain being written.
constexpr int TEMPO_IMPORT_MARGIN = 3;

// 60000000 / microseconds per quarter note, to the nearest whole beat per minute (files store 90
// as 666,667 microseconds), limited to 1..250; 0 microseconds gives 250.
int tempoFromMicroseconds(std::uint32_t microseconds);
// The same in hundredths (the song tempo holds them), limited to 1.00..250.00.
int songTempoFromMicroseconds(std::uint32_t microseconds);
// The numerator limited to 1..32; the denominator 2 to the power of the exponent, the exponent
// limited to 0..6 so that a beat (768 / denominator ticks) stays at least 12 ticks long and the
// denominator fits its 7-bit field.
int signatureNumerator(int stored);
int signatureDenominator(int exponent);

class MidiTempoImport {
 public:
  // tickOffset: 0, or with keepOld the start tick of the current arrangement entry minus 3072.
  MidiTempoImport(bool keepOld, Tick tickOffset) : keepOld_(keepOld), tickOffset_(tickOffset) {}

  // A new track chunk: its first tempo and first signature event start over.
  void startChunk() { tempoSeen_ = signSeen_ = false; }

  // A tempo event at file tick t (3072 = the file's start).
  bool takeTempo(Tick t, std::uint32_t microseconds, int spareChunks);
  // A time signature event at file tick t. `timeShifted` is set when the signature events had to
  // be moved to a bar line (the caller shows "Time Shift of Signature Events has occured!").
  bool takeSignature(Tick t, int numerator, int exponent, int spareChunks, bool& timeShifted);

 private:
  bool insertAfter(FarPtr& last, std::int16_t& chunkCount, std::uint8_t byte0, std::uint8_t byte1,
                   Tick time, std::uint8_t kind);

  bool keepOld_;
  Tick tickOffset_;
  Tick signOffset_ = 0;
  bool tempoSeen_ = false;
  bool signSeen_ = false;
  FarPtr lastTempo_ = 0;  // the tempo event imported last
  FarPtr lastSign_ = 0;
};
