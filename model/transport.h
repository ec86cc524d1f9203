// The transport operations on the program's side: stop the engine, Play, Stop, Pause and
// continue, with the MIDI clock messages (start, continue, stop, song position) and the waits
// that give the receiving devices time to follow.
//
// Program thread only. They change only fields of the engine state record and wait for the
// engine to serve their requests (all notes off, the controller reset, single messages), so the
// engine's timer must be running. The transport panel draws its buttons afterwards.
#pragma once

#include "model/far_pointer.h"

constexpr std::uint8_t MIDI_START = 0xFA;
constexpr std::uint8_t MIDI_CONTINUE = 0xFB;
constexpr std::uint8_t MIDI_STOP = 0xFC;
constexpr int START_WAIT_MS = 100;     // after start, and between song position and continue
constexpr int CONTINUE_WAIT_MS = 50;   // after continue from pause
constexpr int STOP_WAIT_MS = 20;       // after stop

// What the transport needs from the rest of the program. Every hook may be left empty.
struct TransportHooks {
  // True while the main view is shown (not the mixer or an editor); empty: shown.
  bool (*mainViewShown)() = nullptr;
  // Takes a finished recording over into its track, run at the end of every engine stop.
  void (*takeOverRecording)() = nullptr;
  // Waits `ms` milliseconds; empty: sleeps on the system clock.
  void (*delayMs)(int ms) = nullptr;
  // Waits until the outputs play at their time (the built-in synth loads its sounds after it has
  // opened); run before playing starts. Empty: no wait.
  void (*awaitOutputs)() = nullptr;
};
void setTransportHooks(const TransportHooks& hooks);

// The common part of stopping: the engine stops, recording and its click end, MIDI clock output
// is told (stop message) when the engine ran or on a full stop, every sounding note is released,
// on a full stop with "&Reset On Stop" the controllers are reset, and the recording is taken
// over. Returns whether the engine was running.
bool transportStopEngine(bool full);

// Play: from the start position of the current song position (3072 in pattern mode, the left
// locator with cycle on), announced to clock receivers first.
void transportPlay();

// Stop: a full stop; pressed while already stopped it also returns to a start position (song
// mode: the first song position in the main view, otherwise the one recording refers to).
void transportStop();

// Pause while running; continue from where it paused while stopped.
void transportPause();
