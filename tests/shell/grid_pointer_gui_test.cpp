// The grid editor in the program on the real Qt backend (offscreen): the pointer's moves reach
// the editor while no button is held, which shows the move cursor over the split strip and
// marks the key under the pointer on the keyboard strip (screenshot in the build folder).
#include <gtest/gtest.h>

#include <QCursor>
#include <QMouseEvent>

#include <cstdio>

#include "editors/editor_frame.h"
#include "editors/grid_editor.h"
#include "platform/windowing/cursor.h"
#include "tests/shell/shell_gui_fixture.h"
#include "views/mouse_input.h"
#include "views/push_buttons.h"

namespace {

TEST_F(ShellGui, ThePointerOverTheGridShowsTheSplitCursorAndMarksItsKey) {
  // A tune of one note, so that its track opens in the grid editor.
  const unsigned char tune[] = {
      'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96,  // format 0, one track
      'M', 'T', 'r', 'k', 0, 0, 0, 12,                    //
      0x00, 0x90, 60, 100,                                // note on at 0
      0x60, 0x80, 60, 64,                                 // note off a quarter later
      0x00, 0xFF, 0x2F, 0x00,                             // end of track
  };
  FILE* f = std::fopen((dir + "/tune.mid").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(tune, 1, sizeof tune, f);
  std::fclose(f);
  fontMetrics = TextMetrics{16, 7, 0};
  auto move = [this](int x, int y) {
    const QPoint at(x, y);
    QWidget* client = window->clientWidget();
    QMouseEvent e(QEvent::MouseMove, QPointF(at), QPointF(client->mapToGlobal(at)), Qt::NoButton, Qt::NoButton,
                  Qt::NoModifier);
    QApplication::sendEvent(client, &e);
  };
  // The colour of the keyboard strip's top row at a pitch, as the window shows it.
  auto keyTopColour = [this](int pitch) {
    const GridGeometry g = gridGeometry();
    const QPoint at(xOfPitch(g, pitch) + g.semitoneWidth / 2, g.keyTop + 1);
    return window->screenshot().pixel(window->clientWidget()->mapTo(window, at));
  };
  auto unmarked = std::make_shared<QRgb>(0);
  passAboutBox();
  step([&] {
    engineState().currentTrack = 0;
    window->pushButton(CMD_GRID)->click();
    EXPECT_EQ(editorShown, 1);
    return true;
  });
  step([&] {
    *unmarked = keyTopColour(62);  // a black key
    const GridGeometry g = gridGeometry();
    move(g.splitX + 1, g.gridTop + 20);
    EXPECT_EQ(currentCursor(), CursorShape::Move) << "over the split strip";
    move(xOfPitch(g, 62) + 1, g.gridTop + 20);
    EXPECT_EQ(currentCursor(), CursorShape::Arrow);
    return true;
  });
  step([&] {
    EXPECT_NE(keyTopColour(62), *unmarked) << "the key under the pointer is marked";
    EXPECT_TRUE(window->screenshot().save(VLM_SCREENSHOT_DIR "/velmora_grid_key_marker.png"));
    const GridGeometry g = gridGeometry();
    // A held button belongs to its handler: the move changes nothing.
    leftDown = 1;
    move(g.splitX + 1, g.gridTop + 20);
    leftDown = 0;
    EXPECT_EQ(currentCursor(), CursorShape::Arrow);
    move(g.laneLeft + 10, g.gridTop + 20);
    return true;
  });
  step([&] {
    EXPECT_EQ(keyTopColour(62), *unmarked) << "the marker goes when the pointer leaves the notes";
    window->pushButton(CMD_EDITOR_OK)->click();
    windowing.expectBox(CLOSE_QUESTION, BoxIcon::Question, BoxButtons::YesNoCancel, BoxAnswer::No);
    return true;
  });
  closeWindow();
  EXPECT_EQ(run(dir + "/tune.mid"), 0);
}

}  // namespace
