// The multimedia services: MIDI output and input devices, the periodic timer and the millisecond
// clock, as the engine library and the program use them.
//
// Devices are numbered 0 .. count-1 in one list per direction that gathers every backend's ports
// ("ALSA: ...", "JACK: client:port", "Built-in GM Synth"); device -1 is the mapper, which only a
// backend that offers one answers. The list is taken afresh by the count query; names and opens
// refer to that list until the next count.
//
// Threads: opening, closing, preparing, queuing input buffers, the timer's creation and the device
// lists belong to the program's thread (one caller at a time). sendShortMessage, sendLongMessage
// and systemMilliseconds may be called from the timer and MIDI callbacks: they do not allocate,
// block or take a lock. The callbacks run on the backend's threads (the timer thread, the JACK
// process thread, the ALSA reader and sender threads, the synthesizer's feeder) and, for buffers
// handed back by resetMidiInput, closeMidiInput or closeMidiOutput, on the caller's thread.
#pragma once

#include <cstddef>
#include <cstdint>

// Results: 0 is success.
enum MmResult : int {
  MM_OK = 0,
  MM_BAD_DEVICE = 1,      // no such device number (or no mapper)
  MM_BAD_HANDLE = 2,      // not an open handle of this kind
  MM_BAD_PARAM = 3,       // null or misaligned header, empty buffer, no callback
  MM_OPEN_FAILED = 4,     // the device is listed but cannot be opened now
  MM_NO_HANDLE = 5,       // every handle is in use
  MM_NOT_PREPARED = 6,    // the header was not prepared on this handle
  MM_STILL_QUEUED = 7,    // the header is queued or being sent
  MM_PREPARE_FAILED = 8,  // the backend refused the header
  MM_TOO_LONG = 9,        // a long message above MIDI_LONG_MESSAGE_MAX bytes
  MM_QUEUE_FULL = 10,     // the device's send queue is full: the message is dropped
  MM_DEVICE_GONE = 11,    // the port or its server went away: the message is dropped
};

// A device handle: small, non-zero, positive, so that it fits the engine's int16 handle fields.
using MidiHandle = std::int16_t;
using TimerId = std::int16_t;

// The callback form shared by MIDI output, MIDI input and the timer:
// (handle or timer id, message, the instance word given at open, parameter 1, parameter 2).
using MultimediaCallback = void (*)(std::uint32_t handle, std::uint32_t message, std::uintptr_t instance,
                                    std::uintptr_t param1, std::uintptr_t param2);

// Callback messages.
// Input short data: param1 = status | data1 << 8 | data2 << 16 (unused bytes 0),
// param2 = systemMilliseconds() at arrival.
constexpr std::uint32_t MIDI_INPUT_DATA = 0x3C3;
// Input long data: param1 = the returned MidiHeader's host address (MidiHeader*), with
// bytesRecorded set; param2 = systemMilliseconds() at its return.
constexpr std::uint32_t MIDI_INPUT_LONG_DATA = 0x3C4;
// Output long message done: param1 = the MidiHeader's host address; its buffer is free again.
constexpr std::uint32_t MIDI_OUTPUT_DONE = 0x3C9;

// The largest long message one sendLongMessage takes.
constexpr std::uint32_t MIDI_LONG_MESSAGE_MAX = 1000;

// A buffer record for long messages and input. The caller owns the record and its buffer, which
// may lie anywhere (the engine keeps both in its arena); the record must be 8-byte aligned and
// both must stay put from prepare to unprepare.
struct MidiHeader {
  std::uint8_t* data;           // the buffer
  std::uint32_t bufferLength;   // output: bytes to send; input: the buffer's capacity
  std::uint32_t bytesRecorded;  // input: bytes the layer wrote
  std::uintptr_t user;          // the caller's word; the layer never touches it
  std::uint32_t flags;          // MIDI_HEADER_* (the layer's; read them, don't write them)
  std::uint32_t reserved;       // the layer's
};
static_assert(sizeof(MidiHeader) == 32);

constexpr std::uint32_t MIDI_HEADER_DONE = 1;      // handed back (sent, or returned from input)
constexpr std::uint32_t MIDI_HEADER_PREPARED = 2;  // prepared on some handle
constexpr std::uint32_t MIDI_HEADER_QUEUED = 4;    // queued for input or being sent

