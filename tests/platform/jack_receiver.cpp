/*
 * Gathers MIDI events and cycle times in JACK's process thread and lets the test's thread read
 * them without a lock. The callback fills a slot first and raises the atomic counter after it, so
 * readers that stop at the counter see finished entries. The constructor registers the ports
 * before activation because the callback walks them unguarded.
 */
#include "tests/platform/jack_receiver.h"

#include <jack/midiport.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <thread>

JackMidiReceiver::JackMidiReceiver(const JackServer& server, const char* clientName,
                                   std::initializer_list<const char*> ports, int capacity)
    : capacity_(capacity), events_(static_cast<std::size_t>(capacity)) {
  client_ = server.openClient(clientName);
  if (client_ == nullptr) return;
  bool registered = true;
  for (const char* name : ports) {
    // A failed port keeps its null entry, so indices still follow the order of the names; line by
    // line the flag then blocks activation, and the callback never meets a null port.
    ports_.push_back(jack_port_register(client_, name, JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0));
    registered = registered && ports_.back() != nullptr;
  }
  jack_set_process_callback(client_, process, this);
  ready_ = registered && jack_activate(client_) == 0;
}

JackMidiReceiver::~JackMidiReceiver() {
  if (client_ != nullptr) jack_client_close(client_);
}

std::string JackMidiReceiver::portName(int port) const {
  return ports_.at(static_cast<std::size_t>(port)) != nullptr ? jack_port_name(ports_[static_cast<std::size_t>(port)]) : "";
}

std::vector<JackMidiReceiver::Event> JackMidiReceiver::events() const {
  return {events_.begin(), events_.begin() + std::min(count_.load(), capacity_)};
}

bool JackMidiReceiver::waitFor(int atLeast, int ms) const {
  // The limit counts sleeps of at least 1 ms, so the real wait can run longer than `ms`.
  for (int i = 0; i < ms && count_.load() < atLeast; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return count_.load() >= atLeast;
}

double JackMidiReceiver::longestCycleGapMs(jack_nframes_t from, jack_nframes_t to) const {
  const int n = std::min(cycleCount_.load(), CYCLES);
  double longest = 0;
  for (int i = 1; i < n; ++i) {
    // Signed differences survive the wrap of the frame counter: 5 - 0xFFFFFFF0 gives 21, so frame
    // 5 counts as later. A gap reaching across either end of the range is included.
    if (static_cast<std::int32_t>(cycles_[i].frame - from) < 0 || static_cast<std::int32_t>(cycles_[i - 1].frame - to) > 0)
      continue;
    longest = std::max(longest, cycles_[i].ms - cycles_[i - 1].ms);
  }
  return longest;
}

double JackMidiReceiver::longestCycleGapMs() const {
  const int n = std::min(cycleCount_.load(), CYCLES);
  double longest = 0;
  // The first gap pairs the first cycle after the reset with the last one before it; index 0 has
  // no predecessor.
  for (int i = std::max(gapsFrom_.load(), 1); i < n; ++i) longest = std::max(longest, cycles_[i].ms - cycles_[i - 1].ms);
  return longest;
}

int JackMidiReceiver::process(jack_nframes_t frames, void* arg) {
  auto* self = static_cast<JackMidiReceiver*>(arg);
  const jack_nframes_t start = jack_last_frame_time(self->client_);
  const int cycle = self->cycleCount_.load();
  if (cycle < CYCLES) {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    self->cycles_[cycle] = {start, now.tv_sec * 1000.0 + now.tv_nsec / 1e6};
    self->cycleCount_.store(cycle + 1);
  }
  for (int p = 0; p < static_cast<int>(self->ports_.size()); ++p) {
    void* buffer = jack_port_get_buffer(self->ports_[static_cast<std::size_t>(p)], frames);
    const std::uint32_t n = jack_midi_get_event_count(buffer);
    for (std::uint32_t i = 0; i < n; ++i) {
      jack_midi_event_t e;
      if (jack_midi_event_get(&e, buffer, i) != 0) continue;
      const int at = self->count_.load();
      // When the room is full, the remaining events are dropped and the count stays at the
      // capacity.
      if (at >= self->capacity_) return 0;
      Event& out = self->events_[static_cast<std::size_t>(at)];
      out.port = p;
      out.cycleStart = start;
      out.offset = e.time;
      out.size = static_cast<std::uint8_t>(std::min<std::size_t>(e.size, 255));
      for (int b = 0; b < 3; ++b) out.bytes[b] = b < static_cast<int>(e.size) ? e.buffer[b] : 0;
      self->count_.store(at + 1);
    }
  }
  return 0;
}
