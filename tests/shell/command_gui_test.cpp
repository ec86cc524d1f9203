// Every command number and the keyboard commands on the real Qt backend (offscreen): each
// command sent through its menu item or push button, each key pressed in the view it acts in,
// and what changed; a grayed command and its key change nothing at all.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "editors/editor_frame.h"
#include "editors/grid_editor.h"
#include "model/chain_walk.h"
#include "model/engine_state.h"
#include "model/event_slot.h"
#include "model/song_records.h"
#include "model/song_settings.h"
#include "model/song_structure.h"
#include "model/time_base.h"
#include "platform/multimedia/loopback_backend.h"
#include "files/settings_file.h"
#include "platform/windowing/file_dialogs.h"
#include "platform/windowing/window_title.h"
#include "processing/part_locators.h"
#include "processing/quantize.h"
#include "processing/track_undo.h"
#include "resources/accelerators.h"
#include "resources/menus.h"
#include "resources/virtual_keys.h"
#include "shell/commands.h"
#include "tests/shell/shell_gui_fixture.h"
#include "tests/support/chain_builder.h"
#include "views/layout_units.h"
#include "views/main_field_table.h"
#include "views/push_buttons.h"
#include "views/track_list.h"
#include "views/transport_panel.h"
#include "views/upper_area.h"

namespace {

EngineState& st() { return engineState(); }
Tick tickPos() { return sharedLoad(&st().tickPos); }
bool stopped() { return sharedLoad(&st().stopped) != 0; }

// Two bars of quarter notes on channel 1: C, E, G, C from bar 1, slightly late.
std::vector<ChainEvent> quarterNotes() {
  std::vector<ChainEvent> events;
  const int pitches[] = {60, 64, 67, 72, 60, 64, 67, 72};
  for (int i = 0; i < 8; ++i) {
    const std::uint32_t at = 3072 + 192 * i + 10;
    events.push_back(noteOn(at, 0, pitches[i], 100));
    events.push_back(noteOff(at + 96, 0, pitches[i]));
  }
  std::stable_sort(events.begin(), events.end(), [](const ChainEvent& a, const ChainEvent& b) { return a.time < b.time; });
  return events;
}

std::vector<std::uint32_t> noteOnTimes(int pattern, int track) {
  std::vector<std::uint32_t> times;
  const TrackRecord& t = trackRecord(pattern, track);
  if (t.hasData == 0) return times;
  for (FarPtr e = t.firstEvent; !isChainEnd(e); e = nextEvent(e))
    if ((getKind(e) & 0xF0) == 0x90 && getData2(e) != 0) times.push_back(getTime(e));
  return times;
}

// What a command that does nothing must leave as it was: the song, the settings, the view and
// transport state, and every pixel of the window.
struct Snapshot {
  std::vector<std::uint8_t> bytes;
  QImage image;
};

template <class T>
void addBytes(std::vector<std::uint8_t>& out, const T& value) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(&value);
  out.insert(out.end(), p, p + sizeof value);
}

class CommandGui : public ShellGui {
 protected:
  void SetUp() override {
    ShellGui::SetUp();
    songSettings() = SongSettings();
    preferences() = Preferences();
    // An undo copy an earlier test of this program kept lies in a pool that is gone.
    trackUndo().undoValid = 0;
    trackUndo().undoRecord.hasData = 0;
    resetPartLocators();
    fontMetrics = TextMetrics{16, 7, 0};
    afterEngine = [this] {
      window->setKeyStateOverride([this](std::uint16_t key) {
        return (key == KEY_SHIFT && shiftHeld) || (key == KEY_CONTROL && ctrlHeld) || (key == KEY_ALT && altHeld);
      });
    };
  }
  bool shiftHeld = false, ctrlHeld = false, altHeld = false;

  // A key pressed and released in the client area, the modifiers held meanwhile.
  void pressNow(int qtKey, Qt::KeyboardModifiers mods = Qt::NoModifier, bool autoRepeat = false) {
    shiftHeld = mods & Qt::ShiftModifier;
    ctrlHeld = mods & Qt::ControlModifier;
    altHeld = mods & Qt::AltModifier;
    QKeyEvent press(QEvent::KeyPress, qtKey, mods, QString(), autoRepeat);
    QApplication::sendEvent(window->clientWidget(), &press);
    QKeyEvent release(QEvent::KeyRelease, qtKey, mods, QString(), autoRepeat);
    QApplication::sendEvent(window->clientWidget(), &release);
    shiftHeld = ctrlHeld = altHeld = false;
  }
  void key(int qtKey, Qt::KeyboardModifiers mods = Qt::NoModifier, bool autoRepeat = false) {
    check([=, this] { pressNow(qtKey, mods, autoRepeat); });
  }
  // An action that opens a modal dialog runs from the loop, so that its step returns;
  // waitForPosted waits until it has returned.
  void post(std::function<void()> action) {
    check([this, action] {
      postedDone = false;
      QTimer::singleShot(0, window, [this, action] {
        action();
        postedDone = true;
      });
    });
  }
  void waitForPosted() { waitFor([this] { return postedDone; }); }
  bool postedDone = true;
  void keyOpeningDialog(int qtKey) {
    post([=, this] { pressNow(qtKey); });
  }
  // A menu item chosen (nothing when it is grayed), or a push button clicked.
  void sendNow(int command) {
    if (QAction* item = window->menus().item(command)) {
      item->trigger();
    } else if (QPushButton* button = window->pushButton(command)) {
      button->click();
    } else {
      ADD_FAILURE() << "no menu item or button sends " << command;
    }
  }
  void send(int command) {
    check([=, this] { sendNow(command); });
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
    key(Qt::Key_Q, Qt::ControlModifier);  // "&Quit...\tCtrl+Q"
  }
  void screenshot(const char* name) {
    check([this, name] { EXPECT_TRUE(window->screenshot().save(QString::fromUtf8(VLM_SCREENSHOT_DIR "/") + name)); });
  }
  // A modal dialog with a line edit: the text typed, then OK.
  void answerTextDialog(const char* typed) {
    // Typed into once the dialog has been shown for a tick of the driver.
    step([] {
      QWidget* modal = QApplication::activeModalWidget();
      return modal != nullptr && modal->isVisible() && modal->findChild<QLineEdit*>() != nullptr;
    });
    auto waited = std::make_shared<bool>(false);
    step([waited] { return std::exchange(*waited, true); });
    step([typed] {
      QWidget* modal = QApplication::activeModalWidget();
      auto* edit = modal != nullptr ? modal->findChild<QLineEdit*>() : nullptr;
      if (edit == nullptr) return false;
      edit->setText(QString::fromLatin1(typed));
      for (QPushButton* b : modal->findChildren<QPushButton*>())
        if (b->text().remove('&') == "OK") {
          b->click();
          return true;
        }
      ADD_FAILURE() << "the dialog has no OK button";
      return true;
    });
    step([] { return QApplication::activeModalWidget() == nullptr; });
    waitForPosted();
  }

