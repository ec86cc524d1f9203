// The program's side of the request and notification protocol of the engine state record.
//
// A request is a field the program sets and the timer callback clears once it has done the work
// (at its next housekeeping pass, about every 22 ms; the chase at its next callback). The waiting
// helpers spin, yielding the processor, until the engine has cleared the field, and give up after
// REQUEST_WAIT_MS rather than hang (the request then stays set; the engine serves it later).
// Notifications are flags the callbacks set and the program's poll reads and clears.
// Program thread only; never called from a callback.
#pragma once

#include <cstdint>

constexpr int REQUEST_WAIT_MS = 500;

// Waits until *field reads 0; 1 when it did, 0 when the wait gave up.
int waitForRequest(const std::uint8_t* field);
// Sets *field to 1 and waits until the engine has served it; 1 served, 0 gave up.
int requestAndWait(std::uint8_t* field);

// The awaited requests.
int requestAllNotesOff();        // flush every sounding-notes list, release sustain
int requestAllNotesOffCc();      // controller 123 on every channel of both ports
int requestResetControllers();   // full channel reset on both ports
int requestThruNotesOff();       // note-offs for the notes sounding through MIDI thru
// Flushes one track's sounding-notes list (layer 0 main, 1 parallel, 2 take).
int requestTrackNotesOff(int layer, int track);
// Controller 7 value 127 on every channel of both ports; not awaited.
void requestVolumeMax();

// One message sent at the next housekeeping pass: waits (bounded) until the engine has taken the
// previous one, then fills the message fields and sets the request. Returns 0 when the previous
// one was still pending at the end of the wait (it is then replaced).
int requestSingleMessage(std::uint8_t status, std::uint8_t data1, std::uint8_t data2,
                         std::uint8_t port);
// Asks the engine to send the chase table at its next callback (the table is filled first).
void requestChase();
// Asks the engine to send port's pending mixer values (published after them).
void requestMixerFlush(int port);

// Reads a notification flag and clears it when set; returns the value read.
std::uint8_t takeNotification(std::uint8_t* flag);
std::int16_t takeNotification(std::int16_t* flag);

// Pauses the engine for the scope of an edit (pauseForEdit) and resumes it at the end only if
// this scope paused it.
class EnginePauseScope {
 public:
  EnginePauseScope();
  ~EnginePauseScope();
  EnginePauseScope(const EnginePauseScope&) = delete;
  EnginePauseScope& operator=(const EnginePauseScope&) = delete;

 private:
  int paused_;
};
