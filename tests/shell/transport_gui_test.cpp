// The main window's transport panel on the real Qt backend (offscreen), clicked and double
// clicked with the mouse: the engine state after each click and the window's drawing, the
// record button's question, the take-over of played notes at stop, and the window at zoom
// programs 0 and 2 (screenshots in the build folder).
#include <gtest/gtest.h>

#include <QCursor>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "engine/engine_interface.h"
#include "model/engine_state.h"
#include "model/song_records.h"
#include "model/song_settings.h"
#include "model/time_base.h"
#include "processing/track_undo.h"
#include "tests/shell/shell_gui_fixture.h"
#include "model/chain_walk.h"
#include "model/event_slot.h"
#include "resources/virtual_keys.h"
#include "views/layout_units.h"
#include "views/main_field_table.h"
#include "views/mouse_input.h"
#include "views/push_buttons.h"
#include "views/upper_area.h"
#include "views/value_entry_box.h"

namespace {

constexpr std::uint32_t MIDI_INPUT_DATA = 0x3C3;

class TransportGui : public ShellGui {
 protected:
  void SetUp() override {
    ShellGui::SetUp();
    songSettings() = SongSettings();  // a new song's tempo, groove and note values
    preferences() = Preferences();
    fontMetrics = TextMetrics{16, 7, 0};
    // The key and button state the program polls is the test's: the mouse messages the test
    // sends are what the window sees, the button is up once a handler waits for its release.
    afterEngine = [this] { window->setKeyStateOverride([this](std::uint16_t key) { return key == KEY_SHIFT && shiftHeld; }); };
  }
  bool shiftHeld = false;