  Snapshot snapshot() {
    Snapshot s;
    for (int p = 0; p < PATTERN_COUNT; ++p) addBytes(s.bytes, patternRecord(p));
    for (int e = ARRANGEMENT_FIRST; e <= ARRANGEMENT_END; ++e) addBytes(s.bytes, entryRecord(e));
    addBytes(s.bytes, songSettings());
    addBytes(s.bytes, preferences());
    const EngineState& e = st();
    for (std::int32_t v : {std::int32_t{e.currentPattern}, std::int32_t{e.currentTrack}, std::int32_t{e.songMode},
                           std::int32_t{e.songPosition}, std::int32_t{e.cycle}, std::int32_t{e.punch},
                           std::int32_t{e.tempoTrackOn}, std::int32_t{e.signatureTrackOn}, std::int32_t{e.extSync},
                           e.leftLocator, e.rightLocator, e.tickPos, std::int32_t{e.stopped}, std::int32_t{e.recording},
                           std::int32_t{e.recordPending}, std::int32_t{e.midiThru}, std::int32_t{e.clickOn},
                           std::int32_t{e.clickPlaying}, std::int32_t{e.clockOut}, std::int32_t{e.editParallel},
                           std::int32_t{e.reqVolumeMax}, std::int32_t{e.stepInputOn}})
      addBytes(s.bytes, v);
    for (std::int32_t v : {std::int32_t{mainViewActive}, std::int32_t{editorActive}, std::int32_t{mixerActive},
                           std::int32_t{zoomProgram}, std::int32_t{soloOn}, partLeft, partRight,
                           std::int32_t{rememberPaths()}, lowestPitch})
      addBytes(s.bytes, v);
    s.image = window->screenshot();
    return s;
  }
  void expectUnchanged(const Snapshot& before, const std::string& what) {
    const Snapshot after = snapshot();
    EXPECT_TRUE(after.bytes == before.bytes) << what << " changed the song or the state";
    EXPECT_TRUE(after.image == before.image) << what << " changed the window";
  }
};

// The accelerators that send `command`, as Qt key and modifiers.
struct QtKey {
  int key;
  Qt::KeyboardModifiers mods;
};
std::vector<QtKey> keysOf(int command) {
  std::vector<QtKey> keys;
  for (const Accelerator& a : findAccelerators("VELMORA")) {
    if (a.command != command) continue;
    Qt::KeyboardModifiers mods;
    if (a.shift) mods |= Qt::ShiftModifier;
    if (a.ctrl) mods |= Qt::ControlModifier;
    if (a.alt) mods |= Qt::AltModifier;
    const int k = a.key == KEY_BACK ? int(Qt::Key_Backspace) : int(Qt::Key_A) + (a.key - KEY_A);
    keys.push_back({k, mods});
  }
  return keys;
}

TEST_F(CommandGui, EveryCommandIsGrayedExactlyWhenItHasNoHandlerAndAGrayedOneAndItsKeyDoNothing) {
  passAboutBox();
  check([this] { installTrack(0, 0, quarterNotes()); window->invalidateAll(); });
  waitFor([this] { return window->clientWidget()->isVisible(); });
  auto grayed = std::make_shared<std::vector<int>>();
  check([this, grayed] {
    for (int i = 0; i < commandCount(); ++i) {
      const int c = commandAt(i);
      if (QAction* item = window->menus().item(c)) {
        // The Select menu is the grid editor's, grayed in the main view.
        const bool selection = c >= 3217 && c <= 3221;
        EXPECT_EQ(item->isEnabled(), commandBuilt(c) && !selection) << "menu item " << c;
        if (!item->isEnabled()) grayed->push_back(c);
      } else if (QPushButton* b = window->pushButton(c)) {
        EXPECT_EQ(b->isEnabled(), commandBuilt(c)) << "button " << c;
        if (!b->isEnabled()) grayed->push_back(c);
      }
    }
    EXPECT_FALSE(grayed->empty());
  });
  // Each grayed command through its item and every key of it: nothing changes, no box, no
  // dialog.
  check([this, grayed] {
    for (int c : *grayed) {
      const Snapshot before = snapshot();
      sendNow(c);
      for (const QtKey& k : keysOf(c)) pressNow(k.key, k.mods);
      EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << c;
      expectUnchanged(before, "grayed command " + std::to_string(c));
    }
  });
  finish();
  EXPECT_EQ(run(), 0);
}

