// The track commands without a dialog, from their menu items on the real window (Qt offscreen):
// each asks first, OK carries it out on the current track and Cancel leaves it.
#include <gtest/gtest.h>

#include <vector>

#include "model/time_base.h"
#include "processing/track_undo.h"
#include "tests/shell/shell_gui_fixture.h"
#include "tests/support/chain_builder.h"

extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

constexpr Tick T = SONG_START;

class TrackCommandsGui : public ShellGui {
 protected:
  static std::vector<ChainEvent> events(int t) { return decodeChain(trackRecord(0, t).firstEvent); }

  void startWith(int t, std::vector<ChainEvent> track) {
    step([t, track] {
      installTrack(0, t, track);
      engineState().currentPattern = 0;
      engineState().currentTrack = static_cast<std::int16_t>(t);
      return true;
    });
  }

  // The menu item's command once this step has returned, with the question it asks answered
  // and, when given, the warning it ends with.
  void command(int id, const char* question, BoxAnswer answer, const char* warning = nullptr) {
    step([this, id, question, answer, warning] {
      QAction* item = window->menus().item(id);
      EXPECT_TRUE(item != nullptr && item->isEnabled()) << "command " << id;
      if (item == nullptr) return true;
      windowing.expectBox(question, BoxIcon::Question, BoxButtons::OkCancel, answer);
      if (warning) windowing.expectBox(warning, BoxIcon::Exclamation, BoxButtons::Ok, BoxAnswer::Ok);
      QTimer::singleShot(0, item, [item] { item->trigger(); });
      return true;
    });
    step([this] { return windowing.allConsumed(); });
  }
};

TEST_F(TrackCommandsGui, EachAsksAndOkChangesTheCurrentTrack) {
  passAboutBox();
  startWith(0, {noteOff(T, 0, 50), noteOn(T + 10, 0, 60, 100), noteOn(T + 20, 0, 64, 100), noteOff(T + 30, 0, 60),
                noteOff(T + 40, 0, 64)});
  command(3102, "Check track?", BoxAnswer::Ok);
  step([] { return events(0).size() == 4; });  // the note-off without a note-on is gone
  command(2110, "Reverse pitches on track?", BoxAnswer::Cancel);
  step([] {
    EXPECT_EQ(events(0)[0], noteOn(T + 10, 0, 60, 100)) << "Cancel reverses nothing";
    return true;
  });
  command(2110, "Reverse pitches on track?", BoxAnswer::Ok);
  step([] {
    EXPECT_EQ(events(0)[0], noteOn(T + 10, 0, 64, 100));
    EXPECT_EQ(trackUndo().undoValid, 1);
    return true;
  });
  command(3103, "Check note overlap?", BoxAnswer::Ok);
  step([] {
    EXPECT_EQ(events(0)[1], noteOff(T + 19, 0, 64)) << "the first note ends a tick before the second starts";
    EXPECT_EQ(events(0)[2], noteOn(T + 20, 0, 60, 100));
    return true;
  });
  step([] {
    trackRecord(0, 0).transpose = 2;
    return true;
  });
  command(3106, "Freeze track parameters?", BoxAnswer::Ok);
  step([] {
    EXPECT_EQ(+trackRecord(0, 0).transpose, 0);
    EXPECT_EQ(events(0)[0], noteOn(T + 10, 0, 66, 100));
    return true;
  });
  startWith(5, {controller(T, 0, 7, 90)});
  command(3109, "Mixdown will merge all tracks in this pattern!", BoxAnswer::Ok);
  step([] {
    EXPECT_EQ(+trackRecord(0, 5).hasData, 0);
    EXPECT_EQ(+engineState().currentTrack, 0) << "the result is selected";
    EXPECT_EQ(events(0).size(), 5u);
    return true;
  });
  // The notes are on channel 1, the controller on channel 6 (track 6's channel, applied by the
  // mixdown): each channel goes to an empty track of its own and the source is left empty.
  command(3111, "Remix by midichannels to new tracks?", BoxAnswer::Ok, "Source track deleted!");
  step([] {
    EXPECT_EQ(+trackRecord(0, 0).hasData, 0);
    EXPECT_EQ(events(1).size(), 4u);
    EXPECT_EQ(+trackRecord(0, 1).channel, 0);
    EXPECT_EQ(events(2), (std::vector<ChainEvent>{controller(T, 5, 7, 90)}));
    EXPECT_EQ(+trackRecord(0, 2).channel, 5);
    engineState().currentTrack = 1;
    return true;
  });
  // The two pitches go to the empty tracks 1 and 4, and nothing is left on the source.
  command(3110, "Remix by note numbers to tracks?", BoxAnswer::Ok, "Source track deleted!");
  step([] {
    EXPECT_EQ(events(0).size(), 2u);
    EXPECT_EQ(events(3).size(), 2u);
    EXPECT_NE(events(0)[0].byte0, events(3)[0].byte0) << "one pitch each";
    EXPECT_EQ(+trackRecord(0, 1).hasData, 0);
    return true;
  });
  step([this] {
    windowing.expectBox(CLOSE_QUESTION, BoxIcon::Question, BoxButtons::YesNoCancel, BoxAnswer::No);
    return true;
  });
  closeWindow();
  EXPECT_EQ(run(), 0);
}

}  // namespace
