// A JACK client of a test's own with MIDI inputs: every event arriving at them is kept, with its
// port, the first frame of the cycle that carried it and its offset in that cycle, and the start
// of every cycle (frame and monotonic time), so that tests can judge what arrived, where and when.
// The process callback only stores into room taken at construction.
#pragma once

#include <jack/jack.h>

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "tests/platform/jack_server.h"

class JackMidiReceiver {
 public:
  struct Event {
    int port;                   // in the order the port names were given
    jack_nframes_t cycleStart;  // the first frame of the cycle that carried it
    jack_nframes_t offset;      // its frame in that cycle
    std::uint8_t size;          // the event's length (only the first three bytes are kept)
    std::uint8_t bytes[3];
    jack_nframes_t frame() const { return cycleStart + offset; }
  };

  // A client named `clientName` with one MIDI input per name in `ports`, activated.
  JackMidiReceiver(const JackServer& server, const char* clientName, std::initializer_list<const char*> ports = {"in"},
                   int capacity = 8192);
  ~JackMidiReceiver();
  JackMidiReceiver(const JackMidiReceiver&) = delete;
  JackMidiReceiver& operator=(const JackMidiReceiver&) = delete;

  bool ready() const { return ready_; }
  jack_client_t* client() const { return client_; }
  // The full name of input `port` ("client:in").
  std::string portName(int port = 0) const;

  // What has arrived so far, in the order of arrival (at most `capacity` events).
  std::vector<Event> events() const;
  int count() const { return count_.load(); }
  // True once at least `atLeast` events have arrived, waiting at most `ms` milliseconds.
  bool waitFor(int atLeast, int ms = 20000) const;
  // Forgets the events so far (with no event arriving meanwhile).
  void clear() { count_.store(0); }

  // The longest time between two cycle starts: among the cycles that began from frame `from` to
  // frame `to`, or among those from the last one before resetCycleGaps() on (a stalled server).
  double longestCycleGapMs(jack_nframes_t from, jack_nframes_t to) const;
  double longestCycleGapMs() const;
  void resetCycleGaps() { gapsFrom_.store(cycleCount_.load()); }

 private:
  struct Cycle {
    jack_nframes_t frame;
    double ms;
  };
  static constexpr int CYCLES = 1 << 16;
  static int process(jack_nframes_t frames, void* self);

  jack_client_t* client_ = nullptr;
  std::vector<jack_port_t*> ports_;
  bool ready_ = false;
  const int capacity_;
  std::vector<Event> events_;
  std::atomic<int> count_{0};
  std::vector<Cycle> cycles_ = std::vector<Cycle>(CYCLES);
  std::atomic<int> cycleCount_{0};
  std::atomic<int> gapsFrom_{0};
};