// Reads the flags whole; the layer changes them from its own threads.
std::uint32_t midiHeaderFlags(const MidiHeader& header);

// --- Device lists -------------------------------------------------------------------------------

// Takes the list afresh and returns its length (the mapper not counted), unless the lists are
// held: then a list taken during the hold stands until it ends.
int midiOutputCount();
int midiInputCount();
// Holds the lists (calls nest): what finds devices by name and what opens them by number then
// see the same lists, and each backend is asked once (asking a JACK server that is not there
// takes milliseconds).
void holdDeviceLists();
void releaseDeviceLists();
// Starts, on threads of their own, what the next hold asks the backends (their library opened,
// JACK's client), so that the program's start does it beside Qt's own start-up; lists and holds
// wait for it, and dropPreparedDeviceLists() drops what no hold took.
void prepareDeviceLists();
void dropPreparedDeviceLists();
// Copies the name of device `device` (-1 = mapper) into `name` (cut to size - 1 characters and
// ended with 0). MM_BAD_DEVICE when there is no such device.
int midiOutputName(int device, char* name, std::size_t size);
int midiInputName(int device, char* name, std::size_t size);

// --- Output -------------------------------------------------------------------------------------

// Opens device `device` (-1 = mapper); `callback` receives MIDI_OUTPUT_DONE. *handle is set on
// success and is 0 otherwise.
int openMidiOutput(MidiHandle* handle, int device, MultimediaCallback callback, std::uintptr_t instance);
// Stops the device. Long messages not yet sent are dropped and signalled done first.
int closeMidiOutput(MidiHandle handle);
int prepareOutputHeader(MidiHandle handle, MidiHeader* header);
// MM_STILL_QUEUED while the message is being sent.
int unprepareOutputHeader(MidiHandle handle, MidiHeader* header);
// Sends status | data1 << 8 | data2 << 16 now (real-time safe). MM_BAD_PARAM when the low byte is
// no status that begins a short message (a data byte, F0, F7).
int sendShortMessage(MidiHandle handle, std::uint32_t message);
// A time on the layer's clock (systemMilliseconds) to a fraction of a millisecond: 32.32 fixed
// point, the milliseconds in the high half (wrapping with the clock), the fraction in the low.
using MidiTime = std::uint64_t;
constexpr MidiTime midiTimeOfMs(std::uint32_t ms) { return static_cast<MidiTime>(ms) << 32; }
constexpr std::uint32_t msOfMidiTime(MidiTime t) { return static_cast<std::uint32_t>(t >> 32); }
// b - a in milliseconds (the clock may have wrapped between them).
inline double midiTimeDifferenceMs(MidiTime b, MidiTime a) {
  return static_cast<double>(static_cast<std::int64_t>(b - a)) / 4294967296.0;
}
// Sends now, but after every stamped message this port was sent before (real-time safe): what
// follows the song's last events (the notes off at a stop) cannot overtake them.
int sendShortMessageAfter(MidiHandle handle, std::uint32_t message);
// Sends the message to leave at `due` plus the device's latency, one constant of the open port
// (real-time safe). Messages go in the order sent; one due in the past goes at once. Stamped and
// immediate messages of one port keep their order: an immediate one never overtakes a stamped one
// sent before it.
int sendShortMessageAt(MidiHandle handle, std::uint32_t message, MidiTime due);
// Sends header->bufferLength bytes of header->data (a system exclusive piece, at most
// MIDI_LONG_MESSAGE_MAX) and calls the callback with MIDI_OUTPUT_DONE when the buffer is free
// again; the caller leaves the buffer alone until then (real-time safe). JACK signals done from the
// cycle that sent the piece, at most a period later; the loopback backend before returning.
// MM_QUEUE_FULL and MM_DEVICE_GONE drop the piece but still signal done, so that a sender waiting
// for it goes on; the other errors take nothing and signal nothing.
int sendLongMessage(MidiHandle handle, MidiHeader* header);
// The same, to leave at `due` plus the device's latency.
int sendLongMessageAt(MidiHandle handle, MidiHeader* header, MidiTime due);
int sendLongMessageAfter(MidiHandle handle, MidiHeader* header);

