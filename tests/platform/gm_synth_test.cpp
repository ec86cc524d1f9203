// The built-in synthesizer: rendering on the caller's clock, the device and its absence.
#include "platform/multimedia/gm_synth.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include "platform/multimedia/multimedia.h"

namespace {

// The samples are interleaved stereo, so frame n starts at index 2 * n. The range excludes toFrame
// and stops at the end of the buffer; an empty range gives 0. Widening to int first matters for
// -32768, which has no positive 16-bit counterpart.
int peak(const std::vector<std::int16_t>& samples, std::size_t fromFrame, std::size_t toFrame) {
  int loudest = 0;
  for (std::size_t i = 2 * fromFrame; i < 2 * toFrame && i < samples.size(); ++i) {
    loudest = std::max(loudest, std::abs(static_cast<int>(samples[i])));
  }
  return loudest;
}

class GmSynthTest : public ::testing::Test {
 protected:
  // The SoundFont path and the driver list are settings outside the fixture, so they are put back
  // both before and after a test.
  void SetUp() override {
    ASSERT_TRUE(setMultimediaBackend(MultimediaBackend::system));
    setGmSoundFontPath(DEFAULT_GM_SOUNDFONT);
    setGmSynthAudioDrivers({});
  }
  void TearDown() override {
    setGmSoundFontPath(DEFAULT_GM_SOUNDFONT);
    setGmSynthAudioDrivers({});
  }
};

// A short message is packed with its status in the lowest byte: 0x643C90 is note-on 0x90, note
// 0x3C = 60, velocity 0x64 = 100, and 0x003C80 is the matching note-off.
TEST_F(GmSynthTest, RendersTheNoteWhereItIsAndSilenceBeforeIt) {
  GmSynth synth(48000);
  ASSERT_TRUE(synth.loaded()) << "the GM SoundFont is installed with the project's packages";
  // Piano C4 from frame 4800 (0.1 s) to frame 28800 (0.6 s), one second rendered in all.
  const SynthEvent events[] = {{4800, 0x643C90, nullptr, 0}, {28800, 0x003C80, nullptr, 0}};
  // Filled with 7 so that the silent part proves the renderer wrote zeroes there.
  std::vector<std::int16_t> audio(2 * 48000, 7);
  renderGmSynth(synth, events, 2, audio.data(), 48000);

  EXPECT_EQ(peak(audio, 0, 4800), 0) << "silence before the note";
  EXPECT_GT(peak(audio, 4800, 9600), 1000) << "the note's attack";
  EXPECT_GT(peak(audio, 24000, 28800), 100) << "still sounding";

  // The same calls on a fresh synthesizer give the same samples, in whatever pieces rendered.
  GmSynth again(48000);
  std::vector<std::int16_t> pieces(2 * 48000);
  const SynthEvent first[] = {{4800, 0x643C90, nullptr, 0}};
  // An event's frame counts from the start of its own render call: 28800 overall is 18800 in the
  // second piece.
  const SynthEvent second[] = {{28800 - 10000, 0x003C80, nullptr, 0}};
  renderGmSynth(again, first, 1, pieces.data(), 10000);
  // 10000 frames are 20000 samples, hence the doubled offset into the buffer.
  renderGmSynth(again, second, 1, pieces.data() + 2 * 10000, 48000 - 10000);
  EXPECT_EQ(pieces, audio);
}

TEST_F(GmSynthTest, SystemExclusiveReachesTheSynthesizerWhenItsLastPieceArrives) {
  // Octave tuning (non-real-time 08 08) for channel 1: every note 63 cents sharp. In two pieces.
  std::vector<std::uint8_t> tuning = {0xF0, 0x7E, 0x7F, 0x08, 0x08, 0x00, 0x00, 0x01};
  // Twelve bytes, one for each semitone of the octave. With the closing F7 the message has 21
  // bytes, split into 10 and 11 below.
  tuning.insert(tuning.end(), 12, 0x7F);
  tuning.push_back(0xF7);
  const SynthEvent note{0, 0x643C90, nullptr, 0};
  // Pieces are given by pointer and length into the vector, so it has to stay unchanged while the
  // events are in use.
  const SynthEvent head{0, 0, tuning.data(), 10};
  const SynthEvent tail{0, 0, tuning.data() + 10, static_cast<std::uint32_t>(tuning.size() - 10)};

  // A new synthesizer for each call keeps the tuning of one render out of the next.
  auto render = [](const std::vector<SynthEvent>& events) {
    GmSynth synth(48000);
    EXPECT_TRUE(synth.loaded());
    std::vector<std::int16_t> audio(2 * 9600);
    renderGmSynth(synth, events.data(), events.size(), audio.data(), 9600);
    return audio;
  };
  const std::vector<std::int16_t> plain = render({note});
  EXPECT_NE(render({head, tail, note}), plain) << "the whole message retunes the note";
  EXPECT_EQ(render({head, note}), plain) << "an unfinished message changes nothing";
}

TEST_F(GmSynthTest, ASynthesizerMadeToLoadLaterIsSilentUntilItHasLoadedTheSoundFontOfItsMaking) {
  const SynthEvent note{0, 0x643C90, nullptr, 0};
  std::vector<std::int16_t> audio(2 * 4800);
  // The path is taken at construction, so the change on the next line must not affect this
  // synthesizer.
  GmSynth later(48000, GmSynth::SoundFontLoad::later);
  setGmSoundFontPath("/nonexistent/FluidR3_GM.sf2");  // the path of the synthesizer's making counts
  // Loadable is asked before anything is loaded, and asking must not load: the render that follows
  // is still silent.
  ASSERT_TRUE(later.soundFontLoadable());
  renderGmSynth(later, &note, 1, audio.data(), 4800);
  EXPECT_EQ(peak(audio, 0, 4800), 0) << "nothing to play with yet";
  ASSERT_TRUE(later.loadSoundFont());
  renderGmSynth(later, &note, 1, audio.data(), 4800);
  EXPECT_GT(peak(audio, 0, 4800), 1000) << "the note played once the SoundFont is there";

  // A file that is no SoundFont is refused; the synthesizer stays, silent.
  const std::string notSoundFont = "/tmp/vlm_not_a_soundfont_" + std::to_string(getpid()) + ".sf2";
  // The temporary stream closes at the end of the statement, so the file is complete before a
  // synthesizer looks at it.
  std::ofstream(notSoundFont) << "RIFF, but not a SoundFont";
  setGmSoundFontPath(notSoundFont);
  GmSynth refused(48000, GmSynth::SoundFontLoad::later);
  EXPECT_FALSE(refused.soundFontLoadable());
  EXPECT_FALSE(refused.loadSoundFont());
  std::remove(notSoundFont.c_str());
  renderGmSynth(refused, &note, 1, audio.data(), 4800);
  EXPECT_EQ(peak(audio, 0, 4800), 0);
}

// The device list follows the SoundFont path at the time of asking, so the same process sees the
// device come and go. The device has to appear once among the outputs and not among the inputs.
TEST_F(GmSynthTest, TheDeviceIsListedExactlyWhenTheSoundFontIsThere) {
  struct Case {
    std::string soundFont;
    bool listed;
  };
  const Case cases[] = {{DEFAULT_GM_SOUNDFONT, true}, {"/nonexistent/FluidR3_GM.sf2", false}};
  for (const Case& c : cases) {
    setGmSoundFontPath(c.soundFont);
    int found = 0;
    const int count = midiOutputCount();
    for (int k = 0; k < count; ++k) {
      char name[64];
      ASSERT_EQ(midiOutputName(k, name, sizeof name), MM_OK);
      if (std::string(name) == "Built-in GM Synth") ++found;
    }
    EXPECT_EQ(found, c.listed ? 1 : 0) << c.soundFont;
    for (int k = 0; k < midiInputCount(); ++k) {
      char name[64];
      ASSERT_EQ(midiInputName(k, name, sizeof name), MM_OK);
      EXPECT_NE(std::string(name), "Built-in GM Synth") << "the synthesizer is no input";
    }
    // A listed device must also be one whose SoundFont really loads.
    EXPECT_EQ(GmSynth(48000).loaded(), c.listed);
  }
}

// Finds the device's current number by name, since it depends on what else the machine has. -2
// means not listed and fails the callers' check for at least 0.
int synthDevice() {
  const int count = midiOutputCount();
  for (int k = 0; k < count; ++k) {
    char name[64];
    if (midiOutputName(k, name, sizeof name) == MM_OK && std::string(name) == GM_SYNTH_DEVICE_NAME) return k;
  }
  return -2;
}

// These tests follow the written file and the return codes, so the completion callback has nothing
// to do.
void ignoreDone(std::uint32_t, std::uint32_t, std::uintptr_t, std::uintptr_t, std::uintptr_t) {}

TEST_F(GmSynthTest, OpeningFailsCleanlyWhenNoAudioDriverStarts) {
  setGmSynthAudioDrivers({"no-such-driver"});
  const int device = synthDevice();
  // Still listed although no driver can start: the list depends on the SoundFont, and the audio is
  // tried only on opening.
  ASSERT_GE(device, 0);
  // Starts at 5 so that the 0 expected below shows the failed open cleared the handle.
  MidiHandle h = 5;
  EXPECT_EQ(openMidiOutput(&h, device, ignoreDone, 0), MM_OPEN_FAILED);
  EXPECT_EQ(h, 0);
}

// In the first case the prepared synthesizer belongs to a useless file, and the open must make its
// own for the good one. In the second a good one is ready, but the path now names the useless
// file, so the open has to fail.
TEST_F(GmSynthTest, ASynthesizerMadeAheadOpensTheDeviceOnlyForTheSoundFontItWasMadeFor) {
  const std::string file = "/tmp/vlm_gm_ahead_" + std::to_string(getpid()) + ".wav";
  const std::string notSoundFont = "/tmp/vlm_gm_ahead_" + std::to_string(getpid()) + ".sf2";
  std::ofstream(notSoundFont) << "RIFF, but not a SoundFont";
  setGmSynthAudioDrivers({"file"}, file);
  struct Case {
    std::string madeFor, openedWith;
    int result;
  };
  const Case cases[] = {{notSoundFont, DEFAULT_GM_SOUNDFONT, MM_OK}, {DEFAULT_GM_SOUNDFONT, notSoundFont, MM_OPEN_FAILED}};
  for (const Case& c : cases) {
    setGmSoundFontPath(c.madeFor);
    prepareSynthDevice();
    // Changed between preparing and opening, which is what makes the prepared synthesizer the
    // wrong one.
    setGmSoundFontPath(c.openedWith);
    const int device = synthDevice();
    ASSERT_GE(device, 0);
    MidiHandle h = 0;
    EXPECT_EQ(openMidiOutput(&h, device, ignoreDone, 0), c.result) << "made for " << c.madeFor;
    if (h != 0) EXPECT_EQ(closeMidiOutput(h), MM_OK);
    // Leaves no prepared synthesizer for the next case to pick up.
    dropPreparedSynth();
  }
  std::remove(notSoundFont.c_str());
  std::remove(file.c_str());
}

// FluidSynth's file driver writes what the synthesizer's audio plays, in real time, to a WAV file.
long bytesWritten(const std::string& file) {
  // Opened at its end, so the position is the file's size; a file not there yet counts as 0 bytes.
  std::ifstream growing(file, std::ios::binary | std::ios::ate);
  return growing ? static_cast<long>(growing.tellg()) : 0;
}

// Waits at least 10000 * 2 ms = 20 s before giving up, then looks once more, so slow audio makes
// the test slower and only stalled audio makes it fail.
bool waitForBytes(const std::string& file, long bytes) {
  for (int i = 0; i < 10000 && bytesWritten(file) < bytes; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  return bytesWritten(file) >= bytes;
}

TEST_F(GmSynthTest, ASynthesizerMadeAheadComesWithItsAudioRunningSilentUntilTheDeviceTakesIt) {
  const std::string file = "/tmp/vlm_gm_voice_" + std::to_string(getpid()) + ".wav";
  setGmSynthAudioDrivers({"file"}, file);
  const int device = synthDevice();
  ASSERT_GE(device, 0);

  // Not taken: its audio stops with it.
  prepareSynthDevice();
  // A frame is two 16-bit samples, 4 bytes, so this waits for 22050 frames.
  ASSERT_TRUE(waitForBytes(file, 4 * 22050)) << "the audio started with the synthesizer made ahead";
  dropPreparedSynth();
  // Read after the drop has returned; audio still running would make the file grow during the
  // pause.
  const long dropped = bytesWritten(file);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(bytesWritten(file), dropped) << "the audio of a dropped synthesizer still runs";
  // Removed so that the next wait cannot be met by the bytes of the dropped synthesizer.
  std::remove(file.c_str());

  // Taken by the open: the same audio plays on (the file driver begins a new file when started).
  prepareSynthDevice();
  ASSERT_TRUE(waitForBytes(file, 4 * 22050));
  MidiHandle h = 0;
  ASSERT_EQ(openMidiOutput(&h, device, ignoreDone, 0), MM_OK);
  // Also marks the boundary between silence and sound for the peaks below.
  const long opened = bytesWritten(file);
  EXPECT_GE(opened, 4 * 22050) << "the open started the audio again";
  ASSERT_EQ(sendShortMessage(h, 0x7F3C90), MM_OK);
  awaitOutputsReady();
  ASSERT_TRUE(waitForBytes(file, bytesWritten(file) + 4 * 22050));
  // Closed before the file is read, so the driver is done writing to it.
  ASSERT_EQ(closeMidiOutput(h), MM_OK);

  std::ifstream wav(file, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(wav)), std::istreambuf_iterator<char>());
  std::remove(file.c_str());
  // Guards the arithmetic below: the file must reach beyond the mark taken at the open.
  ASSERT_GT(static_cast<long>(bytes.size()), opened);
  // The samples start behind a 44-byte WAV header and take 2 bytes each.
  std::vector<std::int16_t> samples((bytes.size() - 44) / 2);
  std::memcpy(samples.data(), bytes.data() + 44, samples.size() * 2);
  // Turns the byte position into a frame number: header off, then 4 bytes to a frame.
  const std::size_t openedFrame = static_cast<std::size_t>(opened - 44) / 4;
  EXPECT_LE(peak(samples, 0, openedFrame), 2) << "silence (FluidSynth dithers) while no device had it";
  EXPECT_GT(peak(samples, openedFrame, samples.size() / 2), 1000) << "the note sent to the device";

  // Made ahead where no audio driver starts: the open fails as it would without it.
  setGmSynthAudioDrivers({"no-such-driver"});
  prepareSynthDevice();
  EXPECT_EQ(openMidiOutput(&h, device, ignoreDone, 0), MM_OPEN_FAILED);
  dropPreparedSynth();
}

TEST_F(GmSynthTest, TheDevicePlaysWhatItIsSent) {
  // FluidSynth's file driver stands in for the desktop's audio: it writes a WAV file in real time.
  const std::string file = "/tmp/vlm_gm_synth_" + std::to_string(getpid()) + ".wav";
  setGmSynthAudioDrivers({"file"}, file);
  const int device = synthDevice();
  ASSERT_GE(device, 0);
  MidiHandle h = 0;
  ASSERT_EQ(openMidiOutput(&h, device, ignoreDone, 0), MM_OK);
  // Sent while the SoundFont loads: held, and played once it has loaded.
  ASSERT_EQ(sendShortMessage(h, 0x7F3C90), MM_OK);
  awaitOutputsReady();
  // Let half a second of audio more be written (bounded wait on the file, not a timing check).
  auto written = [&file]() -> long {
    std::ifstream growing(file, std::ios::binary | std::ios::ate);
    return growing ? static_cast<long>(growing.tellg()) : 0;
  };
  // Measured after loading, because the file may already hold audio from before the note could
  // sound.
  const long ready = written();
  for (int i = 0; i < 10000 && written() < ready + 4 * 22050; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_EQ(closeMidiOutput(h), MM_OK);

  std::ifstream wav(file, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(wav)), std::istreambuf_iterator<char>());
  std::remove(file.c_str());
  // Fails if the wait above ran out instead of reaching its mark, and makes sure there is more
  // than a header to read.
  ASSERT_GT(static_cast<long>(bytes.size()), ready + 4 * 22050);
  std::vector<std::int16_t> samples((bytes.size() - 44) / 2);
  std::memcpy(samples.data(), bytes.data() + 44, samples.size() * 2);
  EXPECT_GT(peak(samples, 0, samples.size()), 1000);
}

}  // namespace
