// JACK: every MIDI port of the running JACK server, reached through one client of our own.
//
// Output is frame-accurate. A stamped message is written at the frame of its time plus one
// constant latency of the port (a period, the longest timer interval, one 2-ms engine step and a
// margin: what it takes for no message to be due before it could be written). A message sent at
// once is stamped with the JACK frame time when it is sent and written one period later at exactly
// that frame, so JACK adds a fixed latency of one period and no jitter; one sent behind the
// stamped ones never goes before them. While the client is open, the layer's clock is JACK's frame
// clock, so stamps are frames and MIDI stays locked to the graph's audio. Input is handed on from
// the process callback. Without a server the backend lists nothing and says nothing (no server is
// started, the library's messages are silenced).
#include <jack/jack.h>
#include <jack/midiport.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <mutex>
#include <thread>

#include "platform/multimedia/backend.h"
#include "platform/multimedia/bounded_queue.h"
#include "platform/multimedia/device_backends.h"
#include "platform/multimedia/due_order.h"
#include "platform/multimedia/layer_clock.h"
#include "platform/multimedia/midi_bytes.h"

namespace {

constexpr const char* CLIENT_NAME = "Velmora";
constexpr int MAX_PORTS = 16;
// A burst of a few periods of dense output; beyond it a send is refused (MM_QUEUE_FULL). The last
// RELEASE_RESERVE cells take only releases.
constexpr std::size_t OUTPUT_QUEUE_CAPACITY = 1024;

void silent(const char*) {}

// A new connection takes effect when the server switches to the new graph at the start of a
// cycle; until then messages on the port go nowhere. Opening waits for it (a few periods, or up to
// a second on a stalled server), so that the first message after open is not lost.
void awaitConnection(jack_port_t* port) {
  for (int i = 0; i < 1000 && jack_port_connected(port) == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void silenceJack() {
  static const bool silenced = [] {
    jack_set_error_function(silent);
    jack_set_info_function(silent);
    return true;
  }();
  (void)silenced;
}

jack_client_t* openClient() {
  silenceJack();
  // A busy server can fail a request now and then ("communication error"): ask again. Without a
  // server (JackServerFailed) there is nothing to wait for.
  for (int attempt = 0; attempt < 3; ++attempt) {
    jack_status_t status;
    if (jack_client_t* client = jack_client_open(CLIENT_NAME, JackNoStartServer, &status)) return client;
    if ((status & JackServerError) == 0) break;
  }
  return nullptr;
}

constexpr std::uint32_t ENGINE_STEP_MS = 2;
constexpr std::uint32_t LATENCY_MARGIN_MS = 2;

class JackOutput;
class JackInput;

// JACK's frame clock as the layer's clock: time since the origin frame at the server's rate.
class JackClock final : public ClockSource {
 public:
  void start(jack_client_t* client) {
    client_ = client;
    rate_ = std::max<jack_nframes_t>(jack_get_sample_rate(client), 1);
    origin_ = jack_frame_time(client);
  }
  MidiTime sinceOrigin() const override {
    const jack_nframes_t elapsed = jack_frame_time(client_) - origin_;
    return static_cast<MidiTime>(static_cast<unsigned __int128>(elapsed) * (std::uint64_t{1000} << 32) / rate_);
  }
  // The frame of a time on the layer's clock, to the nearest.
  jack_nframes_t frameOf(MidiTime t) const {
    const auto since = static_cast<__int128>(static_cast<std::int64_t>(t - base()));
    const __int128 unit = static_cast<__int128>(1000) << 32;
    const __int128 scaled = since * rate_;
    const __int128 frames = (scaled >= 0 ? scaled + unit / 2 : scaled - unit / 2) / unit;
    return origin_ + static_cast<jack_nframes_t>(static_cast<std::int64_t>(frames));
  }
  jack_nframes_t rate() const { return rate_; }

 private:
  jack_client_t* client_ = nullptr;
  jack_nframes_t rate_ = 48000;
  jack_nframes_t origin_ = 0;
};

// The one client all open JACK ports share; it exists while at least one port is open.
class JackSession {
 public:
  // Program thread. The session with one more user, opened if needed; nullptr without a server
  // (or while the ports of a session whose server went away are still open).
  static JackSession* acquire();
  void release();

  jack_client_t* client() const { return client_; }
  bool alive() const { return alive_.load(); }
  const JackClock& clock() const { return clock_; }
  // The frame of the input event being handed on now, when the caller is the process callback
  // handing it on (MIDI thru answered at once): what is sent in answer keeps its distance.
  bool deliveringFrame(jack_nframes_t& frame) const {
    if (!delivering_.load() || !pthread_equal(pthread_self(), processThread_.load())) return false;
    frame = deliveringFrame_;
    return true;
  }
  void beginDelivery(jack_nframes_t frame) {
    processThread_.store(pthread_self());
    deliveringFrame_ = frame;
    delivering_.store(true);
  }
  void endDelivery() { delivering_.store(false); }
  std::string nextPortName(const char* prefix) { return prefix + std::to_string(++portsMade_); }

  bool install(JackOutput* output) { return installIn(outputs_, output); }
  bool install(JackInput* input) { return installIn(inputs_, input); }
  // Takes the port out of the process callback's sight and waits until the callback (or the
  // shutdown handler) no longer uses it.
  void remove(JackOutput* output) { removeFrom(outputs_, output); }
  void remove(JackInput* input) { removeFrom(inputs_, input); }

  // When the program enumerates while ports are open, our own ports are not listed.
  static jack_client_t* listingClient(bool& temporary);

 private:
  template <typename Port>
  static bool installIn(std::atomic<Port*> (&slots)[MAX_PORTS], Port* port) {
    for (auto& slot : slots) {
      if (slot.load() == nullptr) {
        slot.store(port);
        return true;
      }
    }
    return false;
  }
  template <typename Port>
  void removeFrom(std::atomic<Port*> (&slots)[MAX_PORTS], Port* port) {
    for (auto& slot : slots) {
      if (slot.load() == port) slot.store(nullptr);
    }
    while (busy_.load() != 0) std::this_thread::yield();
  }

  static int process(jack_nframes_t frames, void* self);
  static void shutdown(void* self);

  jack_client_t* client_ = nullptr;
  JackClock clock_;
  // deliveringFrame_ is written and read by the process thread only (the thread check comes
  // first).
  std::atomic<bool> delivering_{false};
  std::atomic<pthread_t> processThread_{};
  jack_nframes_t deliveringFrame_ = 0;
  std::atomic<bool> alive_{true};
  // The process callback and the shutdown handler count themselves in here while they use ports.
  std::atomic<int> busy_{0};
  std::atomic<JackOutput*> outputs_[MAX_PORTS] = {};
  std::atomic<JackInput*> inputs_[MAX_PORTS] = {};
  int users_ = 0;
  int portsMade_ = 0;
};

JackSession* session = nullptr;  // program thread

// While the device lists are held, one client answers every listing and question (or no server
// answered, once): asking again would find the same.
struct ListingHold {
  bool held = false;
  jack_client_t* client = nullptr;
} listingHold;  // program thread

// The listing client of the next hold, opened ahead on a thread of its own (prepareListing).
// Never destroyed: an opener still running at exit is left to the end of the process.
struct ListingAhead {
  std::mutex lock;
  std::thread opener;
  jack_client_t* client = nullptr;  // the opener's until joined
  std::atomic<int> answer{-1};      // once the opener has asked: 1 when a server answered, else 0
};
ListingAhead& listingAhead = *new ListingAhead;

// True when a client was opened ahead (`client` then holds it, nullptr when no server answered).
bool takeListingAhead(jack_client_t*& client) {
  std::lock_guard<std::mutex> hold(listingAhead.lock);
  if (!listingAhead.opener.joinable()) return false;
  listingAhead.opener.join();
  client = listingAhead.client;
  listingAhead.client = nullptr;
  return true;
}

struct Outgoing {
  jack_nframes_t due;  // the frame to write it at
  std::uint32_t message;
  MidiHeader* header;  // a long message, else nullptr
  bool stamped;        // its due frame is its stamp's: writing it later is lateness
};

// The longest a closing output waits for the server to take what was sent to it.
constexpr auto CLOSE_WAIT = std::chrono::milliseconds(250);

// Frames from a to b (b - a), across the wrap of the frame counter.
std::int32_t framesBetween(jack_nframes_t a, jack_nframes_t b) { return static_cast<std::int32_t>(b - a); }

class JackOutput final : public OutputPort {
 public:
  JackOutput(JackSession& owner, const OutputLink& link) : session_(owner), link_(link) {}

  bool open(const std::string& target) {
    port_ = jack_port_register(session_.client(), session_.nextPortName("midi_out_").c_str(),
                               JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    if (port_ == nullptr) return false;
    if (jack_connect(session_.client(), jack_port_name(port_), target.c_str()) != 0) return false;
    if (!session_.install(this)) return false;
    awaitConnection(port_);
    return true;
  }

  ~JackOutput() override {
    // What was sent goes out before the port goes: the releases of a stop are sent just before
    // the device is closed, and are due a period (or the latency) later. A server that stalls is
    // not waited for.
    const auto giveUp = std::chrono::steady_clock::now() + CLOSE_WAIT;
    while (session_.alive() && !(immediate_.drained() && ordered_.drained()) &&
           std::chrono::steady_clock::now() < giveUp)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Then one cycle more, whose empty buffer replaces the last one written: a port taken out of
    // the cycle leaves its last buffer to be read again, and its messages would arrive twice.
    const std::uint32_t written = cycles_.load();
    while (session_.alive() && cycles_.load() - written < 2 && std::chrono::steady_clock::now() < giveUp)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    session_.remove(this);
    dropPending();
    if (port_ != nullptr) jack_port_unregister(session_.client(), port_);
    session_.release();
  }

  int sendShort(std::uint32_t message) override { return push(immediate_, atOnceFrame(), message, nullptr, false); }
  int sendShortAfter(std::uint32_t message) override {
    return push(ordered_, behindStampedFrame(), message, nullptr, false);
  }
  int sendShortAt(std::uint32_t message, MidiTime due) override {
    return push(ordered_, stampedFrame(due), message, nullptr, true);
  }
  int sendLong(MidiHeader* header) override { return push(immediate_, atOnceFrame(), 0, header, false); }
  int sendLongAfter(MidiHeader* header) override { return push(ordered_, behindStampedFrame(), 0, header, false); }
  int sendLongAt(MidiHeader* header, MidiTime due) override {
    return push(ordered_, stampedFrame(due), 0, header, true);
  }

  MidiOutputTiming timing() const override {
    const std::uint32_t frames = latencyFrames_.load(std::memory_order_relaxed);
    return {static_cast<std::uint32_t>(static_cast<std::uint64_t>(frames) * 1000000u / session_.clock().rate()),
            late_.load(std::memory_order_relaxed)};
  }

  // Process thread: writes every message due in this cycle at its frame, in the order of its
  // queue; the two queues meet in the order of their frames, and late ones (a stalled cycle) go at
  // the earliest frame that keeps the order.
  void process(jack_nframes_t frames, jack_nframes_t cycleStart) {
    void* buffer = jack_port_get_buffer(port_, frames);
    jack_midi_clear_buffer(buffer);
    cycles_.fetch_add(1);
    if (consuming_.exchange(true)) return;
    DueOrder due(immediate_, ordered_, frames,
                 [cycleStart](const Outgoing& item) { return framesBetween(cycleStart, item.due); });
    bool wroteAny = false;
    while (const Outgoing* item = due.next()) {
      std::uint8_t shortBytes[3];
      const std::uint8_t* bytes = shortBytes;
      std::size_t size;
      if (item->header != nullptr) {
        bytes = item->header->data;
        size = item->header->bufferLength;
      } else {
        size = static_cast<std::size_t>(unpackShortMessage(item->message, shortBytes));
      }
      if (jack_midi_event_write(buffer, due.frame(), bytes, size) != 0 && wroteAny) {
        break;  // this cycle's buffer is full: the rest goes in the next one
      }
      // Written, or larger than an empty buffer can hold (then dropped).
      if (due.late() && item->stamped) late_.fetch_add(1, std::memory_order_relaxed);
      wroteAny = true;
      MidiHeader* header = item->header;
      due.take();
      if (header != nullptr) link_.complete(header);
    }
    consuming_.store(false);
  }

  // Gives up everything queued: long messages are signalled done, so no sender waits for ever.
  void dropPending() {
    for (;;) {
      if (consuming_.exchange(true)) return;  // the holder loops back here for what we added
      for (Queue* queue : {&immediate_, &ordered_}) {
        while (const Outgoing* item = queue->peek()) {
          MidiHeader* header = item->header;
          queue->dropFront();
          if (header != nullptr) link_.complete(header);
        }
      }
      consuming_.store(false);
      if (immediate_.peek() == nullptr && ordered_.peek() == nullptr) return;
    }
  }

 private:
  using Queue = BoundedQueue<Outgoing, OUTPUT_QUEUE_CAPACITY>;

  int push(Queue& queue, jack_nframes_t due, std::uint32_t message, MidiHeader* header, bool stamped) {
    if (!session_.alive()) {
      if (header != nullptr) link_.complete(header);
      return MM_DEVICE_GONE;
    }
    const std::size_t keepFree = header == nullptr && isReleaseMessage(message) ? 0 : RELEASE_RESERVE;
    if (!queue.push(Outgoing{due, message, header, stamped}, keepFree)) {
      if (header != nullptr) link_.complete(header);
      return MM_QUEUE_FULL;
    }
    // The server may have gone between the check and the push; then nobody else will send it.
    if (header != nullptr && !session_.alive()) dropPending();
    return MM_OK;
  }

  jack_nframes_t period() const { return jack_get_buffer_size(session_.client()); }
  jack_nframes_t atOnceFrame() const {
    jack_nframes_t frame;
    if (!session_.deliveringFrame(frame)) frame = jack_frame_time(session_.client());
    return frame + period();
  }
  jack_nframes_t behindStampedFrame() {
    const jack_nframes_t now = atOnceFrame();
    const jack_nframes_t last = lastStamped_.load(std::memory_order_relaxed);
    return hasStamped_.load(std::memory_order_relaxed) && framesBetween(now, last) > 0 ? last : now;
  }
  // The port's latency is fixed by its first stamped message, once the engine's timer runs.
  jack_nframes_t stampedFrame(MidiTime due) {
    jack_nframes_t latency = latencyFrames_.load(std::memory_order_relaxed);
    if (latency == 0) {
      const std::uint64_t ms = longestTimerInterval() + ENGINE_STEP_MS + LATENCY_MARGIN_MS;
      latency = period() + static_cast<jack_nframes_t>((ms * session_.clock().rate() + 999) / 1000);
      latencyFrames_.store(latency, std::memory_order_relaxed);
    }
    const jack_nframes_t frame = session_.clock().frameOf(due) + latency;
    if (!hasStamped_.load(std::memory_order_relaxed) ||
        framesBetween(lastStamped_.load(std::memory_order_relaxed), frame) > 0)
      lastStamped_.store(frame, std::memory_order_relaxed);
    hasStamped_.store(true, std::memory_order_relaxed);
    return frame;
  }

  JackSession& session_;
  OutputLink link_;
  jack_port_t* port_ = nullptr;
  Queue immediate_;
  Queue ordered_;  // stamped, and sent behind the stamped
  std::atomic<jack_nframes_t> latencyFrames_{0};
  std::atomic<jack_nframes_t> lastStamped_{0};
  std::atomic<bool> hasStamped_{false};
  std::atomic<std::uint32_t> late_{0};
  // Whoever takes from the queues holds this: the process callback, or whoever drops them.
  std::atomic<bool> consuming_{false};
  std::atomic<std::uint32_t> cycles_{0};  // process callbacks run, for closing
};

class JackInput final : public InputPort {
 public:
  JackInput(JackSession& owner, MidiInputAssembler& assembler) : session_(owner), assembler_(assembler) {}

  bool open(const std::string& source) {
    port_ = jack_port_register(session_.client(), session_.nextPortName("midi_in_").c_str(),
                               JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    if (port_ == nullptr) return false;
    if (jack_connect(session_.client(), source.c_str(), jack_port_name(port_)) != 0) return false;
    if (!session_.install(this)) return false;
    awaitConnection(port_);
    return true;
  }

  ~JackInput() override {
    session_.remove(this);
    if (port_ != nullptr) jack_port_unregister(session_.client(), port_);
    session_.release();
  }

  // Process thread.
  void process(jack_nframes_t frames, jack_nframes_t cycleStart) {
    void* buffer = jack_port_get_buffer(port_, frames);
    const std::uint32_t count = jack_midi_get_event_count(buffer);
    if (count == 0) return;
    const std::uint32_t now = systemMilliseconds();
    for (std::uint32_t i = 0; i < count; ++i) {
      jack_midi_event_t event;
      if (jack_midi_event_get(&event, buffer, i) != 0) continue;
      session_.beginDelivery(cycleStart + event.time);
      assembler_.feed(event.buffer, event.size, now);
      session_.endDelivery();
    }
  }

 private:
  JackSession& session_;
  MidiInputAssembler& assembler_;
  jack_port_t* port_ = nullptr;
};

JackSession* JackSession::acquire() {
  if (session != nullptr) {
    if (!session->alive()) return nullptr;
    ++session->users_;
    return session;
  }
  // A hold's listing client gives way, so that the session's client has the program's name.
  if (listingHold.client != nullptr) {
    jack_client_close(listingHold.client);
    listingHold.client = nullptr;
  }
  jack_client_t* client = openClient();
  if (client == nullptr) return nullptr;
  auto* opened = new JackSession;
  opened->client_ = client;
  jack_set_process_callback(client, &JackSession::process, opened);
  jack_on_shutdown(client, &JackSession::shutdown, opened);
  if (jack_activate(client) != 0) {
    jack_client_close(client);
    delete opened;
    return nullptr;
  }
  opened->users_ = 1;
  opened->clock_.start(client);
  // Another source's clock (none so far) would leave ours to map stamps as the layer reads them.
  if (!installClockSource(&opened->clock_))
    setClockSourceBase(&opened->clock_, layerTime() - opened->clock_.sinceOrigin());
  session = opened;
  return session;
}

void JackSession::release() {
  if (--users_ > 0) return;
  removeClockSource(&clock_);
  jack_deactivate(client_);
  jack_client_close(client_);
  session = nullptr;
  delete this;
}

jack_client_t* JackSession::listingClient(bool& temporary) {
  temporary = false;
  if (session != nullptr && session->alive()) return session->client_;
  if (listingHold.held) return listingHold.client;
  temporary = true;
  return openClient();
}

int JackSession::process(jack_nframes_t frames, void* self) {
  auto* s = static_cast<JackSession*>(self);
  s->busy_.fetch_add(1);
  const jack_nframes_t cycleStart = jack_last_frame_time(s->client_);
  for (auto& slot : s->inputs_) {
    if (JackInput* input = slot.load()) input->process(frames, cycleStart);
  }
  for (auto& slot : s->outputs_) {
    if (JackOutput* output = slot.load()) output->process(frames, cycleStart);
  }
  s->busy_.fetch_sub(1);
  return 0;
}

void JackSession::shutdown(void* self) {
  auto* s = static_cast<JackSession*>(self);
  // The frame clock stands still without a server: the layer's clock goes on without it.
  removeClockSource(&s->clock_);
  s->alive_.store(false);
  s->busy_.fetch_add(1);
  for (auto& slot : s->outputs_) {
    if (JackOutput* output = slot.load()) output->dropPending();
  }
  s->busy_.fetch_sub(1);
}

class JackSource final : public DeviceSource {
 public:
  // We send to the ports that take MIDI in, and listen to those that give it out.
  void listOutputs(std::vector<DeviceEntry>& list) override { listPorts(list, JackPortIsInput); }
  void listInputs(std::vector<DeviceEntry>& list) override { listPorts(list, JackPortIsOutput); }

  void holdListing() override {
    jack_client_t* ahead = nullptr;
    const bool opened = takeListingAhead(ahead);
    if (session != nullptr && session->alive()) {  // the session's client answers
      if (ahead != nullptr) jack_client_close(ahead);
      return;
    }
    listingHold.client = opened ? ahead : openClient();
    listingHold.held = true;
  }
  void prepareListing() override {
    std::lock_guard<std::mutex> hold(listingAhead.lock);
    if (listingAhead.opener.joinable()) return;
    try {
      listingAhead.answer.store(-1);
      listingAhead.opener = std::thread([] {
        listingAhead.client = openClient();
        listingAhead.answer.store(listingAhead.client != nullptr ? 1 : 0, std::memory_order_release);
        listingAhead.answer.notify_all();
      });
    } catch (const std::system_error&) {
    }
  }
  void dropPreparedListing() override {
    jack_client_t* ahead = nullptr;
    if (takeListingAhead(ahead) && ahead != nullptr) jack_client_close(ahead);
  }
  void releaseListing() override {
    if (listingHold.client != nullptr) jack_client_close(listingHold.client);
    listingHold = {};
  }

  std::unique_ptr<OutputPort> openOutput(const DeviceEntry& entry, const OutputLink& link) override {
    JackSession* s = JackSession::acquire();
    if (s == nullptr) return nullptr;
    auto output = std::make_unique<JackOutput>(*s, link);
    if (!output->open(entry.key)) return nullptr;
    return output;
  }

  std::unique_ptr<InputPort> openInput(const DeviceEntry& entry, MidiInputAssembler& assembler) override {
    JackSession* s = JackSession::acquire();
    if (s == nullptr) return nullptr;
    auto input = std::make_unique<JackInput>(*s, assembler);
    if (!input->open(entry.key)) return nullptr;
    return input;
  }

 private:
  void listPorts(std::vector<DeviceEntry>& list, unsigned long direction) {
    bool temporary;
    jack_client_t* client = JackSession::listingClient(temporary);
    if (client == nullptr) return;
    if (const char** names = jack_get_ports(client, nullptr, JACK_DEFAULT_MIDI_TYPE, direction)) {
      for (const char** name = names; *name != nullptr; ++name) {
        jack_port_t* port = jack_port_by_name(client, *name);
        if (port != nullptr && jack_port_is_mine(client, port)) continue;
        list.push_back({std::string("JACK: ") + *name, this, *name});
      }
      jack_free(names);
    }
    if (temporary) jack_client_close(client);
  }
};

}  // namespace

bool jackAnswersNow() {
  if (session != nullptr && session->alive()) return true;
  if (listingHold.held) return listingHold.client != nullptr;
  return jackRunsNow();
}

bool jackRunsNow() {
  {
    // A listing client being opened ahead asks the same at the same time: its answer.
    std::lock_guard<std::mutex> hold(listingAhead.lock);
    if (listingAhead.opener.joinable()) {
      listingAhead.answer.wait(-1, std::memory_order_acquire);
      return listingAhead.answer.load(std::memory_order_acquire) == 1;
    }
  }
  jack_client_t* client = openClient();
  if (client == nullptr) return false;
  jack_client_close(client);
  return true;
}

DeviceSource& jackDeviceSource() {
  static JackSource source;
  return source;
}