// How an open output keeps time: its constant latency added to stamped messages, and how many
// messages went out later than their stamp said (after a stall of the system or the server).
struct MidiOutputTiming {
  std::uint32_t latencyUs;
  std::uint32_t lateMessages;
};
int midiOutputTiming(MidiHandle handle, MidiOutputTiming* timing);
// Returns once every open output plays what it is sent at its time. An output may open before it
// can sound: the built-in synth loads its SoundFont after opening and holds what it is sent until
// then. Playback starts after this.
void awaitOutputsReady();
// Starts making the built-in synth's synthesizer on a thread of its own, for the device's next
// open to take: loading FluidSynth and making the synthesizer take a while, which the program's
// start spends beside Qt's own. dropPreparedSynth() waits for it and drops what no open took.
void prepareSynthDevice();
void dropPreparedSynth();

// --- Input --------------------------------------------------------------------------------------

// Opens device `device` (-1 = mapper), stopped; `callback` receives MIDI_INPUT_DATA and
// MIDI_INPUT_LONG_DATA.
int openMidiInput(MidiHandle* handle, int device, MultimediaCallback callback, std::uintptr_t instance);
// Resets (returning the queued buffers) and closes.
int closeMidiInput(MidiHandle handle);
int prepareInputHeader(MidiHandle handle, MidiHeader* header);
int unprepareInputHeader(MidiHandle handle, MidiHeader* header);
// Queues a prepared buffer for system exclusive data (bytesRecorded becomes 0). Buffers are
// filled in the order queued; each comes back as MIDI_INPUT_LONG_DATA when it is full or when a
// system exclusive message ends in it (a message is cut across as many buffers as it needs).
int addInputBuffer(MidiHandle handle, MidiHeader* header);
// Input is delivered only between start and stop. Stop abandons a system exclusive message in
// progress (its buffer is kept, emptied, for the next one).
int startMidiInput(MidiHandle handle);
int stopMidiInput(MidiHandle handle);
// Stops input and hands back every queued buffer, each as MIDI_INPUT_LONG_DATA with
// bytesRecorded 0, in queue order, on the caller's thread.
int resetMidiInput(MidiHandle handle);

// --- Timer and clock ----------------------------------------------------------------------------

struct TimerCaps {
  std::uint16_t minPeriod;  // ms
  std::uint16_t maxPeriod;  // ms
};
// False when the timer service cannot report (the engine's error 7).
bool getTimerCaps(TimerCaps* caps);
// Announce and end the use of a timer resolution (within the caps); balanced pairs.
int beginTimerPeriod(std::uint32_t periodMs);
int endTimerPeriod(std::uint32_t periodMs);
// Calls callback(id, 0, user, 0, 0) every intervalMs ms on absolute deadlines from a thread of its
// own, at real-time priority where the system grants it. Returns the timer's id, 0 on failure.
TimerId startPeriodicTimer(std::uint32_t intervalMs, MultimediaCallback callback, std::uintptr_t user);
// The same timer thread whatever the backend, also under the loopback one: for the playback
// benchmark, which drives the loopback devices and clock from the timer the program ships.
TimerId startThreadTimer(std::uint32_t intervalMs, MultimediaCallback callback, std::uintptr_t user);
// Stops the timer and waits for a callback in progress to end (from inside its own callback it
// only stops it). MM_BAD_HANDLE for an unknown id.
int killPeriodicTimer(TimerId id);
// Milliseconds of the layer's clock (wraps after 49 days): the monotonic clock, or, while a JACK
// output is open, JACK's frame clock (the audio interface's), so that stamped MIDI stays locked to
// the audio of the same graph; the clock runs on without a jump when its source changes. The
// manual clock in the loopback backend.
std::uint32_t systemMilliseconds();
// The same clock with its fraction of a millisecond.
MidiTime systemTime();

// --- Backend choice -----------------------------------------------------------------------------

enum class MultimediaBackend {
  system,    // the machine's ports (ALSA sequencer, JACK), the built-in synthesizer, real timer
  loopback,  // test devices, manual clock and timer (loopback_backend.h)
  // The real clock and timer with no ports at all: for what opens no device (reading and writing
  // files), so that nothing probes ALSA or JACK for device lists.
  noDevices,
};
// Chooses the backend for everything above. Refused (false) while a device or timer is open.
// Choosing loopback gives it a fresh default set-up.
bool setMultimediaBackend(MultimediaBackend backend);
MultimediaBackend multimediaBackend();
