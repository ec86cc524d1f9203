// The program's side of the engine library: start-up and exit, the poll of the engine's flags
// from the program's 10 ms timer, and the program's answer to the three messages the engine
// posts. Everything here runs on the program's thread.
#pragma once

#include <cstdint>
#include <functional>

#include "model/far_pointer.h"
#include "platform/multimedia/posted_messages.h"

// What the poll hands on to the parts of the program that are not the engine's: the transport's
// operations and the displays, which the views draw. Every call does nothing until the window's
// code overrides it.
class EngineLinkHooks {
 public:
  virtual ~EngineLinkHooks() = default;

  // The transport's Stop.
  virtual void stopTransport() {}
  // The stop-engine part of Stop, after the engine reached an entry marked stop.
  virtual void stopEngineBookkeeping() {}
  // Ends a recording whose punch-out has happened.
  virtual void finishPunch() {}

  virtual void showPositionDisplays() {}
  virtual void showRecordState() {}
  virtual void showTransportPlaying() {}
  virtual void showTransportStopped() {}
  virtual void showTempo(int /*beatsPerMinute*/) {}
  virtual void drawThruMeter(std::uint8_t /*activity*/, std::uint8_t /*level*/) {}
  virtual void drawTrackMeters() {}
};

// Start-up: takes the engine state record, writes the program's defaults into it, lets
// `readSettings` overwrite them (the settings file), initialises the engine library and then the
// tempo and signature tracks, the song structure and the play enables. Returns 0 when all of
// that is done; otherwise the engine's error code, after its message was shown and the engine
// was cleaned up (the program then frees its own buffers and ends without a window).
int startEngine(const std::function<void()>& readSettings);
// Exit: cleans up the engine library (timer, devices, all song memory).
void stopEngine();

// The engine part of the program's 10 ms timer, in the fixed order of its steps.
void pollEngine(EngineLinkHooks& hooks);

// The user moved the song position while the engine runs: the next poll pauses the engine,
// announces the new position (with clock output on), locates and resumes.
void requestPositionChange(Tick position);
// The user changed a locator while cycle is on: the next poll recomputes the restart values.
void noteCycleChanged();

// The answer to a message the engine posted: re-queue an input buffer, locate, or "Error %d!".
void handleEngineMessage(const PostedMessage& message);
// Hands input buffer `index` back to the input device when the engine has marked it returned,
// and clears its mark; a buffer not marked is left alone (it is still queued).
void requeueInputBuffer(int index);
// The same for every marked buffer (the timer's check of the returned-buffer mask).
void requeueReturnedInputBuffers();
// Once the window exists: "Choose MIDI Setup ..." when port A or the input is missing.
void reportMissingDevices();
