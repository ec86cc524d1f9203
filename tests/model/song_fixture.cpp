/*
 * Prepares song memory for the model tests and plays the engine's part on a thread that polls the
 * request fields. SetUp builds the test song and resets the settings before it runs the start-up.
 * The map helpers turn plain lists into event chains, put them into a special track's header and
 * switch the track on. RequestServer works on the same global engine state as the test, so it has
 * to be destroyed before that state is torn down.
 */
#include "tests/model/song_fixture.h"

#include <chrono>

#include "model/engine_state.h"
#include "model/free_chain.h"
#include "model/song_settings.h"
#include "model/song_structure.h"
#include "tests/support/test_song.h"

// The thread may enter run() at once, so thread_ is declared last in the class: the atomics that
// run() uses are initialised by then.
RequestServer::RequestServer() : thread_([this] { run(); }) {}

RequestServer::~RequestServer() {
  running_ = false;
  // Destroying a std::thread that is still joinable would end the program.
  thread_.join();
}

void RequestServer::run() {
  EngineState& s = engineState();
  std::uint8_t* requests[] = {&s.reqAllNotesOff,    &s.reqTrackNotesOff,    &s.reqThruNotesOff,
                              &s.reqAllNotesOffCc,  &s.reqResetControllers, &s.reqVolumeMax,
                              &s.reqSendOne};
  while (running_) {
    sharedStore(&s.timerBusy, std::int16_t{1}, std::memory_order_seq_cst);
    // State and counts are taken before the request is cleared below, so a caller that waits for
    // the clear finds them up to date.
    if (sharedLoad(&s.reqAllNotesOff, std::memory_order_acquire)) {
      if (sharedLoad(&s.stopped) != 1) ++notesOffWhileRunning_;
      if (sharedLoad(&s.recordingActive) != 0) ++notesOffWhileRecording_;
      ++notesOffServed_;
    }
    if (sharedLoad(&s.reqThruNotesOff, std::memory_order_acquire)) ++thruNotesOffServed_;
    for (std::uint8_t* r : requests)
      if (sharedLoad(r, std::memory_order_acquire)) sharedStore(r, std::uint8_t{0}, std::memory_order_release);
    sharedStore(&s.timerBusy, std::int16_t{0}, std::memory_order_release);
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

void SongFixture::SetUp() {
  setUpTestSong();
  songSettings() = SongSettings();
  preferences() = Preferences();
  ASSERT_EQ(startUpSongStructure(), 1);
}

void SongFixture::TearDown() {
  songSettings() = SongSettings();
  preferences() = Preferences();
  tearDownTestSong();
}

void installSpecialTrack(SpecialTrack& header, const std::vector<ChainEvent>& events) {
  releaseSpecialTrack(header);
  const BuiltChain chain = buildChain(events);  // counted out of freeChunks by the builder
  header.firstEvent = chain.first;
  header.cursor = chain.first;
  header.restartCursor = chain.first;
  header.chunkCount = static_cast<std::int16_t>(chain.chunks);
}

void setSignatureMap(const std::vector<SignatureChange>& changes) {
  std::vector<ChainEvent> events;
  for (const SignatureChange& c : changes) events.push_back(signatureEvent(c.time, c.numerator, c.denominator));
  EngineState& s = engineState();
  installSpecialTrack(s.signatureTrack, events);
  s.signatureTrackOn = 1;
  // Copied after the install, since an earlier copy would still hold the pointers of the replaced
  // chain.
  s.signatureInForce = s.signatureTrack;
}

void setTempoMap(const std::vector<TempoChange>& changes) {
  std::vector<ChainEvent> events;
  for (const TempoChange& c : changes) events.push_back(tempoEvent(c.time, c.beatsPerMinute));
  EngineState& s = engineState();
  installSpecialTrack(s.tempoTrack, events);
  s.tempoTrackOn = 1;
}