TEST_F(CommandGui, ThePreferencesToggleTheirSettingsAndCheckMarks) {
  passAboutBox();
  struct Row {
    int command;
    std::function<bool()> setting;
  };
  const std::vector<Row> rows = {
      {3301, [] { return st().clickOn != 0; }},
      {3302, [] { return st().clickPlaying != 0; }},
      {3303, [] { return st().clockOut != 0; }},
      {3305, [] { return preferences().resetOnStop; }},
      {3306, [] { return preferences().actualPosition; }},
      {3307, [] { return preferences().countIn2Bars; }},
      {3308, [] { return preferences().chaseEvents; }},
      {3309, [] { return preferences().simpleBarDisplay; }},
      {3310, [] { return preferences().showRealTimeClock; }},
      {3311, [] { return preferences().allowDoubleClicks; }},
      {3312, [] { return rememberPaths(); }},
  };
  check([this, rows] {
    for (const Row& r : rows) {
      const bool was = r.setting();
      EXPECT_EQ(window->menuItemChecked(r.command), was) << r.command << ": the mark shows the setting";
      sendNow(r.command);
      EXPECT_EQ(r.setting(), !was) << r.command;
      EXPECT_EQ(window->menuItemChecked(r.command), !was) << r.command;
      sendNow(r.command);
      EXPECT_EQ(r.setting(), was) << r.command;
      EXPECT_EQ(window->menuItemChecked(r.command), was) << r.command;
    }
  });
  // The clock shows field 6 and moves "Undo" four characters to the left; the simple bar display
  // blanks the header's sub-divisions.
  auto undoLeft = std::make_shared<int>();
  check([this, undoLeft] {
    EXPECT_NE(mainField(FIELD_CLOCK).hidden, 0);
    *undoLeft = window->pushButton(CMD_UNDO)->x();
    sendNow(3310);
    EXPECT_EQ(mainField(FIELD_CLOCK).hidden, 0);
    EXPECT_EQ(window->pushButton(CMD_UNDO)->x(), *undoLeft - 4 * unitW);
    EXPECT_STREQ(positionHeader(), "\tBar\t 4\t16\tTck");
    sendNow(3309);
    EXPECT_STREQ(positionHeader(), "\tBar\t 4\t  \tTck");
  });
  screenshot("commands_clock_and_simple_bars.png");
  check([this, undoLeft] {
    sendNow(3310);
    sendNow(3309);
    EXPECT_EQ(window->pushButton(CMD_UNDO)->x(), *undoLeft);
    EXPECT_NE(mainField(FIELD_CLOCK).hidden, 0);
  });
  finish();
  EXPECT_EQ(run(), 0);
}

TEST_F(CommandGui, SynchronisationZoomAndTheWindowSize) {
  passAboutBox();
  check([this] {
    EXPECT_TRUE(window->menuItemChecked(3211));
    EXPECT_FALSE(window->menuItemChecked(3212));
    sendNow(CMD_TEMPO_TRACK);
    ASSERT_NE(+st().tempoTrackOn, 0);
    sharedStore(&st().extTickBudget, std::int8_t{5});
    sendNow(3212);
    EXPECT_EQ(+st().tempoTrackOn, 0) << "the tempo track goes off first";
    EXPECT_EQ(+st().extSync, 1);
    EXPECT_EQ(+st().extTickBudget, 0);
    EXPECT_FALSE(window->menuItemChecked(3211));
    EXPECT_TRUE(window->menuItemChecked(3212));
    sendNow(CMD_TEMPO_TRACK);
    EXPECT_EQ(+st().tempoTrackOn, 0) << "no tempo track under external sync";
    songSettings().songTempo = 9000;
    sharedStore(&st().tickStep, std::uint32_t{1});
    sendNow(3211);
    EXPECT_EQ(+st().extSync, 0);
    EXPECT_EQ(+st().tickStep, tickStepForFixedTempo(9000)) << "the song tempo applies again";
    EXPECT_TRUE(window->menuItemChecked(3211));
    EXPECT_FALSE(window->menuItemChecked(3212));
  });
  // Zoom program 1 (800 x 600, centred on 1024 x 768); the active one again changes nothing.
  check([this] {
    const int before = zoomProgram;
    sendNow(3229);
    EXPECT_EQ(zoomProgram, 1);
    EXPECT_NE(before, 1);
    const Rect r = window->windowRect();
    EXPECT_EQ(r.right - r.left, 800);
    EXPECT_EQ(r.bottom - r.top, 600);
    EXPECT_EQ(r.left, (1024 - 800) / 2);
    EXPECT_EQ(r.top, (768 - 600) / 2);
    window->moveWindow(10, 20, 700, 500);
    sendNow(3229);
    const Rect same = window->windowRect();
    EXPECT_EQ(same.left, 10) << "the active zoom program does nothing";
    EXPECT_EQ(same.right - same.left, 700);
    sendNow(3210);
    const Rect centred = window->windowRect();
    EXPECT_EQ(centred.left, (1024 - 800) / 2);
    EXPECT_EQ(centred.right - centred.left, 800);
  });
  finish();
  EXPECT_EQ(run(), 0);
}

// The short messages port A's device was sent that are `message` on some channel.
std::vector<std::uint32_t> sent(std::uint32_t message) {
  std::vector<std::uint32_t> found;
  for (const LoopbackMessage& m : loopbackSent(0))
    if ((m.shortMessage & 0xFFFFF0) == message) found.push_back(m.shortMessage);
  return found;
}
std::vector<std::uint32_t> every(std::uint32_t message) {
  std::vector<std::uint32_t> all;
  for (std::uint32_t ch = 0; ch < 16; ++ch) all.push_back(message + ch);
  return all;
}

