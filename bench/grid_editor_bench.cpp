// Painting the grid editor full-screen (1920 x 1080, offscreen Qt) over tracks of 1,000, 10,000
// and 100,000 notes with a volume controller every 32 ticks, against painting the same number of
// plain rectangles with QPainter in the same run.
//
// The notes have the same density in every track (one every 8 ticks, 96 long, pitches rising
// and falling through 48..89), so a longer track has more notes but the screen shows as many:
// the repaint should cost the same. Units are those of a 1920 x 1080 window (unitW 24, unitH
// 40); the view is in the middle of the track at time zoom 8. Three figures per track, the
// best and the median of 60 runs each, the three taken in turn: the full repaint of the editor
// area, the grid redrawn one page later (scrolling), and the reference rectangles. Goal: the
// full repaint under 8 ms and within 3 times the reference.
//
//   QT_QPA_PLATFORM=offscreen build-*/bench/vlm_bench_grid_editor
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "editors/editor_frame.h"
#include "editors/grid_editor.h"
#include "engine/pool.h"
#include "model/chain_walk.h"
#include "model/engine_state.h"
#include "model/free_chain.h"
#include "model/song_records.h"
#include "model/song_settings.h"
#include "model/song_structure.h"
#include "platform/memory/global_memory.h"
#include "platform/windowing/qt/qt_draw_context.h"
#include "views/field_drawing.h"
#include "views/layout_units.h"

