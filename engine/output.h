// MIDI output: the primitives every message of the engine leaves through, the sounding-note lists
// and sustain pedals that keep notes from hanging when playback jumps or stops, and the services
// the program drives through request fields of the state record (notes off, controller resets,
// the mixer flush, the chase, the single audition message).
//
// Everything here runs inside the timer callback (or, for thru data, the input callback; the two
// never overlap). Nothing allocates, locks or logs; the only system work is short and long
// output, the millisecond clock and posting the input-ring overflow message. A port whose handle
// is 0 sends nothing, but its note lists and the mixer's current values are still kept.
#pragma once

#include <cstdint>

#include "model/far_pointer.h"
#include "platform/multimedia/multimedia.h"

constexpr int PORT_A = 0;
constexpr int PORT_B = 1;
constexpr int NOTE_LIST_MAX_ENTRIES = 45;
constexpr std::uint32_t LONG_PIECE_BYTES = 1000;
constexpr std::uint32_t AUDITION_NOTE_MS = 250;
// Error number posted (WM_USER+4) when the short input ring overflows.
constexpr std::uint32_t INPUT_RING_FULL_ERROR = 10;

// The input path's parser of queued input (the input side installs it; until then nothing is
// parsed). Called by the scheduler at its parse points and by sendSysex every 100 bytes that
// internal recording queues.
using QueuedInputParser = void (*)();
void setQueuedInputParser(QueuedInputParser parser);
void parseQueuedInput();

// Puts bytes into the short input ring. A full ring drops them; the first drop since the parser
// last emptied the ring posts "Error 10!", the rest of the same flood stays silent.
// queueInputMessage puts a whole message or, when it does not fit, none of it: a message cut in
// the ring must not lend its data bytes to the running status. queueInputByte is for system
// exclusive data, which has no running status to spoil.
void queueInputByte(std::uint8_t byte);
void queueInputMessage(const std::uint8_t* bytes, int count);
// The parser emptied the ring: the next overflow is reported again.
void inputRingDrained();

// When what the engine sends now leaves. Playback stamps every message of a tick with the tick's
// ideal time (the devices deliver it then, plus their constant latency); the timer pass's own
// services (notes off, resets, the mixer flush, auditions, the chase) go at once but behind what
// playback sent before, so that notes off at a stop follow the song's last notes; MIDI thru and
// anything the input path sends go at once. The input path always runs with the last.
enum class SendTiming { atOnce, behindPlayback, stamped };
struct SendWhen {
  SendTiming timing;
  MidiTime due;  // stamped only
};
// Sets how the following sends leave and returns the previous setting (to restore it).
SendWhen setSendTiming(SendWhen when);

// The three primitives (port 0 = A, 1 = B). Data bytes a message does not have are not sent.
// Each returns false when the device refused the message because its queue is full (the caller
// keeps what it needs to send a release again); a port with no device takes everything.
// sendEcho: copies the message into the input ring when internal recording names this port,
// sends it, and keeps the mixer's current values.
bool sendEcho(int port, std::uint8_t status, std::uint8_t data1, std::uint8_t data2);
// sendPlain: the same without the input-ring copy.
bool sendPlain(int port, std::uint8_t status, std::uint8_t data1, std::uint8_t data2);
// sendRaw: only the message.
bool sendRaw(int port, std::uint8_t status, std::uint8_t data1, std::uint8_t data2);

// Sends the system exclusive event at `head` on `port` as long messages of at most 1000 bytes,
// each piece after the previous one is done (longMsgDone); marks the meter of `meterTrack`
// (-1: none) for every byte. Returns the event's last data slot (where the caller's cursor goes).
// A done signal that does not come within a quarter second abandons the rest of the message.
FarPtr sendSysex(FarPtr head, int port, int meterTrack);

// A sounding-note list: the far pointer field holding its end (a field of the state record, not
// at its natural alignment, hence its byte address) and its start; the byte four places before
// the start holds the port its notes went to.
struct NoteList {
  std::uint8_t* endField;
  FarPtr start;
};
// Layer 0 main, 1 parallel, 2 take; track 0-23.
NoteList trackNoteList(int layer, int track);
NoteList thruNoteList();

// After a note message was sent by playback: a note-on with velocity appends (note-off status,
// note) (at most 45 entries: when full, the last entry's note-off is sent at once and the new
// note takes its place); a note-off or velocity 0 removes the first matching entry, the last
// entry taking its place. Unless `sent` is false (the device refused the message): then the list
// stays as it is, so that a refused note-off's note is still ended by the next flush.
void addSoundingNote(const NoteList& list, int port, std::uint8_t status, std::uint8_t note, std::uint8_t velocity,
                     bool sent = true);
// Sends a note-off (velocity 64) for every entry on the list's port and empties it, but for the
// entries whose note-off the device refused. True when the list is empty.
bool flushNotes(const NoteList& list);
// Entries on a list (for the program's and the tests' checks).
int soundingNoteCount(const NoteList& list);

// Sustain pedals that playback holds down.
void noteSustain(int port, int channel, std::uint8_t value);  // after a played controller 64
// The releases return false when the device refused a pedal's release: that pedal stays down.
bool releaseSustain(int port, int channel);  // channel 16: nothing
bool releaseAllSustain();
bool sustainHeld(int port, int channel);
// The same for a played controller 64 of track `track` of layer `layer` (0 main, 1 parallel,
// 2 take), remembering which pedals the track's events hold down; releaseTrackSustain releases
// the track's channel (as releaseSustain) and every pedal its events hold down, so that a track
// of channel OFF leaves none held at a loop wrap or entry switch.
void noteTrackSustain(int layer, int track, int port, int channel, std::uint8_t value);
void releaseTrackSustain(int layer, int track, int port, int channel);

// The request fields in their order (all notes off, one track's notes off, thru notes off,
// controller 123, controller reset, full volume, mixer flush), each cleared when done (the three
// notes-off requests only once every release went out; until then each pass tries again); then
// the single audition message with its note-off 250 ms later.
void outputHousekeeping();
void singleMessageService();
// Sends every record of the chase table (chaseRequest is cleared by the caller).
void sendChase();

// Clears the private output state (sustain, audition note): at initialisation and in tests.
void resetOutputState();