TEST_F(CommandGui, FullVolumeAndF12ReachEveryChannelOfThePort) {
  ASSERT_TRUE(setMultimediaBackend(MultimediaBackend::loopback));
  SettingsImage stored;
  stored.deviceA = 1;
  std::strcpy(stored.deviceNames[SETTINGS_DEVICE_A], "Loopback Out 1");
  ASSERT_TRUE(writeSettingsFile((dir + "/VELMORA.SET").c_str(), stored));
  passAboutBox();
  check([this] {
    clearLoopbackSent();
    sendNow(3206);
    EXPECT_EQ(+st().reqVolumeMax, 1) << "asked of the engine";
    advanceLoopbackClock(50);
    EXPECT_EQ(sent(0x7F07B0), every(0x7F07B0)) << "controller 7 at 127";
  });
  // F12: every note released, then every controller of every channel reset.
  check([this] {
    clearLoopbackSent();
    pressNow(Qt::Key_F12);
    advanceLoopbackClock(50);
    EXPECT_EQ(sent(0x007BB0), every(0x007BB0)) << "all notes off";
    EXPECT_EQ(sent(0x4000E0), every(0x4000E0)) << "pitch wheel centred";
    EXPECT_EQ(sent(0x0040B0), every(0x0040B0)) << "sustain released";
  });
  finish();
  EXPECT_EQ(run(), 0);
  ASSERT_TRUE(setMultimediaBackend(MultimediaBackend::system));
}

TEST_F(CommandGui, TrackQuantizeFreezeQuantizeBackspaceAndItsUndo) {
  passAboutBox();
  check([this] {
    installTrack(0, 0, quarterNotes());
    quantizeMenuTrack = 0;
    sendNow(4016);  // " 16" for the track whose cell opened the menu
    EXPECT_EQ(trackRecord(0, 0).quantize, 16);
    EXPECT_EQ(noteOnTimes(0, 0), (std::vector<std::uint32_t>{3072, 3264, 3456, 3648, 3840, 4032, 4224, 4416}));
    sendNow(4000);  // "NO": the played positions again
    EXPECT_EQ(trackRecord(0, 0).quantize, 0);
    EXPECT_EQ(noteOnTimes(0, 0).front(), 3082u);
    sendNow(4016);
    windowing.expectBox("Freeze quantize?", BoxIcon::Question, BoxButtons::OkCancel, BoxAnswer::Ok);
    pressNow(Qt::Key_F);  // "Freeze &Quantize\tF"
    EXPECT_TRUE(windowing.allConsumed());
    EXPECT_EQ(trackRecord(0, 0).quantize, 0);
    sendNow(4000);
    EXPECT_EQ(noteOnTimes(0, 0).front(), 3072u) << "frozen: the quantized positions are the played ones";
    for (int value : QUANTIZE_VALUES) {
      sendNow(QUANT_MENU_COMMAND_BASE + value);
      EXPECT_EQ(trackRecord(0, 0).quantize, value);
    }
    sendNow(4000);
  });
  // Backspace clears the current track; Alt+Backspace undoes it with "Undo" shown pressed.
  check([this] {
    const std::vector<std::uint32_t> before = noteOnTimes(0, 0);
    const int chunksFree = +st().freeChunks;
    pressNow(Qt::Key_Backspace);
    EXPECT_EQ(trackRecord(0, 0).hasData, 0);
    EXPECT_GT(+st().freeChunks, chunksFree) << "its chunks went back";
    pressNow(Qt::Key_Backspace, Qt::AltModifier);
    EXPECT_EQ(noteOnTimes(0, 0), before);
    EXPECT_FALSE(window->pushButton(CMD_UNDO)->property("pushed").toBool()) << "released after the undo";
    pressNow(Qt::Key_Backspace);
    EXPECT_EQ(trackRecord(0, 0).hasData, 0);
    sendNow(CMD_UNDO);  // the "Undo" button
    EXPECT_EQ(noteOnTimes(0, 0), before);
    // Recording: only the message (exclamation icon).
    sharedStore(&st().recording, std::int16_t{1});
    windowing.expectBox("Can't do this while recording!", BoxIcon::Exclamation, BoxButtons::Ok, BoxAnswer::Ok);
    pressNow(Qt::Key_Backspace);
    sharedStore(&st().recording, std::int16_t{0});
    EXPECT_EQ(noteOnTimes(0, 0), before);
    // An empty track: nothing, no message.
    stepTrack(1);
    pressNow(Qt::Key_Backspace);
    stepTrack(-1);
    EXPECT_TRUE(windowing.allConsumed());
  });
  finish();
  EXPECT_EQ(run(), 0);
}