namespace {

constexpr int RUNS = 60;
constexpr int WIDTH = 1920, HEIGHT = 1080;

std::uint16_t tableSelector = 0, arrangementSelector = 0;

bool setUpSong() {
  EngineState& s = engineState();
  std::memset(&s, 0, sizeof s);
  s.stopped = 1;
  s.memBlocksWanted = 40;
  if (buildPool() != 0) return false;
  tableSelector = globalAlloc(sizeof(PatternRecord) * PATTERN_COUNT, true);
  arrangementSelector = globalAlloc(sizeof(ArrangementEntry) * ARRANGEMENT_ALLOCATED, true);
  s.trackTable = globalLock(tableSelector);
  s.arrangement = globalLock(arrangementSelector) + sizeof(ArrangementEntry);
  return startUpSongStructure() == 1;
}

struct TimedSlot {
  std::uint32_t time;
  EventSlot slot;
};

// notes note-ons with their note-offs and the controllers, written as track 0 of pattern 0.
bool writeTrack(int notes) {
  std::vector<TimedSlot> timed;
  timed.reserve(static_cast<std::size_t>(notes) * 2 + static_cast<std::size_t>(notes) / 4 + 1);
  for (int i = 0; i < notes; ++i) {
    const std::uint32_t on = 3072 + 8u * static_cast<std::uint32_t>(i);
    const int step = i % 84;
    const auto pitch = static_cast<std::uint8_t>(48 + (step < 42 ? step : 83 - step));
    const auto velocity = static_cast<std::uint8_t>(40 + i % 80);
    timed.push_back({on, makeEventSlot(pitch, velocity, on, 0x90)});
    timed.push_back({on + 96, makeEventSlot(pitch, 64, on + 96, 0x80)});
    if (i % 4 == 0) timed.push_back({on, makeEventSlot(7, static_cast<std::uint8_t>(i % 128), on, 0xB0)});
  }
  std::stable_sort(timed.begin(), timed.end(), [](const TimedSlot& a, const TimedSlot& b) { return a.time < b.time; });
  FarPtr at = beginChain();
  for (const TimedSlot& s : timed)
    if (!putSlot(at, s.slot)) return false;
  if (!terminateChain(at)) return false;
  const FarPtr lastChunk = engineState().writeChunk;
  const FarPtr first = engineState().recStart;
  detachChain();
  TrackRecord& t = trackRecord(0, 0);
  t.chunkCount = 0;
  countChain(lastChunk, 0, 0);
  t.firstEvent = t.playEvent = first;
  t.hasData = 1;
  return true;
}

void releaseTrack0() {
  TrackRecord& t = trackRecord(0, 0);
  if (t.hasData) releaseChain(t.firstEvent, t.chunkCount);
  t.hasData = 0;
  t.chunkCount = 0;
}

struct Figure {
  double best, median;
};

Figure figureOf(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return {times.front(), times[times.size() / 2]};
}

// The runs of the three measures taken in turn, so that the load of a shared machine falls on
// all of them alike and the ratio holds even when the times wander.
template <class A, class B, class C>
std::array<Figure, 3> timeInTurn(A a, B b, C c) {
  std::array<std::vector<double>, 3> times;
  const auto timed = [](auto& run) {
    const auto start = std::chrono::steady_clock::now();
    run();
    const std::chrono::duration<double, std::milli> d = std::chrono::steady_clock::now() - start;
    return d.count();
  };
  for (int i = 0; i < RUNS; ++i) {
    times[0].push_back(timed(a));
    times[1].push_back(timed(b));
    times[2].push_back(timed(c));
  }
  return {figureOf(times[0]), figureOf(times[1]), figureOf(times[2])};
}

// The notes the grid shows from firstVisibleTick on.
int visibleNotes(const GridGeometry& g) {
  int n = 0;
  const Tick last = lastVisibleTick();
  for (FarPtr e = seekTime(editTrackFirst, static_cast<std::uint32_t>(firstVisibleTick)); !isChainEnd(e) && static_cast<Tick>(getTime(e)) <= last;
       e = nextEvent(e)) {
    const int pitch = getData1(e);
    if ((getKind(e) & 0xF0) == 0x90 && pitch >= lowestPitch && pitch < lowestPitch + g.visibleSemitones) ++n;
  }
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication app(argc, argv);
  if (!setUpSong()) {
    std::fprintf(stderr, "no song memory\n");
    return 1;
  }
  unitW = 24;
  unitH = 40;
  fontCharWidth = 23;
  tinyLineHeight = 16;
  QtDrawingResources resources;
  const auto fonts = fontSpecs();
  // As the main window makes them: the face stretched to the character width asked for.
  for (std::size_t i = 0; i < 4; ++i) {
    QFont f;
    f.setStyleHint(fonts[i].fixedPitch ? QFont::Monospace : QFont::SansSerif);
    f.setFamily(fonts[i].fixedPitch ? QStringLiteral("Monospace") : QStringLiteral("Sans Serif"));
    f.setFixedPitch(fonts[i].fixedPitch);
    f.setPixelSize(std::max(1, fonts[i].height));
    f.setWeight(fonts[i].weight >= 700 ? QFont::Bold : QFont::Normal);
    const int natural = QFontMetrics(f).averageCharWidth();
    if (natural > 0 && fonts[i].width > 0) f.setStretch(std::clamp(100 * fonts[i].width / natural, 1, 4000));
    resources.fonts[i] = f;
  }
  resources.fontsCreated = true;
  QImage image(WIDTH, HEIGHT, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::lightGray);

  installGridEditor();
  engineState().stepPos = 3072;
  songSettings().gridLane = 7;
  songSettings().gridSplit = static_cast<std::int16_t>(52 * unitW * 5 / 6);
  std::printf("grid editor at %d x %d (unitW %d, unitH %d), best and median of %d runs\n", WIDTH, HEIGHT, unitW, unitH, RUNS);
  std::printf("%8s %8s | %-15s   %-15s   %-15s | %s\n", "notes", "visible", "repaint ms", "page ms", "rects ms",
              "ratio");
  std::printf("%8s %8s | %6s %6s   %6s %6s   %6s %6s | %6s %6s\n", "", "", "best", "median", "best", "median", "best",
              "median", "best", "median");
  for (int notes : {1000, 10000, 100000}) {
    if (!writeTrack(notes)) {
      std::fprintf(stderr, "pool too small for %d notes\n", notes);
      return 1;
    }
    editorMode = EDITOR_MODE_GRID;
    if (openEditor(0, 0) != 1) return 1;
    const Tick middle = 3072 + 8 * notes / 2;
    QPainter painter(&image);
    QtDrawContext dc(resources);
    dc.begin(&painter);
    // As the window's handlers leave the context.
    dc.setTextAlign(TextAlign::Right);
    dc.setTransparent(true);
    setCurrentDc(&dc);
    redrawGrid(middle);
    const GridGeometry g = gridGeometry();
    const int shown = visibleNotes(g);
    drawEditor();
    if (notes == 10000) image.save("grid_editor_bench.png");
    const Tick page = 13 * unitH * songSettings().gridTimeZoom;
    const auto [repaint, scroll, rects] = timeInTurn(
        // The editor's whole area.
        [&] {
          firstVisibleTick = middle;
          drawEditor();
        },
        // The grid one page on.
        [&] { redrawGrid(middle + page); },
        // The reference: the same number of plain rectangles of a note's size, on the same image.
        [&] {
          painter.fillRect(g.gridLeft, g.gridTop, g.split, g.gridBottom - g.gridTop, Qt::white);
          for (int k = 0; k < shown; ++k) {
            const int x = g.gridLeft + (k % g.visibleSemitones) * g.semitoneWidth;
            const int y = g.gridTop + (k * 37) % (g.gridBottom - g.gridTop - 12);
            painter.fillRect(x + 1, y, g.semitoneWidth - 2, 12, k % 7 == 0 ? Qt::black : Qt::gray);
          }
        });
    setCurrentDc(nullptr);
    dc.end();
    painter.end();
    std::printf("%8d %8d | %6.3f %6.3f   %6.3f %6.3f   %6.3f %6.3f | %6.2f %6.2f\n", notes, shown, repaint.best,
                repaint.median, scroll.best, scroll.median, rects.best, rects.median, repaint.best / rects.best,
                repaint.median / rects.median);
    closeEditor();
    releaseTrack0();
  }
  freePool();
  return 0;
}