  QPoint centre(int id) const {
    const Rect r = mainFieldRect(id);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  void mouse(QEvent::Type type, QPoint p, Qt::MouseButton button) {
    QWidget* client = window->clientWidget();
    QCursor::setPos(client->mapToGlobal(p));
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, QPointF(p), QPointF(client->mapToGlobal(p)), button, held, Qt::NoModifier);
    QApplication::sendEvent(client, &e);
  }
  // A press held until the poll has acted on it, then released (buttons and one-shot fields).
  void click(int id, Qt::MouseButton button = Qt::LeftButton) { clickAt([this, id] { return centre(id); }, button); }
  void clickAt(std::function<QPoint()> where, Qt::MouseButton button = Qt::LeftButton) {
    auto point = std::make_shared<QPoint>();
    step([this, where, point, button] {
      // A hand's clicks lie further apart than the repeat delay.
      now += REPEAT_DELAY_MS + 10;
      *point = where();
      mouse(QEvent::MouseButtonPress, *point, button);
      return true;
    });
    step([this, point, button] {
      if (leftPressed != 0 || rightPressed != 0) return false;
      mouse(QEvent::MouseButtonRelease, *point, button);
      return true;
    });
  }
  // A click on a field that waits for a possible double click: pressed and released, then the
  // clock moves past the 250 ms the poll waits.
  void valueClickAt(std::function<QPoint()> where, Qt::MouseButton button = Qt::LeftButton) {
    step([this, where, button] {
      const QPoint p = where();
      mouse(QEvent::MouseButtonPress, p, button);
      mouse(QEvent::MouseButtonRelease, p, button);
      now += DOUBLE_CLICK_DELAY_MS + 10;
      return true;
    });
    step([] { return leftPressed == 0 && rightPressed == 0; });
  }
  // A double click on a field; `typed` goes into the DoubleClickBox, which Enter closes.
  void doubleClick(int id, const char* typed) {
    step([this, id] {
      QTimer::singleShot(0, window, [this, id] {
        const QPoint p = centre(id);
        mouse(QEvent::MouseButtonPress, p, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, p, Qt::LeftButton);
        mouse(QEvent::MouseButtonDblClick, p, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, p, Qt::LeftButton);
      });
      return true;
    });
    step([typed] {
      QWidget* modal = QApplication::activeModalWidget();
      auto* edit = modal != nullptr ? modal->findChild<QLineEdit*>(QStringLiteral("DoubleClickBox")) : nullptr;
      if (edit == nullptr) return false;
      EXPECT_TRUE(edit->hasSelectedText() || edit->text().isEmpty()) << "the box opens with its text selected";
      edit->setText(QString::fromLatin1(typed));
      QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QApplication::sendEvent(edit, &escape);
      EXPECT_EQ(QApplication::activeModalWidget(), modal) << "Escape does not close the box";
      QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
      QApplication::sendEvent(edit, &enter);
      return true;
    });
    step([] { return QApplication::activeModalWidget() == nullptr && entryBoxOpen == 0; });
  }
  void check(std::function<void()> c) {
    step([c] {
      c();
      return true;
    });
  }
  void waitFor(std::function<bool()> condition) { step(std::move(condition)); }
  void finish() {
    check([this] { windowing.expectBox(CLOSE_QUESTION, BoxIcon::Question, BoxButtons::YesNoCancel, BoxAnswer::No); });
    closeWindow();
  }
  // The screenshot of the window as it is now, saved in the build folder.
  void screenshot(const char* name) {
    check([this, name] {
      const QImage shot = window->screenshot();
      EXPECT_FALSE(shot.isNull());
      EXPECT_TRUE(shot.save(QString::fromUtf8(VLM_SCREENSHOT_DIR "/") + name));
    });
  }
  // The backing image's pixels of a field, to see that it was redrawn.
  QImage fieldPixels(int id) {
    const Rect r = mainFieldRect(id);
    return window->screenshot().copy(window->clientWidget()->mapTo(window, QPoint(r.left, r.top)).x(),
                                     window->clientWidget()->mapTo(window, QPoint(r.left, r.top)).y(),
                                     r.right - r.left, r.bottom - r.top);
  }
};

std::string rectText(const Rect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

EngineState& st() { return engineState(); }

// The keys of the note-ons of a track, in the order of the chain.
std::vector<int> notesOf(int pattern, int track) {
  std::vector<int> notes;
  const TrackRecord& t = trackRecord(pattern, track);
  if (t.hasData == 0) return notes;
  for (FarPtr e = t.firstEvent; !isChainEnd(e); e = nextEvent(e))
    if ((getKind(e) & 0xF0) == 0x90 && getData2(e) != 0) notes.push_back(getData1(e));
  return notes;
}

// A note played on the keyboard, as the input device hands it to the engine.
void playNote(int key) {
  MIDIINFUNC(0, MIDI_INPUT_DATA, 0, 0x00640090u | static_cast<std::uint32_t>(key) << 8, 0);
  MIDIINFUNC(0, MIDI_INPUT_DATA, 0, 0x00400080u | static_cast<std::uint32_t>(key) << 8, 0);
}
Tick tickPos() { return sharedLoad(&st().tickPos); }
bool stopped() { return sharedLoad(&st().stopped) != 0; }

TEST_F(TransportGui, PlayStopAndPauseFromStopAndWhilePlaying) {
  passAboutBox();
  auto before = std::make_shared<QImage>();
  check([&, before] {
    EXPECT_TRUE(stopped());
    EXPECT_EQ(tickPos(), 3072);
    EXPECT_EQ(mainField(FIELD_STOP).state, 1);
    *before = fieldPixels(FIELD_SONG_POSITION);
  });
  click(FIELD_PLAY);
  check([] {
    EXPECT_FALSE(stopped());
    EXPECT_EQ(mainField(FIELD_PLAY).state, 1);
    EXPECT_EQ(mainField(FIELD_STOP).state, 0);
    EXPECT_EQ(mainField(FIELD_PAUSE).state, 0);
  });
  waitFor([this] {
    now += 50;  // the running counters are redrawn at most every 40 ms of the window's clock
    return tickPos() > 3072 + 192;
  });
  check([&, before] { EXPECT_NE(fieldPixels(FIELD_SONG_POSITION), *before) << "the counter is redrawn as it runs"; });
  screenshot("transport_playing.png");
  click(FIELD_PAUSE);
  auto paused = std::make_shared<Tick>(0);
  check([paused] {
    EXPECT_TRUE(stopped());
    EXPECT_EQ(mainField(FIELD_PAUSE).state, 1);
    EXPECT_EQ(mainField(FIELD_PLAY).state, 0);
    *paused = tickPos();
    EXPECT_GT(*paused, 3072);
  });
  click(FIELD_PAUSE);  // continues from where it paused
  check([paused] {
    EXPECT_FALSE(stopped());
    EXPECT_GE(tickPos(), *paused);
    EXPECT_EQ(mainField(FIELD_PLAY).state, 1);
  });
  waitFor([paused] { return tickPos() > *paused + 192; });
  click(FIELD_PLAY);  // while playing: again from the start
  check([paused] {
    EXPECT_FALSE(stopped());
    EXPECT_LT(tickPos(), *paused + 192);
  });
  waitFor([] { return tickPos() > 3072 + 48; });
  click(FIELD_STOP);
  check([] {
    EXPECT_TRUE(stopped());
    EXPECT_EQ(mainField(FIELD_STOP).state, 1);
    EXPECT_EQ(mainField(FIELD_PLAY).state, 0);
    EXPECT_EQ(mainField(FIELD_PAUSE).state, 1);
    EXPECT_GT(tickPos(), 3072);
  });
  click(FIELD_STOP);  // stop while stopped: back to the start
  check([] { EXPECT_EQ(tickPos(), 3072); });
  // The engine stops by itself at the largest position: the buttons follow.
  click(FIELD_PLAY);
  check([this] { windowing.expectBox("You have reached max bar length!", BoxIcon::Exclamation, BoxButtons::Ok, BoxAnswer::Ok); });
  doubleClick(FIELD_SONG_POSITION, "9999");
  waitFor([this] { return windowing.allConsumed() && stopped(); });
  check([] {
    EXPECT_EQ(mainField(FIELD_STOP).state, 1);
    EXPECT_EQ(mainField(FIELD_PLAY).state, 0);
  });
  finish();
  EXPECT_EQ(run(), 0);
}

TEST_F(TransportGui, RecordAsksInTheMixerAndTheTakeOverKeepsThePlayedNotes) {
  passAboutBox();
  const char* const QUESTION = "Record will delete old track! Use overdub instead?";
  // 300 beats per minute: the bar of count-in before each recording lasts 0.8 seconds.
  check([] {
    songSettings().songTempo = 30000;
    setSongTempo(30000);
  });
  // The main view, left button: a recording replaces the current track, without a question.
  check([] { st().currentTrack = 2; });
  click(FIELD_RECORD);
  check([] {
    EXPECT_EQ(sharedLoad(&st().recording), 1);
    EXPECT_EQ(mainField(FIELD_RECORD).state, 1);
    EXPECT_EQ(mainField(FIELD_DROP).state, 1);
  });
  waitFor([] { return sharedLoad(&st().recordingActive) != 0 && tickPos() >= 3072; });  // after the count-in
  check([] { playNote(60); });
  click(FIELD_STOP);
  check([] {
    EXPECT_TRUE(stopped());
    EXPECT_EQ(sharedLoad(&st().recording), 0);
    EXPECT_EQ(mainField(FIELD_RECORD).state, 0);
    EXPECT_EQ(notesOf(st().currentPattern, 2), std::vector<int>{60}) << "the take-over at stop keeps the note";
    showMixerFields();  // the mixer's frame: its own fields come with the mixer
  });
  // In the mixer a track with data asks. Cancel: nothing starts.
  check([this, QUESTION] { windowing.expectBox(QUESTION, BoxIcon::Question, BoxButtons::YesNoCancel, BoxAnswer::Cancel); });
  click(FIELD_RECORD);
  check([this] {
    EXPECT_TRUE(windowing.allConsumed());
    EXPECT_EQ(sharedLoad(&st().recording), 0);
    EXPECT_EQ(mainField(FIELD_RECORD).state, 0);
    EXPECT_TRUE(stopped());
  });
  // Yes: overdub; the note played now is merged with the old one.
  check([this, QUESTION] { windowing.expectBox(QUESTION, BoxIcon::Question, BoxButtons::YesNoCancel, BoxAnswer::Yes); });
  click(FIELD_RECORD);
  check([] { EXPECT_EQ(sharedLoad(&st().recording), 1); });
  waitFor([] { return sharedLoad(&st().recordingActive) != 0 && tickPos() >= 3072 + 96; });
  check([] { playNote(62); });
  click(FIELD_STOP);
  check([] {
    std::vector<int> notes = notesOf(st().currentPattern, 2);
    std::sort(notes.begin(), notes.end());
    EXPECT_EQ(notes, (std::vector<int>{60, 62})) << "overdub keeps the old note";
  });
  // No: replace; the old contents go into the undo copy.
  check([this, QUESTION] { windowing.expectBox(QUESTION, BoxIcon::Question, BoxButtons::YesNoCancel, BoxAnswer::No); });
  click(FIELD_RECORD);
  check([] {
    EXPECT_EQ(sharedLoad(&st().recording), 1);
    EXPECT_EQ(trackUndo().undoValid, 1);
  });
  waitFor([] { return sharedLoad(&st().recordingActive) != 0 && tickPos() >= 3072 + 96; });
  check([] { playNote(64); });
  click(FIELD_STOP);
  check([] {
    EXPECT_EQ(notesOf(st().currentPattern, 2), std::vector<int>{64}) << "replace leaves only the new recording";
    st().currentTrack = 5;
  });
  // An empty track records without the question, in the mixer too.
  click(FIELD_RECORD);
  check([] { EXPECT_EQ(sharedLoad(&st().recording), 1); });
  click(FIELD_STOP);
  // The main view, right button: overdub; drop out takes it over while the transport runs on.
  check([] {
    showMainFields();
    st().currentTrack = 2;
  });
  click(FIELD_RECORD, Qt::RightButton);
  check([] { EXPECT_EQ(sharedLoad(&st().recording), 1); });
  waitFor([] { return sharedLoad(&st().recordingActive) != 0 && tickPos() >= 3072 + 96; });
  check([] { playNote(67); });
  click(FIELD_DROP);
  check([] {
    EXPECT_EQ(sharedLoad(&st().recording), 0);
    EXPECT_FALSE(stopped()) << "drop out leaves the transport running";
    EXPECT_EQ(mainField(FIELD_DROP).state, 0);
    std::vector<int> notes = notesOf(st().currentPattern, 2);
    std::sort(notes.begin(), notes.end());
    EXPECT_EQ(notes, (std::vector<int>{64, 67}));
  });
  click(FIELD_STOP);
  finish();
  EXPECT_EQ(run(), 0);
}

TEST_F(TransportGui, CountersTempoSignatureAndModesWithTheMouse) {
  passAboutBox();
  click(FIELD_FORWARD);
  click(FIELD_FORWARD);
  check([] { EXPECT_EQ(tickPos(), 3072 + 2 * 768) << "two bars of 4/4"; });
  doubleClick(FIELD_NUMERATOR, "3/4");
  check([] {
    const Signature s = signatureOf(signatureAt(tickPos()));
    EXPECT_EQ(s.numerator, 3);
    EXPECT_EQ(s.denominator, 4);
    sharedStore(&st().tickPos, Tick{3072});
  });
  click(FIELD_REWIND);
  check([] { EXPECT_EQ(tickPos(), 2496) << "one bar of 3/4 into the lead-in"; });
  click(FIELD_FORWARD);
  click(FIELD_FORWARD);
  check([] { EXPECT_EQ(tickPos(), 3072 + 576); });
  // The tick digits of the counter: one tick.
  valueClickAt([] {
    const Rect r = mainFieldRect(FIELD_SONG_POSITION);
    return QPoint(r.right - unitW, (r.top + r.bottom) / 2);
  });
  check([] { EXPECT_EQ(tickPos(), 3072 + 576 + 1); });
  doubleClick(FIELD_LEFT_LOCATOR, "2.1");
  doubleClick(FIELD_RIGHT_LOCATOR, "0.0.0.0");
  check([] {
    EXPECT_EQ(sharedLoad(&st().leftLocator), 3072 + 576);
    EXPECT_EQ(sharedLoad(&st().rightLocator), 3072);
  });
  doubleClick(FIELD_TEMPO, "123.45");
  check([] { EXPECT_EQ(songSettings().songTempo, 12345); });
  doubleClick(FIELD_TEMPO, "400");
  check([] { EXPECT_EQ(songSettings().songTempo, 32500) << "limited to 325.00"; });
  doubleClick(FIELD_TEMPO, "abc");
  check([] { EXPECT_EQ(songSettings().songTempo, 32500) << "no value: unchanged"; });
  valueClickAt([] {
    const Rect r = mainFieldRect(FIELD_TEMPO);
    return QPoint(r.right - unitW / 2 - 2, (r.top + r.bottom) / 2);
  }, Qt::RightButton);
  check([] { EXPECT_EQ(songSettings().songTempo, 32499) << "the second decimal, right button"; });
  doubleClick(FIELD_NUMERATOR, "7/8");
  check([] {
    const Signature s = signatureOf(signatureAt(tickPos()));
    EXPECT_EQ(s.numerator, 7);
    EXPECT_EQ(s.denominator, 8);
    EXPECT_STREQ(positionHeader(), "\tBar\t 8\t16\tTck");
  });
  // The push buttons: Cycle, Punch (which turns Cycle off), Solo.
  check([this] { window->pushButton(CMD_CYCLE)->click(); });
  check([this] {
    EXPECT_EQ(sharedLoad(&st().cycle), 1);
    EXPECT_TRUE(window->pushButton(CMD_CYCLE)->property("pushed").toBool());
    window->pushButton(CMD_PUNCH)->click();
  });
  check([this] {
    EXPECT_EQ(st().punch, 1);
    EXPECT_EQ(sharedLoad(&st().cycle), 0);
    EXPECT_FALSE(window->pushButton(CMD_CYCLE)->property("pushed").toBool());
    EXPECT_TRUE(window->pushButton(CMD_PUNCH)->property("pushed").toBool());
    for (int command : {CMD_GRID, CMD_EVENT, CMD_MIXER})
      EXPECT_EQ(window->pushButton(command)->isEnabled(), pushButtonCommandBuilt(command))
          << "a view's button is enabled once its view is built in: " << command;
    st().currentTrack = 5;
    window->pushButton(CMD_SOLO)->click();
  });
  check([this] {
    EXPECT_TRUE(window->pushButton(CMD_SOLO)->property("pushed").toBool());
    EXPECT_EQ(st().playEnableMain[5], 1);
    EXPECT_EQ(st().playEnableMain[4], 0);
  });
  screenshot("transport_modes.png");
  finish();
  EXPECT_EQ(run(), 0);
}

TEST_F(TransportGui, TheWindowAtZoomProgramsZeroAndTwo) {
  passAboutBox();
  check([this] { window->menus().item(ZOOM_COMMAND_FIRST)->trigger(); });
  check([this] {
    EXPECT_EQ(zoomProgram, 0);
    EXPECT_EQ(unitW, 8);
    EXPECT_EQ(unitH, 16);
    EXPECT_EQ(rectText(mainFieldRect(FIELD_TRANSPORT)), "23,323,601,433");
    const QPushButton* undo = window->pushButton(CMD_UNDO);
    ASSERT_NE(undo, nullptr);
    EXPECT_EQ(undo->geometry(), QRect(64, 338, 73, 21));
    EXPECT_EQ(window->pushButton(CMD_TEMPO_TRACK)->geometry(), QRect(528, 404, 65, 21));
  });
  screenshot("velmora_zoom0.png");
  check([this] { window->menus().item(ZOOM_COMMAND_FIRST + 2)->trigger(); });
  check([this] {
    EXPECT_EQ(zoomProgram, 2);
    EXPECT_EQ(unitW, 13);
    EXPECT_EQ(unitH, 26);
    EXPECT_EQ(rectText(mainFieldRect(FIELD_TRANSPORT)), "38,525,976,703");
    EXPECT_EQ(window->pushButton(CMD_UNDO)->geometry(), QRect(104, 550, 118, 33));
  });
  screenshot("velmora_zoom2.png");
  finish();
  EXPECT_EQ(run(), 0);
}

// The old track of the cycle tests: notes at 100, 800 and 1400 ticks into the cycle, in a MIDI
// file of 192 per quarter.
void writeOldTrack(const std::string& path) {
  const unsigned char old[] = {
      'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 192,  // format 0, one track
      'M', 'T', 'r', 'k', 0, 0, 0, 30,                     //
      0x64, 0x90, 60, 100,                                 // 100: note 60
      0x32, 0x80, 60, 64,                                  // 150
      0x85, 0x0A, 0x90, 62, 100,                           // 800: note 62 (delta 650)
      0x32, 0x80, 62, 64,                                  // 850
      0x84, 0x26, 0x90, 64, 100,                           // 1400: note 64 (delta 550)
      0x32, 0x80, 64, 64,                                  // 1450
      0x00, 0xFF, 0x2F, 0x00,                              // end of track
  };
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(old, 1, sizeof old, f);
  std::fclose(f);
}

// A drop-in during cycle playback whose drop-out comes after the cycle jumped back: what was
// played on both sides of the jump is kept, and a replacing drop-in (Shift) clears the two
// stretches it ran over in the old track: from the drop-in to the right locator, and from the
// left locator to the drop-out.
TEST_F(TransportGui, ADropInAcrossACycleJumpKeepsWhatWasPlayed) {
  // The old track: notes at 100 (before the drop-out), 800 (between drop-out and drop-in) and
  // 1400 (after the drop-in) ticks into the cycle.
  writeOldTrack(dir + "/old.mid");
  passAboutBox();
  check([this] {
    ASSERT_EQ(notesOf(st().currentPattern, 0), (std::vector<int>{60, 62, 64}));
    st().currentTrack = 0;
    // 300 beats per minute: the two-bar cycle lasts 1.6 seconds.
    songSettings().songTempo = 30000;
    setSongTempo(30000);
    sharedStore(&st().leftLocator, Tick{3072});
    sharedStore(&st().rightLocator, Tick{3072 + 1536});
    window->pushButton(CMD_CYCLE)->click();
  });
  click(FIELD_PLAY);
  waitFor([] { return tickPos() > 3072 + 1100 && tickPos() < 3072 + 1300; });
  check([this] { shiftHeld = true; });
  click(FIELD_DROP);
  check([this] {
    shiftHeld = false;
    EXPECT_EQ(st().dropIn, DROP_IN_STARTED);
    EXPECT_EQ(mainField(FIELD_DROP).state, 1);
    playNote(70);
  });
  waitFor([] { return tickPos() > 3072 + 300 && tickPos() < 3072 + 700; });  // after the jump back
  check([] {
    EXPECT_GT(st().dropIn, DROP_IN_STARTED) << "the engine counted the jump";
    playNote(72);
  });
  click(FIELD_DROP);
  click(FIELD_STOP);
  check([] {
    std::vector<int> notes = notesOf(st().currentPattern, 0);
    std::sort(notes.begin(), notes.end());
    EXPECT_EQ(notes, (std::vector<int>{62, 70, 72}))
        << "both played notes kept; the old notes of both stretches cleared, the one between kept";
  });
  finish();
  EXPECT_EQ(run(dir + "/old.mid"), 0);
}

// A second start in the same process offers no undo of the first start's track: the copy's
// chain lay in the song memory the start builds anew, and the next copy must not give it back.
TEST_F(TransportGui, ASecondStartHasNoUndoCopyOfTheFirstStartsTrack) {
  writeOldTrack(dir + "/old.mid");
  passAboutBox();
  check([] {
    saveTrackUndo(st().currentPattern, 0);
    EXPECT_EQ(trackUndo().undoValid, 1);
  });
  finish();
  EXPECT_EQ(run(dir + "/old.mid"), 0);

  passAboutBox();
  check([] {
    if (trackUndo().undoValid != 0) {
      ADD_FAILURE() << "the first start's undo copy survived the restart";
      return;
    }
    const long freeBefore = st().freeChunks;
    saveTrackUndo(st().currentPattern, 0);
    EXPECT_EQ(trackUndo().undoValid, 1);
    const long freeAfter = st().freeChunks;
    const long trackChunks = trackRecord(st().currentPattern, 0).chunkCount;
    EXPECT_EQ(freeAfter, freeBefore - trackChunks) << "the new copy takes the track's chunks and gives none back";
  });
  finish();
  EXPECT_EQ(run(dir + "/old.mid"), 0);
}

}  // namespace