TEST_F(CommandGui, TheMainViewKeys) {
  passAboutBox();
  // Up and Down move the current track within 1..24, auto-repeated presses too; with Shift they
  // move the song position within the arrangement.
  check([this] {
    EXPECT_EQ(+st().currentTrack, 0);
    pressNow(Qt::Key_Up);
    EXPECT_EQ(+st().currentTrack, 0);
    for (int i = 0; i < 30; ++i) pressNow(Qt::Key_Down, Qt::NoModifier, i > 0);
    EXPECT_EQ(+st().currentTrack, 23);
    pressNow(Qt::Key_Up, Qt::NoModifier, true);
    EXPECT_EQ(+st().currentTrack, 22);
    pressNow(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(+st().songPosition, 1);
    EXPECT_EQ(+st().currentTrack, 22);
    pressNow(Qt::Key_Up, Qt::ShiftModifier);
    pressNow(Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(+st().songPosition, 0);
  });
  // The digits choose patterns 1..10, with Shift 11..17.
  check([this] {
    struct Row {
      int key;
      Qt::KeyboardModifiers mods;
      int pattern;  // as the list counts them
    };
    const Row rows[] = {{Qt::Key_3, Qt::NoModifier, 3},   {Qt::Key_0, Qt::NoModifier, 10},
                        {Qt::Key_1, Qt::NoModifier, 1},   {Qt::Key_3, Qt::ShiftModifier, 13},
                        {Qt::Key_9, Qt::ShiftModifier, 17}, {Qt::Key_7, Qt::ShiftModifier, 17},
                        {Qt::Key_1, Qt::ShiftModifier, 11}};
    for (const Row& r : rows) {
      pressNow(r.key, r.mods);
      EXPECT_EQ(+st().currentPattern + 1, r.pattern) << r.key << " shift " << (r.mods != Qt::NoModifier);
    }
    pressNow(Qt::Key_1);
  });
  // Insert and Delete insert and delete the entry at the song position.
  check([this] {
    entryRecord(0).patternNo = 3;
    entryRecord(1).patternNo = 5;
    pressNow(Qt::Key_Insert);
    EXPECT_EQ(entryRecord(1).patternNo, 3);
    EXPECT_EQ(entryRecord(2).patternNo, 5);
    pressNow(Qt::Key_Delete);
    EXPECT_EQ(entryRecord(1).patternNo, 5);
  });
  // The switches: A (song mode), C (cycle), P (punch), S (solo), T (tempo track), W (signature
  // track); each press toggles, an auto-repeated one does nothing.
  check([this] {
    struct Row {
      int key;
      std::function<bool()> on;
    };
    const std::vector<Row> rows = {
        {Qt::Key_A, [] { return st().songMode != 0; }},
        {Qt::Key_C, [] { return (st().cycle & 0xFF) != 0; }},
        {Qt::Key_P, [] { return st().punch != 0; }},
        {Qt::Key_S, [] { return soloOn != 0; }},
        {Qt::Key_T, [] { return st().tempoTrackOn != 0; }},
        {Qt::Key_W, [] { return st().signatureTrackOn != 0; }},
    };
    for (const Row& r : rows) {
      const bool was = r.on();
      pressNow(r.key);
      EXPECT_EQ(r.on(), !was) << char(r.key);
      pressNow(r.key, Qt::NoModifier, true);
      EXPECT_EQ(r.on(), !was) << char(r.key) << " repeated";
      pressNow(r.key);
      EXPECT_EQ(r.on(), was) << char(r.key);
    }
    EXPECT_EQ(mainViewActive, 1);
  });
  // Numeric + and - wind by bars, auto-repeated presses too.
  check([this] {
    EXPECT_EQ(tickPos(), 3072);
    pressNow(Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(tickPos(), 3840);
    pressNow(Qt::Key_Plus, Qt::KeypadModifier, true);
    pressNow(Qt::Key_Plus, Qt::KeypadModifier, true);
    EXPECT_EQ(tickPos(), 3840 + 2 * 768);
    pressNow(Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_EQ(tickPos(), 3840 + 768);
  });
  // F1..F4 store the song position with Shift and recall it without; F5..F8 the locators. An
  // auto-repeated press neither stores nor recalls.
  check([this] {
    pressNow(Qt::Key_F2, Qt::ShiftModifier);
    EXPECT_EQ(songSettings().positionMemory[1], 3840 + 768);
    pressNow(Qt::Key_F1);
    EXPECT_EQ(tickPos(), 3072);
    pressNow(Qt::Key_F2, Qt::NoModifier, true);
    EXPECT_EQ(tickPos(), 3072) << "repeated: nothing";
    pressNow(Qt::Key_F2);
    EXPECT_EQ(tickPos(), 3840 + 768);
    pressNow(Qt::Key_F4, Qt::ShiftModifier, true);
    EXPECT_EQ(songSettings().positionMemory[3], 12288) << "repeated: nothing stored";
    st().leftLocator = 4608;
    st().rightLocator = 9216;
    pressNow(Qt::Key_F6, Qt::ShiftModifier);
    EXPECT_EQ(songSettings().positionMemory[6], 4608);
    EXPECT_EQ(songSettings().positionMemory[7], 9216);
    pressNow(Qt::Key_F5);
    EXPECT_EQ(+st().leftLocator, 3072);
    EXPECT_EQ(+st().rightLocator, 6144);
    pressNow(Qt::Key_F6);
    EXPECT_EQ(+st().leftLocator, 4608);
    EXPECT_EQ(+st().rightLocator, 9216);
    EXPECT_EQ(tickPos(), 3840 + 768) << "stopped: the song position stays";
  });
  // N and Escape rename the pattern and the current entry; blanks give the default name.
  keyOpeningDialog(Qt::Key_Escape);
  answerTextDialog("Stop here");
  waitFor([] { return std::string(entryRecord(0).name, 9) == "Stop here"; });
  check([] { EXPECT_EQ(entryRecord(0).stop, 1) << "a name starting with STOP"; });
  keyOpeningDialog(Qt::Key_N);
  answerTextDialog("Verse");
  waitFor([] { return std::string(patternRecord(0).name) == "Verse     "; });
  keyOpeningDialog(Qt::Key_N);
  answerTextDialog("          ");
  waitFor([] { return std::string(patternRecord(0).name) == " PATTERN  "; });
  // B mutes the latest take still playing.
  check([this] {
    installTrack(TAKE_PATTERN, 0, quarterNotes());
    installTrack(TAKE_PATTERN, 1, quarterNotes());
    st().takeIndex = 2;
    pressNow(Qt::Key_B);
    EXPECT_EQ(trackRecord(TAKE_PATTERN, 1).mute, 1);
    EXPECT_EQ(trackRecord(TAKE_PATTERN, 0).mute, 0);
    pressNow(Qt::Key_B);
    EXPECT_EQ(trackRecord(TAKE_PATTERN, 0).mute, 1);
    const Snapshot before = snapshot();
    pressNow(Qt::Key_B);
    expectUnchanged(before, "B with every take muted");
    st().takeIndex = 0;
  });
  // The push buttons of the same switches.
  check([this] {
    struct Row {
      int command;
      std::function<bool()> on;
    };
    const std::vector<Row> rows = {
        {CMD_SOLO, [] { return soloOn != 0; }},
        {CMD_TEMPO_TRACK, [] { return st().tempoTrackOn != 0; }},
        {CMD_SIGNATURE_TRACK, [] { return st().signatureTrackOn != 0; }},
        {CMD_CYCLE, [] { return (st().cycle & 0xFF) != 0; }},
        {CMD_PUNCH, [] { return st().punch != 0; }},
    };
    for (const Row& r : rows) {
      const bool was = r.on();
      sendNow(r.command);
      EXPECT_EQ(r.on(), !was) << r.command;
      EXPECT_EQ(window->pushButton(r.command)->property("pushed").toBool(), !was) << r.command << " shown pushed";
      sendNow(r.command);
      EXPECT_EQ(r.on(), was) << r.command;
    }
  });
  // About.
  post([this] { sendNow(1120); });
  waitFor([] { return runningAboutBox() != nullptr && QApplication::activeModalWidget() != nullptr; });
  check([] {
    for (QPushButton* b : QApplication::activeModalWidget()->findChildren<QPushButton*>())
      if (b->text().remove('&') == "OK") b->click();
  });
  waitFor([] { return runningAboutBox() == nullptr; });
  waitForPosted();
  // J opens the mixer once it is built; Enter closes it. Grayed, it does nothing.
  check([this] {
    const bool built = commandBuilt(CMD_MIXER);
    pressNow(Qt::Key_J);
    EXPECT_EQ(mixerActive != 0, built);
    pressNow(Qt::Key_Return);
    EXPECT_EQ(mainViewActive, 1);
  });
  finish();
  EXPECT_EQ(run(), 0);
}

TEST_F(CommandGui, TheTransportKeys) {
  passAboutBox();
  // Numeric 0 plays from the start, numeric . pauses and continues, numeric Enter stops and,
  // pressed while stopped, returns to the start.
  key(Qt::Key_0, Qt::KeypadModifier);
  waitFor([] { return !stopped() && tickPos() > 3072 + 96; });
  key(Qt::Key_Period, Qt::KeypadModifier);
  auto paused = std::make_shared<Tick>();
  check([paused] {
    EXPECT_TRUE(stopped());
    *paused = tickPos();
  });
  key(Qt::Key_Period, Qt::KeypadModifier);
  waitFor([paused] { return !stopped() && tickPos() > *paused; });
  key(Qt::Key_Enter, Qt::KeypadModifier);
  check([] {
    EXPECT_TRUE(stopped());
    EXPECT_GT(tickPos(), 3072);
  });
  key(Qt::Key_Enter, Qt::KeypadModifier);
  check([] { EXPECT_EQ(tickPos(), 3072); });
  // Space drops in while stopped (recording waits for play) and out again.
  key(Qt::Key_Space);
  check([] { EXPECT_EQ(+st().recordPending, 1); });
  key(Qt::Key_Space);
  check([] {
    EXPECT_EQ(+st().recordPending, 0);
    EXPECT_EQ(+st().recording, 0);
  });
  // Numeric / records over the current track, numeric * replaces it.
  check([] { installTrack(0, 0, quarterNotes()); });
  key(Qt::Key_Slash, Qt::KeypadModifier);
  check([] {
    EXPECT_EQ(+st().recording, 1);
    EXPECT_FALSE(stopped());
  });
  key(Qt::Key_Enter, Qt::KeypadModifier);
  waitFor([] { return stopped() && st().recording == 0; });
  check([] { EXPECT_EQ(noteOnTimes(0, 0).size(), 8u) << "overdub keeps the track"; });
  key(Qt::Key_Asterisk, Qt::KeypadModifier);
  check([] {
    EXPECT_EQ(+st().recording, 1);
    EXPECT_EQ(trackRecord(0, 0).hasData, 0) << "replace empties the track";
  });
  key(Qt::Key_Enter, Qt::KeypadModifier);
  waitFor([] { return stopped() && st().recording == 0; });
  key(Qt::Key_Enter, Qt::KeypadModifier);
  // Winding while playing adds up in the position waiting for the poll.
  key(Qt::Key_0, Qt::KeypadModifier);
  waitFor([] { return !stopped(); });
  check([this] {
    pendingLocate = 3100;
    pendingLocateSet = 1;
    pressNow(Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_EQ(pendingLocate, 2304);
  });
  key(Qt::Key_Enter, Qt::KeypadModifier);
  check([] { EXPECT_TRUE(stopped()); });
  finish();
  EXPECT_EQ(run(), 0);
}

// Clear Song asks first, Cancel the default; OK stops the transport and leaves a new, untitled
// song at its start.
TEST_F(CommandGui, ClearSongAsksAndOnOkStopsAndLeavesAnUntitledSong) {
  passAboutBox();
  check([] {
    installTrack(0, 0, quarterNotes());
    installTrack(4, 7, quarterNotes());
    songSettings().editNoteLength = 96;
    setWindowTitle("SONG.SNG");
    setSongFileName("SONG.SNG");
  });
  key(Qt::Key_0, Qt::KeypadModifier);
  waitFor([] { return !stopped() && tickPos() > 3072 + 96; });
  // Ctrl+N answered Cancel, and the menu item the same: nothing changes, the song plays on.
  check([this] {
    for (int i = 0; i < 2; ++i)
      windowing.expectBox("Erase all data in VELMORA?", BoxIcon::Question, BoxButtons::OkCancelDefaultCancel,
                          BoxAnswer::Cancel);
  });
  key(Qt::Key_N, Qt::ControlModifier);
  send(1201);
  check([] {
    EXPECT_FALSE(stopped());
    EXPECT_EQ(trackRecord(0, 0).hasData, 1);
    EXPECT_EQ(trackRecord(4, 7).hasData, 1);
    EXPECT_EQ(songSettings().editNoteLength, 96);
    EXPECT_EQ(windowTitle(), "Velmora - SONG.SNG");
    EXPECT_EQ(songFileName, "SONG.SNG");
  });
  check([this] {
    windowing.expectBox("Erase all data in VELMORA?", BoxIcon::Question, BoxButtons::OkCancelDefaultCancel,
                        BoxAnswer::Ok);
  });
  key(Qt::Key_N, Qt::ControlModifier);
  check([] {
    EXPECT_TRUE(stopped());
    std::vector<int> kept;  // pattern x 24 + track
    for (int p = 0; p < 17; ++p)
      for (int t = 0; t < TRACKS_PER_PATTERN; ++t)
        if (trackRecord(p, t).hasData != 0) kept.push_back(p * TRACKS_PER_PATTERN + t);
    EXPECT_EQ(kept, std::vector<int>{});
    EXPECT_EQ(songSettings().editNoteLength, 48);
    EXPECT_EQ(tickPos(), 3072) << "the song position is at the start";
    EXPECT_EQ(windowTitle(), "Velmora - UNTITLED.SNG");
    EXPECT_EQ(songFileName, "UNTITLED.SNG");
  });
  // The cleared song plays from its start.
  key(Qt::Key_0, Qt::KeypadModifier);
  waitFor([] { return !stopped() && tickPos() > 3072; });
  key(Qt::Key_Enter, Qt::KeypadModifier);
  finish();
  EXPECT_EQ(run(), 0);
}

TEST_F(CommandGui, TheEditorKeys) {
  passAboutBox();
  check([this] {
    installTrack(0, 0, quarterNotes());
    pressNow(Qt::Key_G);  // "&Grid Editor\tG"
    EXPECT_EQ(editorActive, 1);
    EXPECT_EQ(editorMode, EDITOR_MODE_GRID);
  });
  waitFor([] { return currentEvent != 0 && !isTrackStartSlot(currentEvent) && !isTrackEndSlot(currentEvent); });
  // Left and right move the lowest pitch shown to the next multiple of 12, down to 0 and up to
  // 128 minus the pitches shown; auto-repeated presses too.
  check([this] {
    struct Row {
      int from, key, to;
    };
    const int top = 128 - gridGeometry().visibleSemitones;
    ASSERT_GT(top, 60);
    const Row rows[] = {{48, Qt::Key_Left, 36}, {50, Qt::Key_Left, 48}, {50, Qt::Key_Right, 60},
                        {48, Qt::Key_Right, 60}, {5, Qt::Key_Left, 0},  {0, Qt::Key_Left, 0},
                        {top - 1, Qt::Key_Right, top}};
    for (const Row& r : rows) {
      lowestPitch = r.from;
      pressNow(r.key, Qt::NoModifier, true);
      EXPECT_EQ(lowestPitch, r.to) << r.from << (r.key == Qt::Key_Left ? " left" : " right");
    }
    lowestPitch = 48;
  });
  // Down and up move the current event; L and R set the part locators from it.
  auto first = std::make_shared<FarPtr>();
  check([first] { *first = currentEvent; });
  key(Qt::Key_Down);
  waitFor([first] { return currentEvent != *first; });
  check([this, first] {
    EXPECT_EQ(getTime(currentEvent), 3072u + 192 + 10);
    EXPECT_EQ(followPlayback, 0);
    pressNow(Qt::Key_L);
    EXPECT_EQ(partLeft, 3072 + 192 + 10);
    pressNow(Qt::Key_R);  // its accelerator's command is grayed in the editor
    EXPECT_EQ(partRight, 3072 + 192 + 10 + 1);
    EXPECT_EQ(+st().currentPattern, 0) << "no remix ran";
  });
  key(Qt::Key_Up);
  waitFor([first] { return currentEvent == *first; });
  // 1..8 choose the note value; 9 does nothing in the editor.
  check([this] {
    const int lengths[] = {192, 128, 96, 64, 48, 32, 24, 16};
    for (int i = 0; i < 8; ++i) {
      pressNow(Qt::Key_1 + i);
      EXPECT_EQ(songSettings().editNoteLength, lengths[i]) << i + 1;
    }
    pressNow(Qt::Key_9);
    EXPECT_EQ(songSettings().editNoteLength, 16);
    EXPECT_EQ(+st().currentPattern, 0) << "no pattern chosen in the editor";
    pressNow(Qt::Key_5);
  });
  // Q and Shift+Q quantize and restore the selection with the note value's grid; Delete removes
  // it, not while following playback (U).
  check([this] {
    sendNow(3217);  // Select All
    pressNow(Qt::Key_Q);
    EXPECT_EQ(noteOnTimes(0, 0), (std::vector<std::uint32_t>{3072, 3264, 3456, 3648, 3840, 4032, 4224, 4416}));
    pressNow(Qt::Key_Q, Qt::ShiftModifier);
    EXPECT_EQ(noteOnTimes(0, 0).front(), 3082u);
    pressNow(Qt::Key_U);
    EXPECT_EQ(followPlayback, 1);
    pressNow(Qt::Key_Delete);
    EXPECT_EQ(noteOnTimes(0, 0).size(), 8u) << "following playback: Delete does nothing";
    EXPECT_FALSE(window->pushButton(CMD_EDITOR_DELETE)->isDown());
  });
  key(Qt::Key_Down);  // ends following
  check([this] {
    EXPECT_EQ(followPlayback, 0);
    sendNow(3217);
    pressNow(Qt::Key_Delete);
    EXPECT_TRUE(noteOnTimes(0, 0).empty());
    pressNow(Qt::Key_Backspace, Qt::AltModifier);  // the editor's undo
    EXPECT_EQ(noteOnTimes(0, 0).size(), 8u);
  });
  // The Select menu: all, toggled, the notes after the current one, of its pitch, of lower or
  // the same pitch.
  check([this] {
    const auto selectedPitches = [] {
      std::vector<int> pitches;
      for (FarPtr e = editTrackFirst; !isChainEnd(e); e = nextEvent(e))
        if ((getKind(e) & 0xF0) == 0x90 && noteSelected(e)) pitches.push_back(getData1(e));
      return pitches;
    };
    sendNow(3217);
    EXPECT_EQ(selectedPitches().size(), 8u);
    sendNow(3218);
    EXPECT_TRUE(selectedPitches().empty());
    ASSERT_EQ(getData1(currentEvent), 60);
    setNoteSelected(currentEvent, true);
    sendNow(3220);
    EXPECT_EQ(selectedPitches(), (std::vector<int>{60, 60}));
    clearSelection();
    setNoteSelected(currentEvent, true);
    sendNow(3221);
    EXPECT_EQ(selectedPitches(), (std::vector<int>{60, 60}));
    clearSelection();
    sendNow(3219);
    EXPECT_FALSE(selectedPitches().empty());
    EXPECT_LT(selectedPitches().size(), 8u);
    clearSelection();
  });
  // Insert and Shift+Insert belong to the event list: nothing here, not even the main view's
  // entry insert; numeric * and / do not record.
  check([this] {
    const Snapshot before = snapshot();
    pressNow(Qt::Key_Insert);
    pressNow(Qt::Key_Insert, Qt::ShiftModifier);
    pressNow(Qt::Key_Asterisk, Qt::KeypadModifier);
    pressNow(Qt::Key_Slash, Qt::KeypadModifier);
    expectUnchanged(before, "Insert, Shift+Insert, * and / in the grid");
  });
  // Tab steps the step position on while step input is on, and only then.
  check([this] {
    const std::int32_t at = st().stepPos;
    pressNow(Qt::Key_Tab);
    EXPECT_EQ(+st().stepPos, at);
    window->pushButton(CMD_STEP_INPUT)->click();
    ASSERT_EQ(+st().stepInputOn, 1);
    pressNow(Qt::Key_Tab);
    EXPECT_EQ(+st().stepPos, at + 48);
    window->pushButton(CMD_STEP_INPUT)->click();
  });
  // Space and P do not record or punch here; P cues: play from the current event.
  check([this] {
    pressNow(Qt::Key_Space);
    EXPECT_EQ(+st().recordPending, 0);
  });
  key(Qt::Key_P);
  check([] {
    EXPECT_FALSE(stopped());
    EXPECT_EQ(+st().punch, 0);
  });
  key(Qt::Key_Enter, Qt::KeypadModifier);
  check([] {
    EXPECT_TRUE(stopped());
    EXPECT_EQ(followPlayback, 0);
  });
  screenshot("commands_grid_editor.png");
  // Enter closes the editor.
  key(Qt::Key_Return);
  check([] {
    EXPECT_EQ(editorActive, 0);
    EXPECT_EQ(mainViewActive, 1);
  });
  finish();
  EXPECT_EQ(run(), 0);
}

TEST_F(CommandGui, ActualPositionOpensTheEditorAgainWithTheEntrysOffset) {
  passAboutBox();
  check([this] {
    pressNow(Qt::Key_A);  // song mode
    pressNow(Qt::Key_Down, Qt::ShiftModifier);
    ASSERT_EQ(+st().songPosition, 1);
    ASSERT_GT(entryStart(1), 3072);
    installTrack(st().currentPattern, 0, quarterNotes());
    sendNow(3214);
    ASSERT_EQ(editorActive, 1);
    EXPECT_EQ(positionOffset, 0);
    EXPECT_EQ(displayOffset, entryStart(1) - 3072);
    sendNow(3306);
    EXPECT_EQ(editorActive, 1);
    EXPECT_EQ(editorMode, EDITOR_MODE_GRID);
    EXPECT_EQ(positionOffset, entryStart(1) - 3072) << "the grid shows song positions";
    EXPECT_EQ(displayOffset, 0);
    sendNow(3306);
    EXPECT_EQ(positionOffset, 0);
    pressNow(Qt::Key_Return);
  });
  finish();
  EXPECT_EQ(run(), 0);
}

TEST_F(CommandGui, TheKeysInTheMixer) {
  passAboutBox();
  check([this] {
    installTrack(0, 0, quarterNotes());
    installTrack(0, 1, quarterNotes());
    pressNow(Qt::Key_Backspace);  // the first track cleared in the main view: the undo copy is its
    ASSERT_EQ(trackRecord(0, 0).hasData, 0);
    installTrack(0, 0, quarterNotes());
    pressNow(Qt::Key_Down);
    ASSERT_EQ(+st().currentTrack, 1);
    ASSERT_TRUE(commandBuilt(CMD_MIXER));
    pressNow(Qt::Key_J);
    ASSERT_EQ(mixerActive, 1);
    // Up, Down, Backspace and the digits are the main view's.
    const Snapshot before = snapshot();
    pressNow(Qt::Key_Up);
    pressNow(Qt::Key_Backspace);
    pressNow(Qt::Key_3);
    pressNow(Qt::Key_Insert);
    expectUnchanged(before, "the main view's keys in the mixer");
    // The undo copy is not the current track's.
    windowing.expectBox("Can\u00B4t undo! Make a new recording!", BoxIcon::Exclamation, BoxButtons::Ok, BoxAnswer::Ok);
    pressNow(Qt::Key_Backspace, Qt::AltModifier);
    EXPECT_EQ(trackRecord(0, 0).hasData, 1);
    // Numeric * asks first about a track that holds data; Cancel records nothing.
    windowing.expectBox("Record will delete old track! Use overdub instead?", BoxIcon::Question, BoxButtons::YesNoCancel,
                        BoxAnswer::Cancel);
    pressNow(Qt::Key_Asterisk, Qt::KeypadModifier);
    EXPECT_TRUE(windowing.allConsumed());
    EXPECT_EQ(+st().recording, 0);
    EXPECT_EQ(noteOnTimes(0, 1).size(), 8u);
    pressNow(Qt::Key_Return);
    EXPECT_EQ(mainViewActive, 1);
  });
  finish();
  EXPECT_EQ(run(), 0);
}

}  // namespace
