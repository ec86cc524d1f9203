// vlmtool record end to end: a JACK client of the test plays notes at known frames into a JACK
// server of the test's own (dummy driver); vlmtool records them from that port into a new song
// file, and the saved song holds every note at the tick it was played, within the timer's
// tolerance.
#include <gtest/gtest.h>
#include <jack/jack.h>
#include <jack/midiport.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "tests/platform/jack_server.h"
#include "tests/support/command_output.h"

namespace {

// The engine's clock at 120 beats per minute: 3145/4096 tick every 2 ms.
constexpr double TICKS_PER_MS = 3145.0 / 4096.0 / 2.0;
constexpr unsigned RATE = 48000;
constexpr unsigned PERIOD = 128;
// The timer interval (input is stamped with the position the last timer pass reached), one JACK
// period (input is handed on once a cycle), one tick of resolution and slack.
constexpr double TOLERANCE_MS = 6 + 1000.0 * PERIOD / RATE + 1 / TICKS_PER_MS + 2;
// The first note comes after the bar of count-in and away from the pull-in before bar 1.
constexpr int LEAD_MS = 2200;
constexpr int NOTE_MS = 100;

struct Note {
  int atMs;  // after the lead
  int key;
};
const std::vector<Note> NOTES = {{0, 60}, {250, 62}, {500, 64}, {750, 65}, {1000, 67}, {1375, 69}, {1500, 71}, {1900, 72}};

// A JACK client with one MIDI output that plays the notes once started, from the next cycle on,
// and keeps the frame each note-on left at.
class Sender {
 public:
  explicit Sender(const JackServer& server) {
    for (const Note& n : NOTES) {
      events_.push_back({frames(LEAD_MS + n.atMs), {0x90, static_cast<std::uint8_t>(n.key), 100}});
      events_.push_back({frames(LEAD_MS + n.atMs + NOTE_MS), {0x80, static_cast<std::uint8_t>(n.key), 0}});
    }
    std::stable_sort(events_.begin(), events_.end(), [](const Event& a, const Event& b) { return a.offset < b.offset; });
    client_ = server.openClient("vlmsend");
    if (!client_) return;
    port_ = jack_port_register(client_, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    jack_set_process_callback(client_, process, this);
    if (!port_ || jack_activate(client_) != 0) {
      jack_client_close(client_);
      client_ = nullptr;
    }
  }
  ~Sender() {
    if (client_) jack_client_close(client_);
  }
  bool ready() const { return client_ != nullptr; }
  void start() { started_.store(true); }
  bool finished() const { return next_.load() == static_cast<int>(events_.size()); }
  // Frames of the note-ons that left, in order.
  std::vector<jack_nframes_t> noteOnFrames() const {
    std::vector<jack_nframes_t> out;
    for (int i = 0; i < next_.load(); ++i)
      if (events_[i].bytes[0] == 0x90) out.push_back(sentAt_[i]);
    return out;
  }

 private:
  struct Event {
    jack_nframes_t offset;
    std::uint8_t bytes[3];
  };
  static jack_nframes_t frames(int ms) { return static_cast<jack_nframes_t>(static_cast<long>(ms) * RATE / 1000); }

  static int process(jack_nframes_t nframes, void* arg) {
    auto* self = static_cast<Sender*>(arg);
    void* buffer = jack_port_get_buffer(self->port_, nframes);
    jack_midi_clear_buffer(buffer);
    if (!self->started_.load()) return 0;
    const jack_nframes_t cycle = jack_last_frame_time(self->client_);
    if (!self->begun_) {
      self->begun_ = true;
      self->base_ = cycle + nframes;
    }
    int i = self->next_.load();
    while (i < static_cast<int>(self->events_.size())) {
      const jack_nframes_t at = self->base_ + self->events_[i].offset;
      if (at >= cycle + nframes) break;
      const jack_nframes_t inCycle = at > cycle ? at - cycle : 0;
      jack_midi_event_write(buffer, inCycle, self->events_[i].bytes, 3);
      self->sentAt_[i] = cycle + inCycle;
      self->next_.store(++i);
    }
    return 0;
  }

  jack_client_t* client_ = nullptr;
  jack_port_t* port_ = nullptr;
  std::vector<Event> events_;
  std::vector<jack_nframes_t> sentAt_ = std::vector<jack_nframes_t>(2 * NOTES.size());
  std::atomic<bool> started_{false};
  std::atomic<int> next_{0};
  bool begun_ = false;
  jack_nframes_t base_ = 0;
};

struct Recorded {
  long time;
  int kind;
  int data1;
  int data2;
};
// The channel events of the song's tracks, as `vlmtool dump` prints them.
std::vector<Recorded> recordedEvents(const std::string& dump) {
  std::vector<Recorded> out;
  const std::regex event("\\{\"time\":(\\d+),\"kind\":(\\d+),\"data1\":(\\d+),\"data2\":(\\d+)\\}");
  for (auto it = std::sregex_iterator(dump.begin(), dump.end(), event); it != std::sregex_iterator(); ++it)
    out.push_back({std::stol((*it)[1]), std::stoi((*it)[2]), std::stoi((*it)[3]), std::stoi((*it)[4])});
  return out;
}

TEST(VlmtoolRecord, RecordsEveryNoteFromAJackPortAtTheTickItWasPlayed) {
  JackServer server(RATE, PERIOD);
  ASSERT_TRUE(server.running()) << "jackd with the dummy driver did not start";
  setenv("JACK_DEFAULT_SERVER", server.name().c_str(), 1);
  Sender sender(server);
  ASSERT_TRUE(sender.ready());
  const std::string listing = runAndRead(std::string(VLMTOOL_PATH) + " devices");
  const int input = inputIndex(listing, "JACK: vlmsend:out");
  ASSERT_GT(input, 0) << listing;

  char name[] = "/tmp/vlmrecordXXXXXX.sng";
  const int fd = mkstemps(name, 4);
  ASSERT_GE(fd, 0);
  close(fd);
  unlink(name);  // a new song
  const std::string command =
      std::string(VLMTOOL_PATH) + " record " + name + " --in " + std::to_string(input) + " --seconds 6";
  std::FILE* recording = popen(command.c_str(), "r");
  ASSERT_NE(recording, nullptr);
  char line[256] = {};
  ASSERT_NE(std::fgets(line, sizeof line, recording), nullptr);
  EXPECT_STREQ(line, "Recording into pattern 1 track 1\n");
  sender.start();
  std::string rest;
  while (std::fgets(line, sizeof line, recording)) rest += line;
  EXPECT_EQ(pclose(recording), 0) << rest;
  EXPECT_TRUE(sender.finished());
  EXPECT_EQ(rest, "Recorded " + std::to_string(2 * NOTES.size()) + " events into pattern 1 track 1\n");

  const std::vector<Recorded> events = recordedEvents(runAndRead(std::string(VLMTOOL_PATH) + " dump " + name));
  unlink(name);
  std::vector<Recorded> ons;
  int offs = 0;
  for (const Recorded& e : events) {
    if (e.kind == 0x90 && e.data2 != 0) ons.push_back(e);
    else if (e.kind == 0x80) ++offs;
  }
  ASSERT_EQ(ons.size(), NOTES.size());
  EXPECT_EQ(offs, static_cast<int>(NOTES.size()));
  const std::vector<jack_nframes_t> frames = sender.noteOnFrames();
  ASSERT_EQ(frames.size(), NOTES.size());
  for (std::size_t i = 0; i < NOTES.size(); ++i) {
    EXPECT_EQ(ons[i].data1, NOTES[i].key) << i;
    EXPECT_EQ(ons[i].data2, 100) << i;
    EXPECT_GT(ons[i].time, 3072 + 24) << "played after the count-in, nothing pulled in";
    const double playedMs = (frames[i] - frames[0]) * 1000.0 / RATE;
    const double recordedMs = (ons[i].time - ons[0].time) / TICKS_PER_MS;
    if (TIMING_JUDGED) EXPECT_NEAR(recordedMs, playedMs, TOLERANCE_MS) << "note " << i;
  }
}

// Closing the terminal (SIGHUP) ends a recording as Ctrl+C does: what was played is taken over
// and saved. The input is named by a part of its name.
TEST(VlmtoolRecord, AClosedTerminalSavesTheRecording) {
  JackServer server(RATE, PERIOD);
  ASSERT_TRUE(server.running()) << "jackd with the dummy driver did not start";
  setenv("JACK_DEFAULT_SERVER", server.name().c_str(), 1);
  Sender sender(server);
  ASSERT_TRUE(sender.ready());
  char name[] = "/tmp/vlmhangupXXXXXX.sng";
  const int fd = mkstemps(name, 4);
  ASSERT_GE(fd, 0);
  close(fd);
  unlink(name);
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  const char* const args[] = {VLMTOOL_PATH, "record", name, "--in", "vlmsend", "--seconds", "30", nullptr};
  pid_t record = 0;
  ASSERT_EQ(posix_spawn(&record, VLMTOOL_PATH, &actions, nullptr, const_cast<char* const*>(args), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  std::FILE* said = fdopen(out[0], "r");
  char line[256] = {};
  ASSERT_NE(std::fgets(line, sizeof line, said), nullptr);
  EXPECT_STREQ(line, "Recording into pattern 1 track 1\n");
  sender.start();
  for (int i = 0; i < 1000 && !sender.finished(); ++i) usleep(10000);
  ASSERT_TRUE(sender.finished());
  usleep(100000);
  ASSERT_EQ(kill(record, SIGHUP), 0);
  std::string rest;
  while (std::fgets(line, sizeof line, said)) rest += line;
  std::fclose(said);
  int status = 0;
  ASSERT_EQ(waitpid(record, &status, 0), record);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << rest;
  EXPECT_EQ(rest, "Recorded " + std::to_string(2 * NOTES.size()) + " events into pattern 1 track 1\n");
  const std::vector<Recorded> events = recordedEvents(runAndRead(std::string(VLMTOOL_PATH) + " dump " + name));
  unlink(name);
  EXPECT_EQ(events.size(), 2 * NOTES.size()) << "saved in the song file";
}

}  // namespace
