// The grid editor's picture through the real Qt drawing context on an offscreen image, pixel for
// pixel against the picture kept in tests/editors/pictures: a fixture track with a signature
// change, grooves and beats, notes of every kind the grid tells apart (selected, without
// note-off, begun above the view, ending below it, outside the pitch range), a controller lane
// and the current event's row. Making the drawing cheaper must not change a pixel, nor may the
// row kept as a picture outlive what it shows.
//
// VLM_WRITE_PICTURES=1 writes the kept picture anew (only after a change meant to alter it).
// A differing picture is written to the build folder beside the test, with the differences red.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

#include "editors/editor_frame.h"
#include "editors/grid_editor.h"
#include "model/chain_walk.h"
#include "model/engine_state.h"
#include "model/song_records.h"
#include "model/song_settings.h"
#include "model/song_structure.h"
#include "model/time_base.h"
#include "platform/windowing/qt/qt_draw_context.h"
#include "tests/model/song_fixture.h"
#include "tests/support/chain_builder.h"
#include "tests/support/test_song.h"
#include "views/field_drawing.h"
#include "views/layout_units.h"

extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

QGuiApplication& application() {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "test_grid_picture";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* app = new QGuiApplication(argc, argv);
  return *app;
}

// The window's four fonts as the main window makes them from the font table (or with the faces'
// own widths, which are wider than asked for here).
void makeFonts(QtDrawingResources& resources, bool stretched) {
  const auto fonts = fontSpecs();
  for (std::size_t i = 0; i < 4; ++i) {
    QFont f;
    f.setStyleHint(fonts[i].fixedPitch ? QFont::Monospace : QFont::SansSerif);
    f.setFamily(fonts[i].fixedPitch ? QStringLiteral("Monospace") : QStringLiteral("Sans Serif"));
    f.setFixedPitch(fonts[i].fixedPitch);
    f.setPixelSize(std::max(1, fonts[i].height));
    f.setWeight(fonts[i].weight >= 700 ? QFont::Bold : QFont::Normal);
    const int natural = QFontMetrics(f).averageCharWidth();
    if (stretched && natural > 0 && fonts[i].width > 0) f.setStretch(std::clamp(100 * fonts[i].width / natural, 1, 4000));
    resources.fonts[i] = f;
  }
  resources.fontsCreated = true;
}

ChainEvent selected(ChainEvent e) {
  e.ext = 0x80;
  return e;
}

class GridPicture : public ::testing::Test {
 protected:
  void SetUp() override {
    application();
    setUpTestSong(2);
    if (HasFatalFailure()) return;
    ASSERT_EQ(startUpSongStructure(), 1);
    songSettings() = SongSettings{};
    computeUnits({16, 7, 0}, 0);
    resetEditorFrame();
    resetGridEditor();
    installGridEditor();
    engineState().stepPos = SONG_START;
  }
  void TearDown() override {
    closeEditor();
    setCurrentDc(nullptr);
    tearDownTestSong();
  }

  // The fixture track, opened in the grid with the view a little above its start.
  void openFixture() {
    // 4/4, then 3/4 from bar 2: bar lines, beats (dotted), sixteenth grooves and bar numbers.
    setSignatureMap({{SONG_START, 4, 4}, {SONG_START + 768, 3, 4}});
    songSettings().editNoteLength = 16;
    songSettings().gridTimeZoom = 8;
    songSettings().gridNoteZoom = 8;
    songSettings().gridLane = 7;
    const Tick s = SONG_START;
    installTrack(0, 0,
                 {noteOn(s - 400, 0, 50, 90),  // begun above the view, ends inside it
                  noteOn(s - 100, 0, 76, 10), noteOn(s - 50, 0, 76, 120),  // one key twice, nested
                  noteOff(s + 250, 0, 76), noteOff(s + 300, 0, 76),
                  controller(s, 0, 7, 100), noteOn(s, 0, 60, 127), noteOn(s, 0, 64, 30), controller(s + 192, 0, 7, 64),
                  noteOff(s + 192, 0, 64), noteOn(s + 384, 0, 67, 80), noteOff(s + 400, 0, 50),
                  selected(noteOff(s + 768, 0, 60)), controller(s + 800, 0, 7, 20),
                  noteOn(s + 900, 0, 72, 64),  // no note-off: drawn to the bottom
                  noteOn(s + 1000, 0, 10, 64),  // below the lowest pitch shown
                  noteOn(s + 1050, 9, 62, 10), noteOff(s + 1100, 0, 10),
                  noteOn(s + 1120, 0, 62, 120),  // under the drum note in its column
                  noteOff(s + 1152, 0, 67), noteOff(s + 1200, 0, 62), noteOff(s + 1250, 9, 62),
                  controller(s + 1300, 0, 7, 127),
                  noteOn(s + 1400, 0, 55, 110), noteOff(s + 4000, 0, 55)});  // ends below the view
    engineState().currentTrack = 0;
    editorMode = EDITOR_MODE_GRID;
    ASSERT_EQ(openEditor(0, 0), 1);
    firstVisibleTick = s - 96;
  }

