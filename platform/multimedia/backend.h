// Inside the layer: what a backend provides and what it is given.
//
// A backend lists its ports and opens them. An open output takes short and long messages from
// any thread without blocking; an open input feeds the handle's MidiInputAssembler from the
// backend's thread. Destroying a port stops it: when the destructor returns, the backend no
// longer touches the port's headers, its assembler or its callback.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/multimedia/midi_input_assembler.h"
#include "platform/multimedia/multimedia.h"

class DeviceSource;

struct DeviceEntry {
  std::string name;           // as listed: "JACK: client:port"
  DeviceSource* source;       // the backend that opens it
  std::string key;            // the backend's own name for the port
};

// How an output reports that a long message is done with its buffer.
struct OutputLink {
  std::uint32_t handle = 0;
  MultimediaCallback callback = nullptr;
  std::uintptr_t instance = 0;
  // Marks the header done and calls the callback (MIDI_OUTPUT_DONE). Real-time safe.
  void complete(MidiHeader* header) const;
};

class OutputPort {
 public:
  virtual ~OutputPort() = default;
  // Real-time safe. MM_OK, MM_QUEUE_FULL or MM_DEVICE_GONE.
  virtual int sendShort(std::uint32_t message) = 0;
  // Real-time safe. The header holds 1..MIDI_LONG_MESSAGE_MAX bytes and is marked queued. The
  // port calls link.complete(header) exactly once, also when it drops the message (then it
  // returns MM_QUEUE_FULL or MM_DEVICE_GONE).
  virtual int sendLong(MidiHeader* header) = 0;
  // The same, stamped: to leave at `due` plus the port's constant latency. A port without a
  // queue of its own sends them at once.
  virtual int sendShortAt(std::uint32_t message, MidiTime) { return sendShort(message); }
  virtual int sendLongAt(MidiHeader* header, MidiTime) { return sendLong(header); }
  // At once, but behind the stamped messages sent before.
  virtual int sendShortAfter(std::uint32_t message) { return sendShort(message); }
  virtual int sendLongAfter(MidiHeader* header) { return sendLong(header); }
  virtual MidiOutputTiming timing() const { return {}; }
  // Program thread. Returns once what is sent plays at its time: a port may open before it can
  // sound (the built-in synth loads its SoundFont meanwhile, holding what it is sent).
  virtual void awaitReady() {}
};

class InputPort {
 public:
  virtual ~InputPort() = default;
};

class DeviceSource {
 public:
  virtual ~DeviceSource() = default;
  // Program thread. Append this backend's ports.
  virtual void listOutputs(std::vector<DeviceEntry>& list) = 0;
  virtual void listInputs(std::vector<DeviceEntry>& list) = 0;
  // Program thread. While the device lists are held (holdDeviceLists), a backend may keep what it
  // needs to list its ports and answer once.
  virtual void holdListing() {}
  virtual void releaseListing() {}
  // Any thread, ahead of a hold (prepareDeviceLists): a backend may start getting it ready.
  virtual void prepareListing() {}
  virtual void dropPreparedListing() {}
  // The mapper (device -1), for a backend that offers one.
  virtual bool outputMapper(DeviceEntry&) { return false; }
  virtual bool inputMapper(DeviceEntry&) { return false; }
  // Program thread. nullptr when the port cannot be opened now.
  virtual std::unique_ptr<OutputPort> openOutput(const DeviceEntry& entry, const OutputLink& link) = 0;
  virtual std::unique_ptr<InputPort> openInput(const DeviceEntry& entry, MidiInputAssembler& assembler) = 0;
  // Program thread, at prepare: a backend may refuse a header.
  virtual bool acceptHeader(const MidiHeader&) { return true; }
};

// The backends (one file each).
DeviceSource& alsaSource();
DeviceSource& jackSource();
DeviceSource& synthSource();
DeviceSource& loopbackSource();

// Opens the device library (device_backends.h) now, once, whichever thread asks first. FluidSynth
// is opened after it: it links libjack and libasound as well, and so they are loaded inside this
// one guarded opening, which every later user of them has passed (ThreadSanitizer sees it too).
void openDeviceLibrary();

// Keeps the ALSA library's own error printing quiet (the sequencer and audio drivers use it).
void silenceAlsaLibrary();

// True when a JACK server runs (checked without starting one).
bool jackServerAnswers();
// The same from any thread, without the program's held lists or its JACK session: the listing
// client being opened ahead (prepareDeviceLists) answers, else a client of its own asks now.
bool jackServerRunsNow();

// The sources behind the current backend choice, in list order.
std::vector<DeviceSource*> activeSources();
// True while any MIDI handle is open (the backend choice waits for none).
bool anyMidiHandleOpen();
bool anyTimerRunning();
// The longest interval of the running periodic timers in ms, 0 when none runs (real-time safe).
std::uint32_t longestTimerInterval();
// Loopback backend: resets its devices, switches and clock (on choosing it).
void resetLoopback();
// Loopback timer: resets the timer table's loopback bookkeeping.
void resetLoopbackTimers();