  // The editor's whole area drawn as the window draws it, on a light grey image.
  QImage draw(bool stretched = true) {
    QtDrawingResources resources;
    makeFonts(resources, stretched);
    return draw(resources);
  }
  // The same with a window's resources, which keep what its contexts keep between paints.
  QImage draw(const QtDrawingResources& resources) {
    QImage image(640, 320, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(192, 192, 192));
    QPainter painter(&image);
    QtDrawContext dc(resources);
    dc.begin(&painter);
    // As the window's handlers leave the context.
    dc.setTextAlign(TextAlign::Right);
    dc.setTransparent(true);
    setCurrentDc(&dc);
    drawEditor();
    setCurrentDc(nullptr);
    dc.end();
    painter.end();
    return image;
  }

  // Against the kept picture: the number of differing pixels, the first of them reported.
  void expectKeptPicture(const QImage& picture, const char* name) {
    const std::string kept = std::string(VLM_PICTURE_DIR) + "/" + name;
    if (std::getenv("VLM_WRITE_PICTURES") != nullptr) {
      ASSERT_TRUE(picture.save(QString::fromStdString(kept)));
    }
    QImage expected(QString::fromStdString(kept));
    ASSERT_FALSE(expected.isNull()) << "no kept picture " << kept;
    expected = expected.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    ASSERT_EQ(expected.size(), picture.size());
    QImage marked = picture;
    int differing = 0;
    QString first;
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x) {
        if (picture.pixel(x, y) == expected.pixel(x, y)) continue;
        if (differing++ == 0)
          first = QString("(%1, %2) is %3, kept %4")
                      .arg(x)
                      .arg(y)
                      .arg(picture.pixel(x, y) & 0xFFFFFF, 6, 16, QChar('0'))
                      .arg(expected.pixel(x, y) & 0xFFFFFF, 6, 16, QChar('0'));
        marked.setPixel(x, y, qRgb(255, 0, 0));
      }
    if (differing > 0) marked.save(QString("grid_picture_differs_") + name);
    EXPECT_EQ(differing, 0) << "pixels differ from " << kept << ", first " << first.toStdString();
  }
};

TEST_F(GridPicture, TheGridDrawsItsKeptPicture) {
  openFixture();
  expectKeptPicture(draw(), "grid_editor.png");
}

// With the faces' own widths the current event's row (a controller, in its colour) is wider than
// the area: the part outside it is not inverted.
TEST_F(GridPicture, ARowWiderThanTheAreaKeepsItsOverhangUninverted) {
  openFixture();
  currentEvent = seekTime(editTrackFirst, SONG_START + 800);
  ASSERT_EQ(getKind(currentEvent), 0xB0);
  expectKeptPicture(draw(false), "grid_editor_wide_row.png");
}

// The current event's row is kept as a picture by the window's resources and shown again while
// it stays the same. Whatever changes the row's pixels draws it anew: an edit of the current
// event, another current event, the fonts made anew. Each picture drawn with the kept rows is
// the one a fresh window draws, and its row is not the row before the change.
TEST_F(GridPicture, TheKeptRowFollowsWhatTheRowShows) {
  openFixture();
  QtDrawingResources window;
  makeFonts(window, true);
  currentEvent = seekTime(editTrackFirst, SONG_START);
  while (!isChainEnd(currentEvent) && !(getKind(currentEvent) == 0x90 && getData1(currentEvent) == 60)) currentEvent = nextEvent(currentEvent);
  ASSERT_FALSE(isChainEnd(currentEvent)) << "the note at the start";
  const QImage first = draw(window);
  EXPECT_EQ(draw(window), first) << "the row shown again from its picture";
  const auto rowOf = [](const QImage& image) {
    const GridGeometry g = gridGeometry();
    return image.copy(g.gridLeft, g.areaTop, g.gridWidth, unitH);
  };
  struct Change {
    const char* name;
    std::function<void()> apply;
  };
  const Change changes[] = {
      {"the current note's velocity edited", [] { setData2(currentEvent, 99); }},
      {"its pitch edited", [] { setData1(currentEvent, 61); }},
      {"another current event", [] { currentEvent = nextEvent(currentEvent); }},
      {"the fonts made anew with the faces' own widths", [&] { makeFonts(window, false); }},
  };
  for (const Change& change : changes) {
    const QImage before = draw(window);
    change.apply();
    QtDrawingResources fresh;
    fresh.fonts = window.fonts;
    fresh.fontsCreated = true;
    const QImage after = draw(window);
    EXPECT_EQ(after, draw(fresh)) << change.name;
    EXPECT_NE(rowOf(after), rowOf(before)) << change.name << " changes the row";
  }
}

}  // namespace
