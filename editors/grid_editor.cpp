/*
 * Shows one track as a piano roll, pitch across and time downwards, with a keyboard strip, a value
 * lane for one kind of event and a one-row list, and runs the mouse tools that edit it. The view
 * object passes a click to a tool; a dragging tool polls the pointer in its own loop until the
 * button is released, then leaves a redraw request that the periodic tick carries out. Three time
 * scales meet here: track ticks as stored in the slots, view ticks (track plus positionOffset) and
 * song ticks (track plus entryOffset). Tools that insert, remove or move slots take the undo
 * snapshot first, change the chain inside an engine pause and relocate the edited track before
 * that pause ends.
 */
#include "editors/grid_editor.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "editors/audition.h"
#include "editors/event_list.h"
#include "editors/event_row.h"
#include "editors/note_edit.h"
#include "model/chain_order.h"
#include "model/chain_walk.h"
#include "model/engine_pause.h"
#include "model/engine_requests.h"
#include "model/engine_state.h"
#include "model/name_tables.h"
#include "model/position_format.h"
#include "model/song_records.h"
#include "model/song_settings.h"
#include "model/time_base.h"
#include "platform/windowing/cursor.h"
#include "platform/windowing/message_box.h"
#include "processing/quantize.h"
#include "processing/track_playback.h"
#include "resources/virtual_keys.h"
#include "views/field_drawing.h"
#include "views/layout_units.h"
#include "views/mouse_input.h"
#include "views/transport_panel.h"
#include "views/value_fields.h"

// The pitch of the leftmost column. Changing it moves the pane sideways; computeGridGeometry
// lowers it by octaves when the columns would run past pitch 127.
int lowestPitch = 48;
// A view tick, so positionOffset is already in it. Take positionOffset off before comparing it
// with the time stored in a slot.
Tick firstVisibleTick = SONG_START;
// Kind, velocity and length form the template of the next inserted note. Clicking a note copies
// its values here, and the velocity lane and the length drag update them too.
std::uint8_t newNoteKind = 0x90;
std::uint8_t newNoteVelocity = 64;
Tick newNoteLength = 192;

namespace {

// A press held this long turns from a click into a drag; a shorter one stays a click.
constexpr int HOLD_MS = 200;
constexpr int ERASE_PAUSE_MS = 75;
constexpr int SELECT_CMD_ALL = 3217;
constexpr int SELECT_CMD_TOGGLE = 3218;
constexpr int SELECT_CMD_FOLLOWING = 3219;
constexpr int SELECT_CMD_EQUAL = 3220;
constexpr int SELECT_CMD_LOWER = 3221;

// The tools and commands set these two flags and tick() clears them, so several changes between
// two ticks cost one redraw.
bool gridRedrawPending = false;
Tick gridRedrawTick = 0;
bool rowRedrawPending = false;
int playLineY = -1;     // the position line as drawn, -1 when none
// The view tick the line was last drawn for. It is compared with the playing position to leave the
// line alone until it has moved by more than a pixel row.
Tick playLineTick = -1;
int markerPitch = -1;   // the key under the pointer the keyboard strip marks, -1 when none

DrawContext* dc() { return currentDc(); }
WindowHost* host() { return windowHost(); }

Rect rectOf(int l, int t, int r, int b) {
  return {static_cast<std::int16_t>(l), static_cast<std::int16_t>(t), static_cast<std::int16_t>(r),
          static_cast<std::int16_t>(b)};
}

// One pixel row stands for gridTimeZoom ticks and the pane is 13 units high. With unitH 16 and
// zoom 4 a screen is 13 * 16 * 4 = 832 ticks.
Tick screenTicks() { return 13 * unitH * std::max<int>(songSettings().gridTimeZoom, 1); }
int timeZoom() { return std::clamp<int>(songSettings().gridTimeZoom, 1, 32); }
Tick noteValue() { return std::max<Tick>(songSettings().editNoteLength, 1); }
// snapToGrid and the quantizer take the grid as steps per whole note, not as a length in ticks.
// noteValue() is at least 1, which keeps this division defined.
int snapValue() { return static_cast<int>(TICKS_PER_WHOLE / noteValue()); }

bool keyHeld(std::uint16_t key) { return host() != nullptr && host()->keyDown(key); }
// Bit 1 of `code` is the left button and bit 2 the right one; with both bits set either button
// counts.
bool buttonHeld(int code) {
  if (host() == nullptr) return false;
  bool held = false;
  if (code & 1) held = held || host()->keyDown(KEY_LBUTTON);
  if (code & 2) held = held || host()->keyDown(KEY_RBUTTON);
  return held;
}

// Waits while the button of `code` is held, at most `ms`; true when it is still held then.
bool heldFor(int code, int ms) {
  WindowHost* h = host();
  // Without a window host the press counts as a short click, so no drag loop starts.
  if (h == nullptr) return false;
  const std::int32_t start = h->milliseconds();
  while (buttonHeld(code)) {
    if (h->milliseconds() - start >= ms) return true;
    h->pumpInput();
  }
  return false;
}

void pauseMs(int ms) {
  WindowHost* h = host();
  if (h == nullptr) return;
  const std::int32_t start = h->milliseconds();
  while (h->milliseconds() - start < ms) h->pumpInput();
}

// Clears the poll's button flags once the action is over.
void endAction() {
  // The tools wait for the release in loops of their own, so the flags the poll gathered for this
  // press are stale by now and must not start a second action.
  leftDown = rightDown = 0;
  leftPressed = rightPressed = 0;
}

// A tool's cursor for as long as the tool acts; the arrow comes back after it.
class ToolCursor {
 public:
  explicit ToolCursor(CursorShape shape) : shape_(shape) { setCursorShape(shape); }
  ~ToolCursor() { setArrowCursor(); }
  // A copy would have a destructor of its own and set the arrow while the first object's tool is
  // still acting.
  ToolCursor(const ToolCursor&) = delete;
  ToolCursor& operator=(const ToolCursor&) = delete;
  // The undo snapshot shows the wait cursor and ends on the arrow; the tool's comes back.
  void snapshot() const {
    takeEditorSnapshot();
    setCursorShape(shape_);
  }

 private:
  CursorShape shape_;
};

// The 4-pixel strip at the split, from the keyboard strip down to the grid's bottom.
bool onSplitStrip(const GridGeometry& g, int x, int y) {
  // The strip begins on splitX itself, which is also the last pixel column of the note pane.
  // click() therefore tests the strip before it picks a note tool.
  return x >= g.splitX && x < g.splitX + 4 && y >= g.keyTop && y < g.gridBottom;
}

// findNoteOff reports through `open` whether the note is closed; any count but 0 gives 0 here.
// Callers must test for 0 before reading the note-off's time or its selection mark.
FarPtr noteOffOf(FarPtr noteOn) {
  int open = 0;
  const FarPtr off = findNoteOff(noteOn, open);
  return open == 0 ? off : 0;
}

// The result is 0 for a note without note-off, which takeClickedNote uses to leave the template
// length alone.
Tick noteLength(FarPtr noteOn) {
  const FarPtr off = noteOffOf(noteOn);
  return off == 0 ? 0 : static_cast<Tick>(getTime(off) - getTime(noteOn));
}

// --- Drawing ---------------------------------------------------------------------------------

// The marker of the key under the pointer: a red bar over the top quarter of its column in the
// keyboard strip, which shows on white and black keys alike. Drawn with the strip.
Rect markerRect(const GridGeometry& g, int pitch) {
  const int x = xOfPitch(g, pitch);
  return rectOf(x, g.keyTop, x + g.semitoneWidth, g.keyTop + std::max((g.gridTop - g.keyTop) / 4, 1));
}

// Starts one octave before the first column and ends one after the last, so keys cut by either
// edge are still drawn; the clip trims what sticks out.
void drawKeyboard(const GridGeometry& g) {
  DrawContext& d = *dc();
  const Rect strip = rectOf(g.gridLeft, g.keyTop, g.splitX + 1, g.gridTop);
  d.setClipRect(strip);
  const int sw = g.semitoneWidth;
  const int stripHeight = g.gridTop - g.keyTop;
  // White keys: where each starts within the octave and how wide it is, in half semitones.
  static constexpr int WHITE_START[7] = {0, 3, 7, 10, 13, 17, 21};
  static constexpr int BLACK[5] = {1, 3, 6, 8, 10};
  const int firstOctave = lowestPitch / 12 - 1;
  const int lastOctave = (lowestPitch + g.visibleSemitones) / 12 + 1;
  // White keys as white areas with a black line between neighbours, black keys over them: all
  // the black in one list.
  d.fillRect(strip, BRUSH_WHITE);
  static std::vector<Rect> black;
  black.clear();
  for (int octave = firstOctave; octave <= lastOctave; ++octave) {
    const int base = g.gridLeft + (octave * 12 - lowestPitch) * sw;
    for (int k = 0; k < 7; ++k) {
      // The starts are in half semitones, hence the division by 2. With 8-pixel columns the second
      // white key begins at 3 * 8 / 2 = 12 pixels, in the middle of the black key that covers its
      // upper part.
      const int l = base + WHITE_START[k] * sw / 2;
      black.push_back(rectOf(l, g.keyTop, l + 1, g.gridTop));
    }
    for (int k : BLACK) black.push_back(rectOf(base + k * sw, g.keyTop, base + (k + 1) * sw, g.keyTop + stripHeight * 2 / 3));
  }
  black.push_back(rectOf(strip.left, g.gridTop - 1, strip.right, g.gridTop));
  d.fillRects(black, BRUSH_BLACK);
  // Comes after the black keys, since a marker under a black key would be hidden by them.
  if (markerPitch >= 0) d.fillRect(markerRect(g, markerPitch), BRUSH_RED);
  // The octave names over every C.
  const int oldFont = selectFont(d, FONT_TINY);
  const Colour oldColour = d.setTextColour(rgb(255, 0, 0));
  const bool oldTransparent = d.setTransparent(false);
  const TextAlign oldAlign = d.setTextAlign(TextAlign::Left);
  // Octaves 0 to 10 hold the Cs from pitch 0 to 120; the loop above may run past both ends, but
  // names are asked for valid pitches alone.
  for (int octave = std::max(firstOctave, 0); octave <= std::min(lastOctave, 10); ++octave) {
    const int pitch = octave * 12;
    std::string name = noteName(pitch);
    name.erase(0, name.find_first_not_of(' '));
    d.textOut(g.gridLeft + (pitch - lowestPitch) * sw + 1, g.gridTop - 14, name);
  }
  d.setTextAlign(oldAlign);
  d.setTransparent(oldTransparent);
  d.setTextColour(oldColour);
  selectFont(d, oldFont);
  d.clearClip();
}

void hLine(DrawContext& d, int x1, int x2, int y) {
  const DrawPoint points[2] = {{x1, y}, {x2, y}};
  d.polyline(points);
}

// The time lines of the visible rows, walked from the signature map: per bar its sub-divisions
// and beats (a dotted beat, a light grey sub-division), then the bar line over them (black), then
// its number (its place; the text is made when drawn). `line(y, kind)` and `number(bar, x, y)`
// are called in drawing order.
enum class TimeLine { Sub, Beat, Bar };
template <class Line, class Number>
void walkTimeLines(const GridGeometry& g, int textHeight, Line line, Number number) {
  const int zoom = timeZoom();
  // The number of rows that must stay free between two thin lines. At zoom 11 or less just lines
  // that fall on the same row are dropped; at 12 to 31 two lines must be at least 2 rows apart, at
  // 32 at least 3.
  const int gap = zoom <= 11 ? 0 : (zoom <= 31 ? 1 : 2);
  // Song positions of the visible rows.
  const Tick toSong = entryOffset - positionOffset;
  // A view tick less positionOffset is a track tick, and plus entryOffset a song tick. The
  // signature map is in song ticks, so the walk runs in those and goes back to track ticks for
  // yOfTick.
  const Tick from = firstVisibleTick + toSong;
  const Tick to = lastVisibleTick() + toSong;
  FarPtr sig = signatureAt(std::max<Tick>(from, 0));
  if (sig == 0 || isChainEnd(sig)) return;
  Signature s = signatureOf(sig);
  Tick sigTime = static_cast<Tick>(getTime(sig));
  FarPtr nextSig = nextEvent(sig);
  Tick bar = sigTime;
  // Jumps to the start of the bar that holds `from` without walking the bars before it. With the
  // signature at 0, bars of 768 ticks and `from` at 2000, 2000 / 768 is 2 and the walk starts at
  // 1536.
  if (from > sigTime) bar = sigTime + (from - sigTime) / s.barLength() * s.barLength();
  int lastY = -1000;
  const bool groove = songSettings().hideGroove == 0;
  const Tick sub = noteValue();
  while (bar <= to) {
    // A signature takes effect at its own time, and the bar count restarts there.
    if (!isChainEnd(nextSig) && static_cast<Tick>(getTime(nextSig)) <= bar) {
      sig = nextSig;
      s = signatureOf(sig);
      sigTime = static_cast<Tick>(getTime(sig));
      bar = sigTime;
      nextSig = nextEvent(sig);
    }
    Tick barEnd = bar + s.barLength();
    // A signature change inside a bar cuts that bar short, so that its beats do not run on into
    // the new measure.
    if (!isChainEnd(nextSig)) barEnd = std::min<Tick>(barEnd, static_cast<Tick>(getTime(nextSig)));
    const Tick beat = s.beatLength();
    // The lines of this bar: sub-divisions and beats first, the bar line over them.
    Tick nextSub = bar + sub, nextBeat = bar + beat;
    while (true) {
      const Tick t = std::min(nextSub, nextBeat);
      if (t >= barEnd || t > to) break;
      // Where a beat and a sub-division meet, both counters advance and the line is drawn once, as
      // a beat. With sub-divisions of 96 and beats of 192, tick 96 gives a sub-division and tick
      // 192 a beat.
      const bool isBeat = t == nextBeat;
      if (isBeat) nextBeat += beat;
      if (t == nextSub) nextSub += sub;
      // Hiding the groove drops the sub-divisions alone; beats and bar lines stay.
      if (!isBeat && !groove) continue;
      const int y = yOfTick(g, t - entryOffset);
      if (y < g.gridTop || y >= g.gridBottom || y - lastY <= gap) continue;
      line(y, isBeat ? TimeLine::Beat : TimeLine::Sub);
      lastY = y;
    }
    const int y = yOfTick(g, bar - entryOffset);
    if (y >= g.gridTop && y < g.gridBottom) line(y, TimeLine::Bar);
    const int yEnd = yOfTick(g, barEnd - entryOffset);
    // The number needs more rows than the text is high, both in the bar as a whole and in what
    // shows below the pane's top. For a bar that began above the view it is held at the top, so
    // the first visible bar is still labelled.
    if (yEnd - y > textHeight && yEnd > g.gridTop + textHeight) number(bar, g.gridLeft + 2, std::max(y + 1, g.gridTop + 1));
    lastY = y;
    bar = barEnd;
  }
}

int barNumberHeight(DrawContext& d) {
  const int oldFont = selectFont(d, FONT_TINY);
  const int height = d.textMetrics().height;
  selectFont(d, oldFont);
  return height;
}

// The note pane's white, but for the rows a sub-division or bar line covers from end to end
// (it is drawn over them at once).
void fillPane(const GridGeometry& g) {
  DrawContext& d = *dc();
  static std::vector<int> covered;
  covered.clear();
  walkTimeLines(g, barNumberHeight(d), [](int y, TimeLine kind) {
    // A beat is left out because its line is dotted: the gaps between the dots need the white
    // below them.
    if (kind != TimeLine::Beat) covered.push_back(y);
  }, [](Tick, int, int) {});
  // The walk reports a bar line after the sub-divisions of its bar, so the rows do not arrive in
  // ascending order, and the band loop needs them so.
  std::sort(covered.begin(), covered.end());
  static std::vector<Rect> bands;
  bands.clear();
  int top = g.gridTop;
  for (int y : covered) {
    if (y > top) bands.push_back(rectOf(g.gridLeft, top, g.splitX + 1, y));
    // The maximum copes with a row reported twice. With the top at 100 and rows 120, 120 and 130
    // the bands are 100 to 119, 121 to 129 and 131 to the bottom.
    top = std::max(top, y + 1);
  }
  if (g.gridBottom > top) bands.push_back(rectOf(g.gridLeft, top, g.splitX + 1, g.gridBottom));
  d.fillRects(bands, BRUSH_WHITE);
}

void drawTimeLines(const GridGeometry& g) {
  DrawContext& d = *dc();
  const int x1 = g.gridLeft, x2 = g.splitX + 1;
  const int oldFont = selectFont(d, FONT_TINY);
  const Colour oldColour = d.setTextColour(rgb(255, 0, 0));
  const TextAlign oldAlign = d.setTextAlign(TextAlign::Left);
  const bool oldTransparent = d.setTransparent(true);
  // The fills go out as runs of one colour, each before the next line or number of another kind.
  static std::vector<Rect> run;
  // The list is static to keep its storage between drawings, so it has to be emptied before use.
  run.clear();
  BrushId runBrush = BRUSH_NONE;
  const auto flush = [&] {
    if (!run.empty()) d.fillRects(run, runBrush);
    run.clear();
  };
  walkTimeLines(
      g, d.textMetrics().height,
      [&](int y, TimeLine kind) {
        if (kind == TimeLine::Beat) {
          // The beat is drawn at once while fills wait in `run`. Sending the waiting fills first
          // keeps the order of the walk, in which a later line lies over an earlier one.
          flush();
          d.selectPen(PEN_DOTTED);
          hLine(d, x1, x2, y);
        } else {
          const BrushId brush = kind == TimeLine::Bar ? BRUSH_BLACK : BRUSH_LIGHT_GREY;
          // The waiting run still belongs to the old brush, so it must go out before runBrush
          // changes.
          if (brush != runBrush) flush();
          runBrush = brush;
          run.push_back(rectOf(x1, y, x2, y + 1));
        }
      },
      [&](Tick bar, int x, int y) {
        flush();
        const std::string position = formatPosition(bar);
        // The first four characters of a formatted position are the bar; leading blanks are cut so
        // that the number starts at x.
        std::string number = position.substr(0, 4);
        number.erase(0, number.find_first_not_of(' '));
        d.textOut(x, y, number);
      });
  flush();
  // The beats leave the dotted pen selected, so the black one is put back for whatever draws next.
  d.selectPen(PEN_BLACK);
  d.setTransparent(oldTransparent);
  d.setTextAlign(oldAlign);
  d.setTextColour(oldColour);
  selectFont(d, oldFont);
}

// A forward walk over the events of a chain reading the slot bytes in place: the drawing's inner
// loop, where a call per field would cost more than the drawing.
struct SlotWalk {
  // `slot` and `bytes` are the far and the host address of the same slot and must move together.
  // Byte 5 holds the kind, bytes 0 and 1 the data.
  FarPtr slot;
  const std::uint8_t* bytes;
  // Settles at once, so a walk may be started on a link or a continuation slot and still begin
  // with a real event.
  explicit SlotWalk(FarPtr first) : slot(first), bytes(farToHost(first)) { settle(); }
  // A link is seen here just when its target is 0, because settle() crosses the others. Such a
  // broken-off chain ends the walk like END does.
  bool more() const { return bytes[5] != END && bytes[5] != LINK_NEXT; }
  std::uint8_t kind() const { return bytes[5]; }
  // The time is 20 bits wide, low byte first, and the high half of byte 4 is not part of it: the
  // selection mark lives in that byte. Bytes 00, 03 and 00 give 0x300, which is 768.
  Tick time() const { return static_cast<Tick>(bytes[2] | bytes[3] << 8 | (bytes[4] & 0x0F) << 16); }
  void next() {
    step();
    settle();
  }

 private:
  void step() {
    slot += SLOT_SIZE;
    bytes += SLOT_SIZE;
  }
  // Crosses links and skips the continuation slots of multi-slot events.
  void settle() {
    for (;;) {
      const std::uint8_t k = bytes[5];
      if (k == LINK_NEXT) {
        // A link slot holds the far address of the next chunk in its first bytes; the chunk's
        // events begin FIRST_EVENT_OFFSET after that address.
        const FarPtr target = loadFar(bytes);
        if (target == 0) return;
        slot = target + FIRST_EVENT_OFFSET;
        bytes = farToHost(slot);
        continue;
      }
      if (k == END || isEventKind(k)) return;
      step();
    }
  }
};

// The notes' fills in drawing order: a bar from the note's start row to its note-off row (to the
// bottom without note-off), black when selected, with its velocity as a white line down the
// middle.
struct NoteFill {
  Rect bar;
  Rect velocity;  // empty when the note is too narrow or short for it
  int pitch;
  bool selected;
};
// Collected by addNote and then drawn by drawNoteFills, which keeps pointers into it. Nothing may
// be added while those pointers are in use.
std::vector<NoteFill> noteFills;

void addNote(const GridGeometry& g, FarPtr on, FarPtr off) {
  const int minHeight = std::max(unitH / 8, 1);
  const int sw = g.semitoneWidth;
  int y2 = g.gridBottom;
  bool selected = false;
  if (off != 0) {
    // The note ended above the view. Both sides are track ticks, since positionOffset is taken off
    // the view tick.
    if (static_cast<Tick>(getTime(off)) < firstVisibleTick - positionOffset) return;
    y2 = std::min(yOfTick(g, static_cast<Tick>(getTime(off))), g.gridBottom);
    // The selection mark of a note is kept in its note-off slot, so a note without note-off cannot
    // show as selected.
    selected = (farToHost(off)[4] & MARK_SELECTED) != 0;
  }
  const int y1 = std::max(yOfTick(g, static_cast<Tick>(getTime(on))), g.gridTop);
  // A very short note still gets a visible bar of minHeight rows, unless the bottom of the pane
  // cuts it.
  const int bottom = std::min(y1 + std::max(y2 - y1, minHeight), g.gridBottom);
  if (bottom <= y1) return;
  const int pitch = getData1(on);
  const int x = g.gridLeft + (pitch - lowestPitch) * sw;
  // The bar leaves one pixel free on either side of its column, so that neighbouring pitches stay
  // apart.
  NoteFill n{rectOf(x + 1, y1, std::min(x + sw - 1, g.splitX + 1), bottom), rectOf(0, 0, 0, 0), pitch, selected};
  if (sw >= 5) {
    // The line's length is the bar's height scaled by velocity. For a bar from row 10 to row 74
    // and velocity 100, v is 64 * 100 / 128 = 50 and the line fills rows 11 to 60. It stays off
    // the bar's first row, and a line with no rows left is not added.
    const int v = std::max((bottom - y1) * getData2(on) / 128, 1);
    const int lx = x + (sw - 3) / 2;
    const int end = std::min(y1 + v, bottom - 1) + 1;
    if (end > y1 + 1) n.velocity = rectOf(lx, y1 + 1, lx + 1, end);
  }
  noteFills.push_back(n);
}

// Notes of one pitch share a column, and only there can one bar cover another. A note whose bar
// lies clear of every earlier bar of its pitch may be drawn at any time: those go out as three
// lists (grey, black, white); the others follow one by one in their order, each over the ones
// it overlaps.
void drawNoteFills() {
  DrawContext& d = *dc();
  static int top[128], bottom[128];
  static bool used[128];
  std::fill(std::begin(used), std::end(used), false);
  static std::vector<Rect> grey, black, white;
  static std::vector<const NoteFill*> inOrder;
  grey.clear();
  black.clear();
  white.clear();
  inOrder.clear();
  for (const NoteFill& n : noteFills) {
    // Masked so that the index stays within the 128 columns of the tables.
    const int p = n.pitch & 0x7F;
    if (!used[p]) {
      top[p] = n.bar.top;
      bottom[p] = n.bar.bottom;
      used[p] = true;
    } else {
      // top and bottom span all earlier bars of the pitch, gaps included. After bars 10 to 20 and
      // 30 to 40, a bar from 22 to 28 counts as not clear and is drawn in order. That is slower
      // but gives the same picture.
      const bool clear = n.bar.bottom <= top[p] || n.bar.top >= bottom[p];
      top[p] = std::min<int>(top[p], n.bar.top);
      bottom[p] = std::max<int>(bottom[p], n.bar.bottom);
      if (!clear) {
        inOrder.push_back(&n);
        continue;
      }
    }
    (n.selected ? black : grey).push_back(n.bar);
    if (n.velocity.bottom > n.velocity.top) white.push_back(n.velocity);
  }
  d.fillRects(grey, BRUSH_GREY);
  d.fillRects(black, BRUSH_BLACK);
  d.fillRects(white, BRUSH_WHITE);
  for (const NoteFill* n : inOrder) {
    d.fillRect(n->bar, n->selected ? BRUSH_BLACK : BRUSH_GREY);
    if (n->velocity.bottom > n->velocity.top) d.fillRect(n->velocity, BRUSH_WHITE);
  }
}

// Where the last drawing's walk began, for the next drawing: a repaint, a scroll by a page or a
// step finds its place from there within a few chunks, where a seek from the track's start passes
// every chunk before it (the cost of a long track). Used only for the chain it was found in and
// while the count of edit pauses stands still: every change of the track (the tools, undo,
// quantizing, a recording taken over) happens inside such a pause, and may move or free the
// chunk.
struct SeekMemory {
  FarPtr chain = 0;
  std::uint32_t pauses = 0;
  FarPtr chunk = 0;  // the first event of the chunk the walk began in
};
SeekMemory seekMemory;

// seekTime(editTrackFirst, t) through the memory.
FarPtr seekForDrawing(std::uint32_t t) {
  FarPtr start = editTrackFirst;
  // All three conditions are needed: a remembered chunk, the same chain, and no edit pause since.
  // If one fails, the pointer may lead into a chunk that has been freed or reused.
  if (seekMemory.chunk != 0 && seekMemory.chain == editTrackFirst && seekMemory.pauses == editPauseCount()) {
    const FarPtr before = chunkStartBefore(seekMemory.chunk, t);
    // 0 means that no starting chunk was found from the remembered one, and the search falls back
    // to the start of the track.
    if (before != 0) start = before;
  }
  const FarPtr chunk = skipChunksBefore(start, t);
  // The first chunk is stored as 0, because starting from it saves nothing over the ordinary
  // search.
  seekMemory = {editTrackFirst, editPauseCount(), chunk != editTrackFirst ? chunk : 0};
  return walkToTime(chunk, t);
}

// The notes from gridTimeZoom x 768 ticks before the first visible tick (so that long notes that
// started earlier are found) to the last visible tick, paired with their note-offs in the same
// walk: per kind and pitch the open note-ons form a stack, as findNoteOff nests them. Notes still
// open at the last visible tick look for their note-off beyond it.
//
// Returns where the walk began (the lane walks on from there), 0 without a track.
FarPtr drawNotes(const GridGeometry& g) {
  if (editTrackFirst == 0) return 0;
  constexpr int DEPTH = 4;
  static FarPtr open[16 * 128][DEPTH];
  static std::uint8_t depth[16 * 128];
  // Clearing the depths is enough. Entries of `open` are read below the depth alone, so old
  // pointers in the large table do no harm.
  std::memset(depth, 0, sizeof depth);
  noteFills.clear();
  const int zoom = timeZoom();
  const Tick first = firstVisibleTick - positionOffset;
  const Tick last = lastVisibleTick() - positionOffset;
  // Looking back further at a coarser zoom keeps long notes in sight: at zoom 4 the walk begins 4
  // * 768 = 3072 ticks above the view, but not before tick 0.
  const Tick from = std::max<Tick>(first - zoom * 768, 0);
  const int highest = lowestPitch + g.visibleSemitones;
  const FarPtr start = seekForDrawing(static_cast<std::uint32_t>(from));
  for (SlotWalk w(start); w.more() && w.time() <= last; w.next()) {
    const std::uint8_t kind = w.kind();
    if (kind < 0x80 || kind > 0x9F) continue;
    const int pitch = w.bytes[0] & 0x7F;
    if (pitch < lowestPitch || pitch >= highest) continue;
    // One stack per channel and pitch, so equal pitches on different channels do not close each
    // other. Channel 2 and pitch 60 give 2 * 128 + 60 = 316.
    const int key = (kind & 0x0F) * 128 + pitch;
    const FarPtr e = w.slot;
    // By the MIDI rule a note-on with velocity 0 is a note-off, and it falls through to the branch
    // that closes a note.
    if (kind >= 0x90 && (w.bytes[1] & 0x7F) != 0) {
      if (depth[key] < DEPTH) {
        open[key][depth[key]++] = e;
      } else {
        int unpaired = 0;
        const FarPtr off = findNoteOff(e, unpaired);
        addNote(g, e, unpaired == 0 ? off : 0);
      }
    } else if (depth[key] > 0) {
      // A note that ended above the view only leaves the stack.
      const FarPtr on = open[key][--depth[key]];
      if (w.time() >= first) addNote(g, on, e);
    }
  }
  // What is left on the stacks sounds on past the last visible tick. If no note-off is found at
  // all, addNote gets 0 and draws the bar to the bottom.
  for (int key = 0; key < 16 * 128; ++key) {
    while (depth[key] > 0) {
      const FarPtr on = open[key][--depth[key]];
      int unpaired = 0;
      const FarPtr off = findNoteOff(on, unpaired);
      addNote(g, on, unpaired == 0 ? off : 0);
    }
  }
  drawNoteFills();
  return start;
}

std::string laneName(int lane) {
  const char* name = controllerName(lane);
  if (name != nullptr && name[0] != 0) return name;
  std::string text = "Control    ";
  const std::string number = formatThree(lane);
  // A controller without a name of its own gets its number written into columns 8 to 10 of the
  // text.
  text.replace(8, 3, number);
  return text;
}

// The lane's kind of event and its value; false for other events.
bool laneValue(FarPtr e, int lane, int& value) {
  const std::uint8_t kind = getKind(e);
  const std::uint8_t high = kind & 0xF0;
  // Negative lanes choose a kind of event: -5 note velocity, -4 polyphonic pressure, -3 program,
  // -2 channel pressure and -1 pitch bend. From 0 up the lane is a controller number. Program and
  // channel pressure carry one data byte, so their value is the first; for the bend the second
  // byte is the coarse part.
  switch (lane) {
    case -5:
      if (!isSoundingNoteOn(e)) return false;
      value = getData2(e);
      return true;
    case -4:
      if (high != 0xA0) return false;
      value = getData2(e);
      return true;
    case -3:
      if (high != 0xC0) return false;
      value = getData1(e);
      return true;
    case -2:
      if (high != 0xD0) return false;
      value = getData1(e);
      return true;
    case -1:
      if (high != 0xE0) return false;
      value = getData2(e);
      return true;
    default:
      if (high != 0xB0 || getData1(e) != lane) return false;
      value = getData2(e);
      return true;
  }
}

void drawLaneHeader(const GridGeometry& g) {
  DrawContext& d = *dc();
  // With the split at the full width the lane has no columns, and there is nothing to draw.
  if (g.laneRight <= g.laneLeft) return;
  const Rect header = rectOf(g.laneLeft, g.keyTop, g.laneRight, g.gridTop);
  d.fillRect(header, BRUSH_WHITE);
  const int oldFont = selectFont(d, FONT_SMALL);
  const Colour oldColour = d.setTextColour(rgb(0, 0, 0));
  d.drawTextCentred(header, laneName(songSettings().gridLane), true);
  d.setTextColour(oldColour);
  selectFont(d, oldFont);
  // The short tick marks the middle of the lane, about where a bar of value 64 ends.
  const int mid = (g.laneLeft + g.laneRight) / 2;
  const DrawPoint tick[2] = {{mid, g.gridTop - unitH / 4}, {mid, g.gridTop}};
  const PenId oldPen = d.selectPen(PEN_BLACK);
  d.polyline(tick);
  d.selectPen(oldPen);
}

// The lane's events from the first visible tick on; `start` is an event at or before it where
// the walk may begin (0: sought here). The bars reach the lane's right edge, so its white is
// needed only left of the longest bar on each row.
void drawLane(const GridGeometry& g, FarPtr start = 0) {
  DrawContext& d = *dc();
  if (g.laneRight <= g.laneLeft) return;
  struct Bar {
    Rect rect;
    BrushId brush;
  };
  static std::vector<Bar> bars;
  bars.clear();
  if (editTrackFirst != 0) {
    const int lane = songSettings().gridLane;
    const Tick first = firstVisibleTick - positionOffset;
    const Tick last = lastVisibleTick() - positionOffset;
    const int width = g.laneRight - g.laneLeft;
    const int height = std::max(unitH / 8, 1);
    // Bend and controllers are coloured by their side of the centre value 64: orange below, black
    // on it, red above. The other lanes use grey, with black for a selected note and red for the
    // full value 127.
    const bool centred = lane == -1 || lane >= 0;
    if (start == 0) start = seekTime(editTrackFirst, static_cast<std::uint32_t>(std::max<Tick>(first, 0)));
    for (SlotWalk w(start); w.more() && w.time() <= last; w.next()) {
      // The walk may have begun well above the view, where the notes' walk started.
      if (w.time() < first) continue;
      const std::uint8_t kind = w.kind();
      // Tests the kind on the raw byte first, so that most slots the lane cannot show cost no
      // further call.
      if (kind < 0x90 || kind > 0xEF) continue;
      // A controller lane skips the other events on the slot's bytes.
      if (lane >= 0 && ((kind & 0xF0) != 0xB0 || (w.bytes[0] & 0x7F) != lane)) continue;
      const FarPtr e = w.slot;
      int value = 0;
      if (!laneValue(e, lane, value)) continue;
      bool selected = false;
      if (lane == -5) {
        // In the velocity lane a note counts when it has a note-off, since that slot also tells
        // whether it is selected.
        const FarPtr off = noteOffOf(e);
        if (off == 0) continue;
        selected = (farToHost(off)[4] & MARK_SELECTED) != 0;
      }
      const int y = yOfTick(g, static_cast<Tick>(getTime(e)));
      if (y < g.gridTop || y >= g.gridBottom) continue;
      // Three pixels stay free at the left. In a lane 131 pixels wide the factor is 128 / 128, so
      // value 100 gives a bar of 100 pixels.
      int length = value * (width - 3) / 128;
      // Velocity 1 would round to nothing in a narrow lane; one pixel keeps the note visible.
      if (lane == -5) length = std::max(length, 1);
      if (length <= 0) continue;
      BrushId brush = BRUSH_GREY;
      if (centred) brush = value < 64 ? BRUSH_ORANGE : (value == 64 ? BRUSH_BLACK : BRUSH_RED);
      else if (selected) brush = BRUSH_BLACK;
      else if (value > 126) brush = BRUSH_RED;
      bars.push_back({rectOf(g.laneRight - length, y, g.laneRight, std::min(y + height, g.gridBottom)), brush});
    }
  }
  // The white left of the bars, row by row, in bands of rows alike.
  static std::vector<int> covered;
  // For each pixel row, how far the longest bar reaches in from the right edge; 0 for a row
  // without a bar.
  covered.assign(static_cast<std::size_t>(std::max(g.gridBottom - g.gridTop, 0)), 0);
  for (const Bar& b : bars)
    for (int y = b.rect.top; y < b.rect.bottom; ++y) {
      int& c = covered[static_cast<std::size_t>(y - g.gridTop)];
      c = std::max(c, g.laneRight - b.rect.left);
    }
  static std::vector<Rect> white;
  white.clear();
  for (int y = g.gridTop; y < g.gridBottom;) {
    const int c = covered[static_cast<std::size_t>(y - g.gridTop)];
    int end = y + 1;
    while (end < g.gridBottom && covered[static_cast<std::size_t>(end - g.gridTop)] == c) ++end;
    // Neighbouring rows with the same reach share one rectangle, which keeps the list short where
    // the lane is empty.
    white.push_back(rectOf(g.laneLeft, y, g.laneRight - c, end));
    y = end;
  }
  d.fillRects(white, BRUSH_WHITE);
  const PenId oldPen = d.selectPen(PEN_GREY);
  const DrawPoint border[2] = {{g.laneLeft, g.gridTop}, {g.laneLeft, g.gridBottom}};
  d.polyline(border);
  d.selectPen(oldPen);
  // The bars in their order, a run of one colour at a time.
  static std::vector<Rect> run;
  for (std::size_t i = 0; i < bars.size();) {
    run.clear();
    std::size_t j = i;
    // Bars may overlap, so only neighbours in the list with the same brush are joined. Sorting by
    // colour would change which bar lies on top.
    for (; j < bars.size() && bars[j].brush == bars[i].brush; ++j) run.push_back(bars[j].rect);
    d.fillRects(run, bars[i].brush);
    i = j;
  }
}

void drawPlayLine(const GridGeometry& g, int y) {
  if (y < g.gridTop || y >= g.gridBottom) return;
  // Inverting the same row a second time restores it, so this one function both draws and erases
  // the line. playLineY must name exactly the row that is inverted on the screen.
  dc()->invertRect(rectOf(g.gridLeft, y, g.splitX + 1, y + 1));
}

void erasePlayLine(const GridGeometry& g) {
  if (playLineY >= 0) drawPlayLine(g, playLineY);
  playLineY = -1;
}

void drawGridBody() {
  if (dc() == nullptr) return;
  const GridGeometry g = gridGeometry();
  DrawContext& d = *dc();
  // The repaint wipes the line. Forgetting it here keeps the next erasePlayLine from inverting a
  // clean row and leaving a stray line.
  playLineY = -1;
  fillPane(g);
  // The notes and lines are clipped to the pane; the clip has to be cleared again before the strip
  // and the lane, which lie outside it.
  d.setClipRect(rectOf(g.gridLeft, g.gridTop, g.splitX + 1, g.gridBottom));
  drawTimeLines(g);
  const FarPtr walked = drawNotes(g);
  d.clearClip();
  drawKeyboard(g);
  drawLaneHeader(g);
  // Passing on where the notes' walk began spares the lane a seek of its own.
  drawLane(g, walked);
}

void drawListRow() {
  if (dc() == nullptr) return;
  DrawContext& d = *dc();
  const GridGeometry g = gridGeometry();
  const Rect row = rectOf(g.gridLeft, g.areaTop, g.gridLeft + g.gridWidth, g.areaTop + unitH);
  const int oldFont = selectFont(d, FONT_COUNTER);
  const std::string text = eventRowText(currentEvent);
  const Colour colour = eventRowColour(currentEvent);
  const TextAlign oldAlign = d.setTextAlign(TextAlign::Right);
  const bool oldTransparent = d.setTransparent(true);
  // The row shows inverted: the text in its colour on white, the row inverted. Inside the row
  // that is the inverted colour on black, drawn in one pass; what of the text lies outside the
  // row keeps its own colour there.
  const Colour oldColour = d.setTextColour(~colour & 0xFFFFFF);
  d.textOnFill(row, BRUSH_BLACK, row.right, row.top, text);
  const int width = d.textWidth(text);
  const int height = d.textMetrics().height;
  // Where the text (a glyph may reach a little past its box) comes out of the row: left of it,
  // and above and below it for a taller font.
  d.setTextColour(colour);
  const int top = row.top - unitH, bottom = std::max<int>(row.bottom, row.top + height) + unitH;
  if (width + unitW > row.right - row.left) {
    d.setClipRect(rectOf(std::min<int>(row.right - width, row.left) - unitW, top, row.left, bottom));
    d.textOut(row.right, row.top, text);
  }
  if (height > unitH) {
    for (const Rect& r : {rectOf(row.left, top, row.right, row.top), rectOf(row.left, row.bottom, row.right, bottom)}) {
      d.setClipRect(r);
      d.textOut(row.right, row.top, text);
    }
  }
  d.clearClip();
  d.setTransparent(oldTransparent);
  d.setTextAlign(oldAlign);
  d.setTextColour(oldColour);
  selectFont(d, oldFont);
}

// A row of the list showing a text of the tools instead of an event (the move and length drags).
void drawListText(const std::string& text) {
  if (dc() == nullptr) return;
  DrawContext& d = *dc();
  const GridGeometry g = gridGeometry();
  const Rect row = rectOf(g.gridLeft, g.areaTop, g.gridLeft + g.gridWidth, g.areaTop + unitH);
  // The text stays until the list row is drawn again, so the drags set rowRedrawPending when they
  // end.
  d.fillRect(row, BRUSH_WHITE);
  const int oldFont = selectFont(d, FONT_COUNTER);
  const TextAlign oldAlign = d.setTextAlign(TextAlign::Right);
  d.textOut(row.right, row.top, text);
  d.setTextAlign(oldAlign);
  selectFont(d, oldFont);
}

void drawModeFields() {
  if (dc() == nullptr) return;
  const Rect timeZoomBox = shrinkRect(editorField(1012).rect, 1);
  const Rect noteZoomBox = shrinkRect(editorField(1013).rect, 1);
  drawNumberBox(timeZoomBox, songSettings().gridTimeZoom, false, 1);
  drawNumberBox(noteZoomBox, songSettings().gridNoteZoom, false, 1);
  gridStepPositionChanged();
}

void drawWholeArea() {
  if (dc() == nullptr) return;
  // The row, the strip, the grid and the lane cover field 1002 between them.
  drawListRow();
  drawModeFields();
  drawGridBody();
}

// The grid is drawn by the tick unless drawing is possible now (no button is held).
void requestGridRedraw(Tick tick) {
  // A later request replaces an earlier one, so the last tick asked for wins. It is a view tick,
  // and scrollTo brings it into range when the redraw runs.
  gridRedrawPending = true;
  gridRedrawTick = tick;
}

void scrollTo(Tick tick) {
  // The lowest view tick is positionOffset, which is track tick 0.
  firstVisibleTick = std::clamp<Tick>(tick, positionOffset, static_cast<Tick>(MAX_TICK));
}

// --- Selection and the lower pane ------------------------------------------------------------

template <class F>
void forEachNote(F f) {
  if (editTrackFirst == 0) return;
  // `f` may change marks, but must not insert or remove slots: the walk goes on from `e`.
  for (FarPtr e = editTrackFirst; !isChainEnd(e); e = nextEvent(e))
    if (isSoundingNoteOn(e)) f(e);
}

// Octave moves of the note pane so that `pitch` is shown.
bool bringPitchIntoView(const GridGeometry& g, int pitch) {
  if (pitch >= lowestPitch && pitch < lowestPitch + g.visibleSemitones) return false;
  // Starts from the octave that holds the present first column, so the pane moves by whole
  // octaves. With column 48, 24 visible semitones and pitch 80, low goes from 48 to 60, where 60
  // to 83 are shown.
  int low = lowestPitch / 12 * 12;
  while (pitch < low) low -= 12;
  while (pitch >= low + g.visibleSemitones && low + 12 <= pitch) low += 12;
  lowestPitch = std::clamp(low, 0, std::max(128 - g.visibleSemitones, 0));
  return true;
}

// A note clicked (not with Shift): it alone is selected unless it already was, and it becomes
// the current event and the template of new notes.
void takeClickedNote(FarPtr note) {
  // A note that is already selected keeps the whole selection, so that a group can be dragged by
  // one of its notes.
  if (!noteSelected(note)) {
    clearSelection();
    setNoteSelected(note, true);
  }
  newNoteKind = getKind(note);
  newNoteVelocity = getData2(note);
  const Tick length = noteLength(note);
  if (length > 0) newNoteLength = length;
  currentEvent = note;
  rowRedrawPending = true;
  auditionEvent(note);
}

// --- The note tools --------------------------------------------------------------------------

void insertNote(const GridGeometry& g, int x, int y) {
  EngineState& s = engineState();
  // An insertion may need new chunks, so the tool gives up before touching anything when few are
  // left.
  if (s.freeChunks < 3) return;
  clearSelection();
  const int pitch = std::clamp(pitchAtX(g, x), 0, 127);
  Tick start = std::max<Tick>(tickAtY(g, y), 0);
  if (songSettings().gridSnap) start = std::max<Tick>(snapToGrid(start, snapValue()), 0);
  // The note is at least one pixel row long at the present zoom, so it can be seen and clicked
  // again.
  const Tick length = std::max<Tick>(newNoteLength, timeZoom());
  // Moves the start back so that the note-off still lies within MAX_TICK.
  start = std::min<Tick>(start, static_cast<Tick>(MAX_TICK) - length);
  const ToolCursor pencil(CursorShape::Pencil);
  // The range ends one tick before the note-off. A note of 192 ticks at 0 is tested over 0 to 191,
  // so another may begin right at 192. The test comes before the snapshot, so a refused note
  // leaves no undo step.
  if (noteOnWithin(pitch, start, start + length - 1)) {
    messageBox("Note Overlaps!", BoxIcon::Stop, BoxButtons::Ok);
    return;
  }
  pencil.snapshot();
  FarPtr on = 0;
  {
    // The inner block ends the pause before the redraw is requested. Both insertions and the
    // relocation must lie inside it, or the engine could run over a half-changed chain.
    EnginePauseScope pause;
    on = insertEventAt(static_cast<std::uint32_t>(start), true,
                       makeEventSlot(static_cast<std::uint8_t>(pitch), newNoteVelocity, static_cast<std::uint32_t>(start),
                                     newNoteKind));
    if (on != 0) {
      auditionEvent(on);
      // The note-off has the note-on's kind less 16, so 0x93 becomes 0x83 on the same channel.
      const FarPtr off = insertEventAt(static_cast<std::uint32_t>(start + length), false,
                                       makeEventSlot(static_cast<std::uint8_t>(pitch), 64,
                                                     static_cast<std::uint32_t>(start + length),
                                                     static_cast<std::uint8_t>(newNoteKind - 16)));
      // The mark in the note-off is what makes the new note the selected one.
      if (off != 0) farToHost(off)[4] |= MARK_SELECTED;
      else on = deleteNote(on), on = 0;
    }
    relocateEditedTrackNow();
  }
  if (on != 0) currentEvent = on;
  rowRedrawPending = true;
  requestGridRedraw(firstVisibleTick);
  heldFor(2, HOLD_MS);
}

// The inverted outline of a rectangle (a frame one pixel wide).
void invertFrame(const Rect& r) {
  if (dc() == nullptr || r.right <= r.left || r.bottom <= r.top) return;
  DrawContext& d = *dc();
  // The four edges do not share a pixel, so no corner is inverted twice. That makes a second call
  // with the same rectangle remove the frame completely.
  d.invertRect(rectOf(r.left, r.top, r.right, r.top + 1));
  if (r.bottom - r.top > 1) d.invertRect(rectOf(r.left, r.bottom - 1, r.right, r.bottom));
  if (r.bottom - r.top > 2) {
    d.invertRect(rectOf(r.left, r.top + 1, r.left + 1, r.bottom - 1));
    if (r.right - r.left > 1) d.invertRect(rectOf(r.right - 1, r.top + 1, r.right, r.bottom - 1));
  }
}

Rect clampToPane(const GridGeometry& g, Rect r) {
  // A rectangle wholly outside the pane collapses to zero width or height, and invertFrame ignores
  // it.
  r.left = static_cast<std::int16_t>(std::clamp<int>(r.left, g.gridLeft, g.splitX + 1));
  r.right = static_cast<std::int16_t>(std::clamp<int>(r.right, g.gridLeft, g.splitX + 1));
  r.top = static_cast<std::int16_t>(std::clamp<int>(r.top, g.gridTop, g.gridBottom));
  r.bottom = static_cast<std::int16_t>(std::clamp<int>(r.bottom, g.gridTop, g.gridBottom));
  return r;
}

// Auto-scroll while a drag is outside the grid; true when the view moved (it is then redrawn).
std::int32_t nextScrollAt = 0;
bool autoScroll(const GridGeometry& g, int y) {
  WindowHost* h = host();
  if (h == nullptr) return false;
  int distance = 0;
  if (y < g.gridTop) distance = y - g.gridTop;
  else if (y >= g.gridBottom) distance = y - g.gridBottom + 1;
  // nextScrollAt sets the pace: until that time has come the call does nothing, however often the
  // drag loop asks.
  if (distance == 0 || h->milliseconds() < nextScrollAt) return false;
  const int zoom = timeZoom();
  Tick step = zoom < 8 ? noteValue() : zoom;
  // At coarse zooms the step follows the denominator of the signature at the top of the view. In
  // 4/4 zoom 8 gives 8 * (96 / 4) = 192 ticks, and zoom 12, a multiple of 3, gives 12 / 3 * 2 * 24
  // = 192 as well.
  if (zoom >= 8) {
    const Signature sig = signatureOf(signatureAt(firstVisibleTick - positionOffset + entryOffset));
    step = zoom * (96 / std::max(sig.denominator, 1));
    if (zoom % 3 == 0) step = zoom / 3 * 2 * (96 / std::max(sig.denominator, 1));
  }
  const int outside = std::abs(distance);
  // The step grows with the distance of the pointer from the pane: 40 pixels outside with unitH 16
  // make 40 / 16 + 1 = 3 steps at once.
  step *= outside / std::max(unitH, 1) + 1;
  const Tick before = firstVisibleTick;
  Tick next = firstVisibleTick + (distance < 0 ? -step : step);
  // The upper limit keeps a full screen of ticks below MAX_TICK in view.
  next = std::clamp<Tick>(next, std::max<Tick>(positionOffset, 0), static_cast<Tick>(MAX_TICK) - screenTicks() - 1);
  // The wait shrinks with the distance too, from 9900 / 31 = 319 ms at one pixel down to the floor
  // of 50 ms.
  nextScrollAt = h->milliseconds() + std::max(9900 / (outside + 30), 50);
  if (next == before) return false;
  firstVisibleTick = next;
  drawGridBody();
  return true;
}

void selectionRectangle(const GridGeometry& g, int x0, int y0, bool shift) {
  WindowHost* h = host();
  // The corner is kept as a tick and not as a row, so it stays with its time while the view
  // scrolls under it.
  const Tick anchorTick = tickAtY(g, std::clamp(y0, g.gridTop, g.gridBottom - 1));
  Rect shown{0, 0, 0, 0};
  DrawPoint last{-1, -1};
  while (buttonHeld(1)) {
    const DrawPoint p = h->cursorPos();
    if (p.x != last.x || p.y != last.y || autoScroll(g, p.y)) {
      if (shown.right > shown.left) invertFrame(shown);
      const int ay = yOfTick(g, anchorTick);
      shown = clampToPane(g, rectOf(std::min(x0, p.x), std::min(ay, p.y), std::max(x0, p.x) + 1, std::max(ay, p.y) + 1));
      invertFrame(shown);
      last = p;
    }
    h->pumpInput();
  }
  if (shown.right > shown.left) invertFrame(shown);
  const DrawPoint p = h->cursorPos();
  const int pitchA = std::clamp(pitchAtX(g, std::min(x0, p.x)), 0, 127);
  const int pitchB = std::clamp(pitchAtX(g, std::max(x0, p.x)), 0, 127);
  // One row beyond either edge is allowed, so a rectangle pulled out of the pane reaches just past
  // the visible ticks.
  const Tick endTick = tickAtY(g, std::clamp(p.y, g.gridTop - 1, g.gridBottom));
  const Tick t1 = std::min(anchorTick, endTick), t2 = std::max(anchorTick, endTick);
  FarPtr firstSelected = 0;
  forEachNote([&](FarPtr e) {
    const int pitch = getData1(e);
    if (pitch < pitchA || pitch > pitchB) return;
    const FarPtr off = noteOffOf(e);
    if (off == 0) return;
    // A note is taken when any part of it from note-on to note-off touches the range; it need not
    // begin inside.
    if (static_cast<Tick>(getTime(e)) > t2 || static_cast<Tick>(getTime(off)) < t1) return;
    // With Shift the rectangle takes notes out of the selection, and the current event then stays
    // as it is.
    setNoteSelected(e, !shift);
    if (!shift && firstSelected == 0) firstSelected = e;
  });
  if (firstSelected != 0) currentEvent = firstSelected;
  rowRedrawPending = true;
  requestGridRedraw(firstVisibleTick);
}

// The selected notes within four screens around the visible range.
std::vector<NoteMove> selectedNotesNearView() {
  std::vector<NoteMove> notes;
  // The bounded range keeps the search short in a long track. Selected notes that begin outside it
  // are not part of a move or a length change.
  const Tick from = firstVisibleTick - positionOffset - 4 * screenTicks();
  const Tick to = lastVisibleTick() - positionOffset + 4 * screenTicks();
  if (editTrackFirst == 0) return notes;
  for (FarPtr e = seekTime(editTrackFirst, static_cast<std::uint32_t>(std::max<Tick>(from, 0)));
       !isChainEnd(e) && static_cast<Tick>(getTime(e)) <= to; e = nextEvent(e)) {
    if (!isSoundingNoteOn(e)) continue;
    const FarPtr off = noteOffOf(e);
    if (off == 0 || (farToHost(off)[4] & MARK_SELECTED) == 0) continue;
    notes.push_back({e, off, getTime(e), getTime(off), getData1(e)});
  }
  return notes;
}

// The selection moved by (shift, transposition), each reduced for the whole selection so that
// every note stays within 0 .. 0xFF000 and pitch 0..127.
void moveSelection(FarPtr clicked, Tick shift, int transpose, bool copy) {
  std::vector<NoteMove> notes = selectedNotesNearView();
  if (notes.empty()) return;
  // The clicked note becomes the current event.
  for (NoteMove& m : notes) m.current = m.noteOn == clicked;
  Tick minOn = static_cast<Tick>(MAX_TICK), maxOff = 0;
  int minPitch = 127, maxPitch = 0;
  for (const NoteMove& m : notes) {
    minOn = std::min<Tick>(minOn, static_cast<Tick>(m.onTime));
    maxOff = std::max<Tick>(maxOff, static_cast<Tick>(m.offTime));
    minPitch = std::min(minPitch, m.pitch);
    maxPitch = std::max(maxPitch, m.pitch);
  }
  // One limit for the whole group keeps the distances between its notes. If the earliest note is
  // at 100, a shift of -300 becomes -100 for each of them; likewise a highest pitch of 120 cuts a
  // transposition of 12 to 7.
  shift = std::clamp<Tick>(shift, -minOn, static_cast<Tick>(MAX_TICK) - maxOff);
  transpose = std::clamp(transpose, -minPitch, 127 - maxPitch);
  // A copy onto the same place is let through here, while a move by nothing ends before the
  // snapshot.
  if (shift == 0 && transpose == 0 && !copy) return;
  for (NoteMove& m : notes) {
    m.onTime = static_cast<std::uint32_t>(static_cast<Tick>(m.onTime) + shift);
    m.offTime = static_cast<std::uint32_t>(static_cast<Tick>(m.offTime) + shift);
    m.pitch += transpose;
  }
  takeEditorSnapshot();
  FarPtr moved = 0;
  {
    EnginePauseScope pause;
    // When the rebuild yields nothing the function leaves here; the scope object still ends the
    // pause.
    if (rebuildWithMoves(notes, copy, &moved) == 0) return;
    relocateEditedTrackNow();
  }
  releaseEditedTrackNotes(editPattern, engineState().currentTrack);
  if (moved != 0) currentEvent = moved;
  rowRedrawPending = true;
  requestGridRedraw(firstVisibleTick);
}

std::string signedLength(Tick start, Tick shift) {
  std::string text = shift < 0 ? "-" : "+";
  return text + formatLength(start, shift < 0 ? -shift : shift);
}

// Tracks the pointer with an inverted outline and changes the track just once, after the release,
// through moveSelection. During the drag the limits apply to the clicked note; moveSelection then
// tightens them for the group.
void dragSelection(const GridGeometry& g, FarPtr clicked, int x0, int y0) {
  const ToolCursor move(CursorShape::Move);
  WindowHost* h = host();
  const int zoom = timeZoom();
  const Tick clickedOn = static_cast<Tick>(getTime(clicked));
  const int clickedPitch = getData1(clicked);
  const Tick firstAtPress = firstVisibleTick;
  int axis = 0;  // 0 undecided, 1 horizontal (transposition), 2 vertical (time)
  Tick shift = 0;
  int transpose = 0;
  int heardPitch = clickedPitch;
  Rect shown{0, 0, 0, 0};
  DrawPoint last{x0, y0};
  const Tick clickedLength = std::max<Tick>(noteLength(clicked), 1);
  while (buttonHeld(1)) {
    const DrawPoint p = h->cursorPos();
    const bool scrolled = autoScroll(g, p.y);
    // The scroll has repainted the pane and wiped the outline. Inverting the old rectangle again
    // would draw it instead of removing it.
    if (scrolled) shown = Rect{0, 0, 0, 0};
    if (p.x != last.x || p.y != last.y || scrolled) {
      const bool free = keyHeld(KEY_CONTROL) || keyHeld(KEY_RBUTTON);
      const int dx = p.x - x0, dy = p.y - y0;
      // The first movement fixes the axis for the rest of the drag: 3 pixels across and 2 down
      // give transposition. Ctrl or the right button frees both directions for as long as it is
      // held.
      if (axis == 0 && !free && (dx != 0 || dy != 0)) axis = std::abs(dx) >= std::abs(dy) ? 1 : 2;
      const bool horizontal = free || axis == 1;
      const bool vertical = free || axis == 2;
      // Rounds towards the lower pitch. With 8-pixel columns 7 pixels to the right are still 0,
      // while 1 pixel to the left is already -1.
      transpose = horizontal ? (dx >= 0 ? dx / g.semitoneWidth : -((-dx + g.semitoneWidth - 1) / g.semitoneWidth)) : 0;
      transpose = std::clamp(transpose, -clickedPitch, 127 - clickedPitch);
      shift = 0;
      if (vertical) {
        // The ticks scrolled since the press are added, so the note stays under the pointer when
        // the view has moved.
        shift = static_cast<Tick>(dy) * zoom + (firstVisibleTick - firstAtPress);
        shift = shift / zoom * zoom;
        // The clicked note's new start is snapped, not the shift. From 100 to a grid point at 192
        // the shift is 92, and the other notes keep their distances to the clicked one.
        if (songSettings().gridSnap) shift = snapToGrid(clickedOn + shift, snapValue()) - clickedOn;
      }
      if (shown.right > shown.left) invertFrame(shown);
      const int x = xOfPitch(g, clickedPitch + transpose);
      const int y = yOfTick(g, clickedOn + shift);
      shown = clampToPane(g, rectOf(x, y, x + g.semitoneWidth, y + std::max<int>(clickedLength / zoom, 2)));
      invertFrame(shown);
      const bool copy = keyHeld(KEY_ALT);
      drawListText(formatPosition(clickedOn + shift + entryOffset) + " Transp" + formatThree(transpose) +
                   (copy ? "  Copy  " : "  Move  ") + signedLength(clickedOn, shift));
      // The note sounds again when its pitch changes, not on each pointer movement.
      if (clickedPitch + transpose != heardPitch) {
        heardPitch = clickedPitch + transpose;
        auditionNote(getKind(clicked), heardPitch, getData2(clicked));
      }
      last = p;
    }
    h->pumpInput();
  }
  if (shown.right > shown.left) invertFrame(shown);
  rowRedrawPending = true;
  // Alt is read again at the release, so its state at that moment decides between move and copy.
  const bool copy = keyHeld(KEY_ALT);
  if (shift != 0 || transpose != 0) moveSelection(clicked, shift, transpose, copy);
}

// The length rule of a finished drag.
Tick finishedLength(Tick length) {
  if (songSettings().gridSnap) {
    const Tick v = noteValue();
    // Snapped lengths go in finer steps than the usual note values: 48 for 192, 96 and 48, and 64
    // for 128. Other values are their own step.
    const Tick unit = (v == 192 || v == 96 || v == 48) ? 48 : (v == 128 ? 64 : v);
    length = length / unit * unit;
  }
  // One tick is taken off so that the note ends before the next grid point. With note value 192 a
  // length of 200 becomes 200 / 48 * 48 = 192 and then 191; anything shorter than a step ends as
  // 1.
  return length >= 2 ? length - 1 : 1;
}

// The note must have a note-off, because its time is read without a test; noteTools checks this
// before it calls. The track is changed once, after the release.
void dragLength(const GridGeometry& g, FarPtr note) {
  const ToolCursor finger(CursorShape::PointingFinger);
  WindowHost* h = host();
  const int zoom = timeZoom();
  const Tick onTime = static_cast<Tick>(getTime(note));
  const int pitch = getData1(note);
  const Tick oldLength = noteLength(note);
  Tick length = oldLength;
  bool moved = false;
  Rect shown{0, 0, 0, 0};
  DrawPoint last = h->cursorPos();
  while (buttonHeld(2)) {
    const DrawPoint p = h->cursorPos();
    const bool scrolled = autoScroll(g, p.y);
    if (scrolled) shown = Rect{0, 0, 0, 0};
    if (p.x != last.x || p.y != last.y || scrolled) {
      moved = true;
      const int noteRow = yOfTick(g, onTime);
      length = static_cast<Tick>(p.y - noteRow) * zoom;
      // Whole rows of ticks, and at least one row, even with the pointer above the note's start.
      length = std::clamp<Tick>(length / zoom * zoom, zoom, static_cast<Tick>(MAX_TICK));
      if (shown.right > shown.left) invertFrame(shown);
      const int x = xOfPitch(g, pitch);
      shown = clampToPane(g, rectOf(x, noteRow, x + g.semitoneWidth, std::max(p.y, noteRow + 1)));
      invertFrame(shown);
      drawListText("New Note Length " + formatLength(onTime, length));
      last = p;
    }
    h->pumpInput();
  }
  if (shown.right > shown.left) invertFrame(shown);
  rowRedrawPending = true;
  // A press held without moving changes neither the note nor the template length.
  if (!moved) return;
  length = finishedLength(length);
  newNoteLength = length;
  const Tick newOff = std::clamp<Tick>(onTime + length, onTime + 1, static_cast<Tick>(MAX_TICK));
  const FarPtr off = noteOffOf(note);
  const Tick oldOff = static_cast<Tick>(getTime(off));
  // Only a longer note can run into another one, and just the added stretch is searched, leaving
  // out the note itself.
  if (newOff > oldOff && noteOnWithin(pitch, oldOff, newOff - 1, note)) {
    messageBox("Note Overlaps!", BoxIcon::Stop, BoxButtons::Ok);
    return;
  }
  const Tick change = newOff - oldOff;
  std::vector<NoteMove> moves;
  // With Alt the change is added to the length of every selected note near the view, and each
  // keeps at least one tick. Without Alt the clicked note alone is changed.
  if (keyHeld(KEY_ALT)) {
    moves = selectedNotesNearView();
    for (NoteMove& m : moves) m.current = m.noteOn == note;
    for (NoteMove& m : moves)
      m.offTime = static_cast<std::uint32_t>(
          std::clamp<Tick>(static_cast<Tick>(m.offTime) + change, static_cast<Tick>(m.onTime) + 1, static_cast<Tick>(MAX_TICK)));
  } else {
    moves.push_back({note, off, getTime(note), static_cast<std::uint32_t>(newOff), pitch, true});
  }
  if (moves.empty() || change == 0) return;
  takeEditorSnapshot();
  FarPtr first = 0;
  {
    EnginePauseScope pause;
    if (rebuildWithMoves(moves, false, &first) == 0) return;
    relocateEditedTrackNow();
  }
  if (first != 0) currentEvent = first;
  requestGridRedraw(firstVisibleTick);
}

void eraseNotes(const GridGeometry& g) {
  const ToolCursor eraser(CursorShape::Eraser);
  WindowHost* h = host();
  const int zoom = timeZoom();
  bool any = false;
  while (buttonHeld(2)) {
    const DrawPoint p = h->cursorPos();
    if (p.x >= g.gridLeft && p.x <= g.splitX && p.y >= g.gridTop && p.y < g.gridBottom) {
      const FarPtr note = findNoteAt(pitchAtX(g, p.x), tickAtY(g, p.y), zoom);
      if (note != 0 && noteOffOf(note) != 0) {
        // A snapshot per erased note, so undo brings them back one at a time.
        eraser.snapshot();
        EnginePauseScope pause;
        const FarPtr at = deleteNote(note);
        relocateEditedTrackNow();
        // The first erased note decides the current event: the slot deleteNote returned, or the
        // event before it when that is the end of the chain.
        if (!any) currentEvent = isChainEnd(at) ? prevEvent(at) : at;
        any = true;
        // With no event left in front, the step back lands on the start slot, which is not an
        // event; the first slot of the track is used instead.
        if (isTrackStartSlot(currentEvent)) currentEvent = editTrackFirst;
      }
    }
    h->pumpInput();
  }
  if (any) {
    rowRedrawPending = true;
    requestGridRedraw(firstVisibleTick);
  }
  pauseMs(ERASE_PAUSE_MS);
}

// Chooses the tool. Right button: Shift erases, an empty place or Ctrl inserts, and a note is
// taken and, if held, stretched. Left button: an empty place clears the selection and may open a
// rectangle, and a note is selected and, if held, dragged.
void noteTools(const GridGeometry& g, int x, int y, int code) {
  const int zoom = timeZoom();
  const bool shift = keyHeld(KEY_SHIFT);
  const bool ctrl = keyHeld(KEY_CONTROL);
  const int pitch = pitchAtX(g, x);
  // Columns beyond pitch 0 to 127 count as empty.
  const FarPtr note = (pitch >= 0 && pitch <= 127) ? findNoteAt(pitch, tickAtY(g, y), zoom) : 0;
  const bool hasOff = note != 0 && noteOffOf(note) != 0;
  if (code & 2) {
    if (shift) {
      eraseNotes(g);
      return;
    }
    if (note == 0 || ctrl) {
      insertNote(g, x, y);
      return;
    }
    if (!hasOff) return;
    takeClickedNote(note);
    if (heldFor(2, HOLD_MS)) dragLength(g, note);
    return;
  }
  // Left button.
  if (note == 0 || !hasOff) {
    if (!shift) {
      clearSelection();
      requestGridRedraw(firstVisibleTick);
    }
    if (heldFor(1, HOLD_MS)) {
      selectionRectangle(g, x, y, shift);
      return;
    }
    // A short click on an empty place plays the pitch of its column.
    if (pitch >= 0 && pitch <= 127) auditionNote(newNoteKind, pitch, 81);
    return;
  }
  if (shift) {
    setNoteSelected(note, !noteSelected(note));
    currentEvent = note;
    rowRedrawPending = true;
    requestGridRedraw(firstVisibleTick);
    return;
  }
  takeClickedNote(note);
  requestGridRedraw(firstVisibleTick);
  if (heldFor(1, HOLD_MS)) dragSelection(g, note, x, y);
}

// --- The lane tools --------------------------------------------------------------------------

std::uint8_t laneKind(int lane) {
  switch (lane) {
    case -4: return 0xA0;
    case -3: return 0xC0;
    case -2: return 0xD0;
    case -1: return 0xE0;
    // Lane -5 would end here as well, but laneTools does not insert events in the velocity lane.
    default: return 0xB0;
  }
}

void laneTools(const GridGeometry& g, int code) {
  WindowHost* h = host();
  const int lane = songSettings().gridLane;
  const bool shift = keyHeld(KEY_SHIFT);
  const int zoom = timeZoom();
  const bool velocityLane = lane == -5;
  const ToolCursor tool((code & 2) ? (shift ? CursorShape::Eraser : CursorShape::Pencil)
                                   : (shift ? CursorShape::PointingFinger : CursorShape::Magnifier));
  bool changed = false;
  // A row is worked on when the pointer enters it. Moving sideways within the row changes nothing
  // until another row has been visited.
  int lastRow = -1;
  while (buttonHeld(code)) {
    const DrawPoint p = h->cursorPos();
    const int rowY = p.y;
    if (rowY >= g.gridTop && rowY < g.gridBottom && rowY != lastRow) {
      lastRow = rowY;
      // The reverse of drawLane, measured from the right edge: 40 pixels in from the right of a
      // 128-pixel lane give 40.
      int value = (g.laneRight - p.x) * 128 / std::max(g.laneRight - g.laneLeft, 1);
      // A velocity of 0 would turn the note-on into a note-off, so that lane starts at 1.
      value = std::clamp(value, velocityLane ? 1 : 0, 127);
      if (keyHeld(KEY_CONTROL)) value = 64;
      const Tick from = tickAtY(g, rowY);
      const Tick to = from + zoom;  // the row's ticks: from .. to - 1
      std::vector<FarPtr> events;
      // One pixel row covers `zoom` ticks, so several events may lie on it; they are collected
      // first and then changed together.
      for (FarPtr e = seekTime(editTrackFirst, static_cast<std::uint32_t>(std::max<Tick>(from, 0)));
           !isChainEnd(e) && static_cast<Tick>(getTime(e)) < to; e = nextEvent(e)) {
        int v = 0;
        if (laneValue(e, lane, v)) events.push_back(e);
      }
      if ((code & 1) && !shift) {
        if (!events.empty()) {
          currentEvent = events.front();
          rowRedrawPending = true;
          auditionEvent(events.front());
        }
      } else if ((code & 1) || ((code & 2) && !shift && !events.empty())) {
        if (!events.empty()) tool.snapshot();
        EnginePauseScope pause;
        for (FarPtr e : events) {
          const std::uint8_t high = getKind(e) & 0xF0;
          // Program and channel pressure hold their value in the first data byte, the other kinds
          // in the second, as in laneValue.
          if (high == 0xC0 || high == 0xD0) setData1(e, static_cast<std::uint8_t>(value));
          else setData2(e, static_cast<std::uint8_t>(value));
          if (velocityLane) {
            newNoteKind = getKind(e);
            newNoteVelocity = static_cast<std::uint8_t>(value);
          }
          changed = true;
        }
      } else if ((code & 2) && !shift && !velocityLane) {
        if (engineState().freeChunks > 3 && from >= 0) {
          tool.snapshot();
          const Tick at = std::max<Tick>(snapToGrid(from, snapValue()), 0);
          const TrackRecord& t = trackRecord(editPattern, engineState().currentTrack);
          // A track channel outside 0 to 15 does not fit the low half of the kind byte, so channel
          // 0 is used.
          const std::uint8_t channel = t.channel < 16 ? t.channel : 0;
          const std::uint8_t kind = static_cast<std::uint8_t>(laneKind(lane) | channel);
          // The default fits program and channel pressure, whose value is the first byte. Bend and
          // polyphonic pressure get 64 as first byte and a controller its number, with the value
          // in the second.
          std::uint8_t d1 = static_cast<std::uint8_t>(value), d2 = 0;
          if (lane == -1 || lane == -4) d1 = 64, d2 = static_cast<std::uint8_t>(value);
          if (lane >= 0) d1 = static_cast<std::uint8_t>(lane), d2 = static_cast<std::uint8_t>(value);
          EnginePauseScope pause;
          if (insertEventAt(static_cast<std::uint32_t>(at), true, makeEventSlot(d1, d2, static_cast<std::uint32_t>(at), kind)) != 0)
            changed = true;
          relocateEditedTrackNow();
        }
      } else if ((code & 2) && shift && !velocityLane && !events.empty()) {
        tool.snapshot();
        EnginePauseScope pause;
        // Removing from the back keeps the earlier slots where they are.
        for (auto it = events.rbegin(); it != events.rend(); ++it) removeEventSlot(*it);
        // The current event may have been one of the removed slots, so it is sought again by time.
        currentEvent = seekTime(editTrackFirst, static_cast<std::uint32_t>(std::max<Tick>(from, 0)));
        relocateEditedTrackNow();
        changed = true;
      }
    }
    h->pumpInput();
  }
  if (changed) {
    rowRedrawPending = true;
    requestGridRedraw(firstVisibleTick);
  }
}

// --- Zoom fields, split ----------------------------------------------------------------------

int proportionalStep(int value, bool increase) {
  // Steps alternate between a half and a third more, which gives 1, 2, 3, 4, 6, 8, 12, 16, 24, 32,
  // and the same values on the way down. The values 1 and 2 need their own rule because the
  // quarter or half of them rounds badly or to nothing.
  if (increase) {
    if (value == 1) return 2;
    return value % 3 != 0 ? value + value / 2 : value + value / 3;
  }
  if (value == 2) return 1;
  return value % 3 != 0 ? value - value / 4 : value - value / 3;
}

int roundedZoom(int value) {
  // Takes the largest step not above the value, so a typed 7 becomes 6 and anything below 1
  // becomes 1.
  static constexpr int STEPS[] = {1, 2, 3, 4, 6, 8, 12, 16, 24, 32};
  int result = 1;
  for (int s : STEPS)
    if (s <= value) result = s;
  return result;
}

bool parseNumber(const char* text, int& value) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  // Text without a leading number is refused; characters after the number are ignored, so "12x"
  // gives 12.
  if (end == text) return false;
  value = static_cast<int>(v);
  return true;
}

void zoomField(int id, int code, bool entry) {
  // A reference to the setting itself, so the assignment at the end stores the new zoom. The two
  // fields differ in their lower limit, 1 for time and 4 for the note columns.
  std::int16_t& zoom = id == 1012 ? songSettings().gridTimeZoom : songSettings().gridNoteZoom;
  const int lo = id == 1012 ? 1 : 4;
  int value = zoom;
  if (entry) {
    char shown[8];
    std::snprintf(shown, sizeof shown, "%d", static_cast<int>(zoom));
    int typed = 0;
    if (!valueFieldInput(zoom, code, true, editorField(id).rect, shown, lo, 32, parseNumber, typed)) return;
    value = std::clamp(roundedZoom(typed), lo, 32);
  } else {
    const int step = stepValue(0, code);
    if (step == 0) return;
    value = std::clamp(proportionalStep(zoom, step > 0), lo, 32);
  }
  zoom = static_cast<std::int16_t>(value);
  requestGridRedraw(firstVisibleTick);
  if (dc() != nullptr) drawModeFields();
}

void dragSplit(const GridGeometry& g) {
  const ToolCursor move(CursorShape::Move);
  WindowHost* h = host();
  int shownX = -1;
  int x = g.splitX;
  const int middle = g.gridLeft + g.gridWidth / 2;
  const int right = g.gridLeft + g.gridWidth;
  while (buttonHeld(1)) {
    const DrawPoint p = h->cursorPos();
    // The split stays in the right half of the area, the same limit computeGridGeometry applies.
    // Outside it the last valid line remains.
    if (p.x >= middle && p.x <= right && p.x != shownX) {
      if (shownX >= 0 && dc() != nullptr) dc()->invertRect(rectOf(shownX, g.keyTop, shownX + 1, g.gridBottom));
      shownX = p.x;
      if (dc() != nullptr) dc()->invertRect(rectOf(shownX, g.keyTop, shownX + 1, g.gridBottom));
      x = p.x;
    }
    h->pumpInput();
  }
  if (shownX >= 0 && dc() != nullptr) dc()->invertRect(rectOf(shownX, g.keyTop, shownX + 1, g.gridBottom));
  songSettings().gridSplit = static_cast<std::int16_t>(std::clamp(x - g.gridLeft, 0, g.gridWidth));
  requestGridRedraw(firstVisibleTick);
}

// --- The mode ---------------------------------------------------------------------------------

// The grid scrolls to a stepped-to event outside the visible ticks.
void scrollToStepped() {
  if (currentEvent == 0 || isTrackEndSlot(currentEvent) || isTrackStartSlot(currentEvent)) return;
  const Tick t = static_cast<Tick>(getTime(currentEvent)) + positionOffset;
  const Tick f = screenTicks();
  Tick first = firstVisibleTick;
  if (t < firstVisibleTick) {
    // Goes back one screen, or straight to the event if that is further. With f 832, the view at
    // 3000 and the event at 2900, the page starts at 2168; the event would lie in the last eighth,
    // so it starts at 2272 instead.
    first = std::min<Tick>(firstVisibleTick - f, t);
    if (t >= first + f - f / 8) first += f / 8;
  } else if (t >= lastVisibleTick()) {
    // An event more than two screens ahead goes to the top of the view; a nearer one is reached by
    // turning one page.
    first = t > firstVisibleTick + 2 * f ? t : firstVisibleTick + f;
  } else {
    return;
  }
  scrollTo(std::clamp<Tick>(first, 0, static_cast<Tick>(MAX_TICK)));
  requestGridRedraw(firstVisibleTick);
}

class GridEditorView final : public EditorModeView {
 public:
  int listRows() const override { return 1; }

  void drawArea() override { drawWholeArea(); }

  void click(int x, int y, int code, bool entry) override {
    // A click in the editor ends the following of playback, so the view does not run away under a
    // tool.
    followPlayback = 0;
    PanelField* f = hitTestField(editorFieldList(), x, y);
    if (f == nullptr) return;
    if (f->id == 1012 || f->id == 1013) {
      zoomField(f->id, code, entry);
      return;
    }
    if (f->id == 1010 || f->id == 1011) return;  // the frame took the arrows
    if (f->id == 1014) {
      if (!editsMidiTrack()) return;
      EngineState& s = engineState();
      // stepPos is a track tick; the field works in view ticks, so the offset is added for editing
      // and taken off before storing.
      const Tick shown = sharedLoad(&s.stepPos) + positionOffset;
      const Tick set = editPositionField(x, 1014, shown, displayOffset, positionOffset + 0xFEC18, positionOffset, entry ? 1 : 0);
      sharedStore(&s.stepPos, set - positionOffset);
      return;
    }
    if (f->id < 1002 || f->id > 1008) return;
    const GridGeometry g = gridGeometry();
    if (y < g.keyTop) {
      // The list row takes cell edits only.
      if (y >= g.areaTop) {
        editRowCell(x, g.areaTop, code, entry);
        rowRedrawPending = true;
        requestGridRedraw(firstVisibleTick);
        endAction();
      }
      return;
    }
    if (!entry && code == 1 && onSplitStrip(g, x, y)) {
      dragSplit(g);
      endAction();
      return;
    }
    if (y < g.gridTop) {
      if (x <= g.splitX) {
        const int pitch = pitchAtX(g, x);
        if (pitch >= 0 && pitch <= 127) auditionNote(newNoteKind, pitch, newNoteVelocity);
      } else if (x >= g.splitX + unitW / 2 && x < g.laneRight && y >= g.keyTop && y < g.gridTop - unitH / 4) {
        // The lane number runs from -5 for velocity up to controller 127, the range laneValue
        // understands.
        songSettings().gridLane = static_cast<std::int16_t>(clampValue(stepValue(songSettings().gridLane, code), -5, 127));
        if (dc() != nullptr) {
          drawLaneHeader(g);
          drawLane(g);
        }
      }
      endAction();
      return;
    }
    if (y >= g.gridBottom || entry) return;
    if (x <= g.splitX) noteTools(g, x, y, code);
    else laneTools(g, code);
    endAction();
  }

  bool isDoubleClickField(int id) override {
    if (id == 1012 || id == 1013 || (id == 1014 && editsMidiTrack())) return true;
    // Of the grid area only the list row takes typed values.
    if (id < 1002 || id > 1008 || host() == nullptr) return false;
    const GridGeometry g = gridGeometry();
    // The area's fields are not told apart by id here, so the height of the pointer decides.
    const int y = host()->cursorPos().y;
    return y >= g.areaTop && y < g.keyTop;
  }

  void stepped(bool shift) override {
    if (!editsMidiTrack()) return;
    if (!shift) clearSelection();
    if (isSoundingNoteOn(currentEvent)) {
      // The stepped-to note joins the selection with Shift and replaces it without.
      setNoteSelected(currentEvent, true);
      bringPitchIntoView(gridGeometry(), getData1(currentEvent));
    }
    scrollToStepped();
    requestGridRedraw(firstVisibleTick);
  }

  void repositioned(bool atSongPosition) override {
    const bool kept = takeKeptGridPlace();
    if (atSongPosition && !kept) {
      // tickPos is a song tick: less entryOffset it is a track tick, plus positionOffset a view
      // tick.
      const Tick song = sharedLoad(&engineState().tickPos) - entryOffset + positionOffset;
      requestGridRedraw(song);
    } else {
      requestGridRedraw(firstVisibleTick);
    }
  }

  // The order matters: a grid redraw forgets the playback line, so the line is drawn last, on top
  // of the fresh picture.
  void tick() override {
    if (dc() == nullptr) return;
    if (gridRedrawPending) {
      gridRedrawPending = false;
      redrawGrid(gridRedrawTick);
    }
    if (rowRedrawPending) {
      rowRedrawPending = false;
      drawListRow();
    }
    followPlaybackLine();
  }

  void drawRows() override { drawListRow(); }
  int command(int id) override { return gridCommand(id); }

  // The move cursor over the split strip, the arrow elsewhere; the keyboard strip's marker
  // follows the key under the pointer while it is over the note pane.
  void mouseMove(int x, int y) override {
    const GridGeometry g = gridGeometry();
    if (onSplitStrip(g, x, y)) setMoveCursor();
    else if (currentCursor() == CursorShape::Move) setArrowCursor();
    int pitch = -1;
    if (x >= g.gridLeft && x <= g.splitX && y >= g.keyTop && y < g.gridBottom) pitch = pitchAtX(g, x);
    if (pitch < 0 || pitch > 127) pitch = -1;
    // The strip is redrawn when the marked key changes, not on each movement; the full redraw also
    // removes the old marker.
    if (pitch == markerPitch || dc() == nullptr) return;
    markerPitch = pitch;
    drawKeyboard(g);
  }
  void drawCurrentRowInversion() override { drawListRow(); }

 private:
  void followPlaybackLine() {
    const EngineState& s = engineState();
    const GridGeometry g = gridGeometry();
    const bool playing = sharedLoad(&s.stopped) == 0;
    if (!playing || !followPlayback) {
      erasePlayLine(g);
      return;
    }
    const Tick song = sharedLoad(&s.tickPos) - entryOffset + positionOffset;
    // When the position leaves the view, the page is turned so that it becomes the first visible
    // row. The old line needs no erasing there, because the redraw has wiped it.
    if (song >= lastVisibleTick() || song < firstVisibleTick) {
      redrawGrid(song);
      playLineTick = song;
      playLineY = yOfTick(g, song - positionOffset);
      drawPlayLine(g, playLineY);
      return;
    }
    // A change of at most one row's ticks leaves the line alone, which avoids flicker.
    if (playLineY >= 0 && std::abs(song - playLineTick) <= timeZoom()) return;
    erasePlayLine(g);
    playLineTick = song;
    playLineY = yOfTick(g, song - positionOffset);
    drawPlayLine(g, playLineY);
  }
};

GridEditorView view;

}  // namespace

int semitoneWidthFor(int noteZoom) {
  int w = unitW * noteZoom / 8;
  if (w < 2) w = 2;
  // Rounds up to an even width, so 5 becomes 6. The white keys start at half semitones, and an
  // even width puts those on whole pixels.
  return w + (w & 1);
}

// This is more than a calculation: it writes the corrected split back to the settings and may
// lower lowestPitch, so the value read before a call can differ from the one after it.
GridGeometry computeGridGeometry(const Rect& area) {
  GridGeometry g{};
  SongSettings& ss = songSettings();
  g.gridLeft = area.left;
  g.gridWidth = area.right - area.left;
  int split = ss.gridSplit;
  if (split > g.gridWidth) split = g.gridWidth;
  if (split < g.gridWidth / 2) split = g.gridWidth / 2;
  ss.gridSplit = static_cast<std::int16_t>(split);
  g.split = split;
  g.splitX = g.gridLeft + split - 1;
  g.semitoneWidth = semitoneWidthFor(std::clamp<int>(ss.gridNoteZoom, 4, 32));
  // The loop below then moves the pane down by octaves while it would show pitches past 127. A
  // split of 400 with 8-pixel columns shows 50 semitones; a first pitch of 84 would reach 134, so
  // it becomes 72.
  g.visibleSemitones = split / g.semitoneWidth;
  while (lowestPitch + g.visibleSemitones > 128 && lowestPitch >= 12) lowestPitch -= 12;
  g.areaTop = area.top;
  g.keyTop = area.top + unitH;
  // One unit for the list row, two for the keyboard strip and 13 for the pane.
  g.gridTop = area.top + 3 * unitH;
  g.gridBottom = g.gridTop + 13 * unitH;
  g.laneLeft = g.splitX + 1;
  g.laneRight = g.gridLeft + g.gridWidth;
  return g;
}

GridGeometry gridGeometry() { return computeGridGeometry(editorField(1002).rect); }

// The first tick below the pane, so it is compared as an exclusive end where visibility is tested.
Tick lastVisibleTick() { return firstVisibleTick + screenTicks(); }

int pitchAtX(const GridGeometry& g, int x) {
  const int dx = x - g.gridLeft;
  // Rounds towards the lower pitch left of the pane as well. The result can lie outside 0 to 127,
  // and callers check or clamp it.
  return (dx >= 0 ? dx / g.semitoneWidth : -((-dx + g.semitoneWidth - 1) / g.semitoneWidth)) + lowestPitch;
}

Tick tickAtY(const GridGeometry& g, int y) {
  // Gives a track tick, the first of the row's ticks. With the view at 0, no offset and zoom 4,
  // ten rows down is tick 40; above the track's start it is negative.
  return firstVisibleTick + static_cast<Tick>(y - g.gridTop) * timeZoom() - positionOffset;
}

int xOfPitch(const GridGeometry& g, int pitch) { return g.gridLeft + (pitch - lowestPitch) * g.semitoneWidth; }

int yOfTick(const GridGeometry& g, Tick trackTick) {
  const Tick d = trackTick + positionOffset - firstVisibleTick;
  const Tick z = timeZoom();
  // Rounds down for negative distances too: at zoom 4 an event one tick above the view gets the
  // row over gridTop, where plain division would put it on the first visible row.
  return g.gridTop + static_cast<int>(d >= 0 ? d / z : -((-d + z - 1) / z));
}

void redrawGrid(Tick tick) {
  scrollTo(tick);
  gridRedrawPending = false;
  drawGridBody();
}

void gridShowTick(Tick trackTick) {
  const Tick t = trackTick + positionOffset;
  // A tick already in view leaves the scroll position as it is; any other becomes the first
  // visible one.
  if (t >= firstVisibleTick && t < lastVisibleTick()) {
    requestGridRedraw(firstVisibleTick);
    return;
  }
  requestGridRedraw(t);
}

void gridStepPositionChanged() {
  // May be called at any time, so it checks that the editor is on the screen and shows a MIDI
  // track.
  if (dc() == nullptr || !editorShown || !editsMidiTrack()) return;
  const Rect box = shrinkRect(editorField(1014).rect, 1);
  const Tick step = sharedLoad(&engineState().stepPos) + positionOffset;
  const int oldFont = selectFont(*dc(), FONT_COUNTER);
  drawValueBox(box, formatPosition(step + displayOffset), false, 0);
  selectFont(*dc(), oldFont);
}

void selectAllNotes() {
  setWaitCursor();
  forEachNote([](FarPtr e) { setNoteSelected(e, true); });
  setArrowCursor();
  requestGridRedraw(firstVisibleTick);
}

void selectToggle() {
  setWaitCursor();
  forEachNote([](FarPtr e) { setNoteSelected(e, !noteSelected(e)); });
  setArrowCursor();
  requestGridRedraw(firstVisibleTick);
}

void selectFollowing() {
  if (currentEvent == 0 || isTrackEndSlot(currentEvent)) return;
  const std::uint32_t after = isTrackStartSlot(currentEvent) ? 0 : getTime(currentEvent);
  setWaitCursor();
  forEachNote([after](FarPtr e) {
    // Strictly later: notes at the current event's own tick keep their state.
    if (getTime(e) > after) setNoteSelected(e, true);
  });
  setArrowCursor();
  requestGridRedraw(firstVisibleTick);
}

void selectEqualPitch() {
  bool pitches[128] = {};
  setWaitCursor();
  // The pitches are gathered over the whole track first, so that the second walk also finds notes
  // that come before the selected one.
  forEachNote([&](FarPtr e) {
    if (noteSelected(e)) pitches[getData1(e)] = true;
  });
  forEachNote([&](FarPtr e) {
    if (pitches[getData1(e)]) setNoteSelected(e, true);
  });
  setArrowCursor();
  requestGridRedraw(firstVisibleTick);
}

void selectLowerSamePitch() {
  // -1 stands for no selected note, as 0 is a valid pitch.
  int highest = -1;
  forEachNote([&](FarPtr e) {
    if (noteSelected(e)) highest = std::max<int>(highest, getData1(e));
  });
  if (highest < 0) {
    messageBox("At least one note must be selected!", BoxIcon::Stop, BoxButtons::Ok);
    return;
  }
  setWaitCursor();
  forEachNote([&](FarPtr e) {
    if (getData1(e) <= highest) setNoteSelected(e, true);
  });
  setArrowCursor();
  requestGridRedraw(firstVisibleTick);
}

void quantizeSelection(bool quantize) {
  if (editTrackFirst == 0) return;
  std::vector<FarPtr> notes;
  const Tick base = (currentEvent != 0 && !isTrackEndSlot(currentEvent) && !isTrackStartSlot(currentEvent))
                        ? static_cast<Tick>(getTime(currentEvent))
                        : 0;
  // The search starts a stretch before the current event that grows with the zoom; selected notes
  // before it are not quantized.
  const Tick from = std::max<Tick>(base - timeZoom() * 768, 0);
  for (FarPtr e = seekTime(editTrackFirst, static_cast<std::uint32_t>(from)); !isChainEnd(e); e = nextEvent(e))
    if (isSoundingNoteOn(e) && noteSelected(e)) notes.push_back(e);
  if (notes.empty()) {
    messageBox("No events selected!", BoxIcon::Stop, BoxButtons::Ok);
    return;
  }
  takeEditorSnapshot();
  const int value = snapValue();
  Tick firstChanged = static_cast<Tick>(MAX_TICK);
  {
    EnginePauseScope pause;
    quantizeTendency = 0;
    if (quantize) prepareQuantize(value);
    for (FarPtr e : notes) {
      // The time is taken before and after the change, because a note can move either way and the
      // sort must begin before the earlier of the two.
      firstChanged = std::min<Tick>(firstChanged, static_cast<Tick>(getTime(e)));
      // Undone first in both modes, so a second quantizing does not build on the first.
      unquantizeNote(editTrackFirst, e);
      if (quantize) quantizeNote(editTrackFirst, e, value);
      firstChanged = std::min<Tick>(firstChanged, static_cast<Tick>(getTime(e)));
    }
    const FarPtr sortFrom = seekTime(editTrackFirst, static_cast<std::uint32_t>(std::max<Tick>(firstChanged - 256, 0)));
    // Sorting waits until the loop is over, since `notes` holds slot addresses. It begins one
    // event before the sought place, or at the track's first event when nothing lies before it.
    sortTrack(isTrackStartSlot(prevEvent(sortFrom)) ? editTrackFirst : prevEvent(sortFrom));
    relocateEditedTrackNow();
  }
  // The place is kept first, so that the repositioning does not scroll the grid to the song
  // position.
  keepEditorPlace();
  repositionEditor();
  requestGridRedraw(firstVisibleTick);
}

void deleteSelection() {
  if (followPlayback || editTrackFirst == 0) return;
  // The notes are remembered by time and pitch, not by address, because each deletion can move
  // slots.
  std::vector<Tick> times;
  std::vector<int> pitches;
  forEachNote([&](FarPtr e) {
    if (noteSelected(e)) {
      times.push_back(static_cast<Tick>(getTime(e)));
      pitches.push_back(getData1(e));
    }
  });
  takeEditorSnapshot();
  {
    EnginePauseScope pause;
    if (times.empty()) {
      // Without a selection the current event is deleted instead: a note together with its
      // note-off, other events as a single slot if their kind is below 0xF0. The track's start and
      // end slots stay.
      if (currentEvent != 0 && !isTrackEndSlot(currentEvent) && !isTrackStartSlot(currentEvent)) {
        if (isSoundingNoteOn(currentEvent)) currentEvent = deleteNote(currentEvent);
        else if (getKind(currentEvent) < 0xF0) removeEventSlot(currentEvent);
      }
    } else {
      // Deleting from the back keeps the slots in front where they were found.
      for (std::size_t i = times.size(); i-- > 0;) {
        for (FarPtr e = seekTime(editTrackFirst, static_cast<std::uint32_t>(times[i]));
             !isChainEnd(e) && static_cast<Tick>(getTime(e)) == times[i]; e = nextEvent(e)) {
          // Each remembered entry deletes one matching note and stops, so two selected notes of
          // the same time and pitch are removed by their two entries.
          if (isSoundingNoteOn(e) && getData1(e) == pitches[i] && noteSelected(e)) {
            currentEvent = deleteNote(e);
            break;
          }
        }
      }
    }
    relocateEditedTrackNow();
  }
  // After the last event was deleted the current event steps back to the one before; in an emptied
  // track it stays on the end slot.
  if (isChainEnd(currentEvent) && !isTrackStartSlot(prevEvent(currentEvent))) currentEvent = prevEvent(currentEvent);
  showCurrentEvent();
  requestGridRedraw(firstVisibleTick);
  if (WindowHost* h = host()) waitButtonRelease(*h);
}

int gridCommand(int id) {
  // 0 tells the caller that the command was not handled here, as it is whenever the grid is not
  // the mode on show.
  if (!editorShown || editorMode != EDITOR_MODE_GRID) return 0;
  switch (id) {
    case SELECT_CMD_ALL: selectAllNotes(); return 1;
    case SELECT_CMD_TOGGLE: selectToggle(); return 1;
    case SELECT_CMD_FOLLOWING: selectFollowing(); return 1;
    case SELECT_CMD_EQUAL: selectEqualPitch(); return 1;
    case SELECT_CMD_LOWER: selectLowerSamePitch(); return 1;
    case CMD_EDITOR_QUA: quantizeSelection(true); return 1;
    case CMD_EDITOR_DEQ: quantizeSelection(false); return 1;
    case CMD_EDITOR_DELETE: deleteSelection(); return 1;
    case CMD_SNAP:
      songSettings().gridSnap = songSettings().gridSnap ? 0 : 1;
      // The hook is optional. It gets the new state, so the button shows what the setting now
      // holds.
      if (editorShellHooks().pushButton) editorShellHooks().pushButton(CMD_SNAP, songSettings().gridSnap != 0);
      return 1;
    case CMD_HIDE_GROOVE:
      songSettings().hideGroove = songSettings().hideGroove ? 0 : 1;
      if (editorShellHooks().pushButton) editorShellHooks().pushButton(CMD_HIDE_GROOVE, songSettings().hideGroove != 0);
      // Hiding the groove changes the picture at once; snapping affects later edits, so its
      // command needs no redraw.
      requestGridRedraw(firstVisibleTick);
      return 1;
    default:
      return 0;
  }
}

EditorModeView& gridEditorView() { return view; }

void installGridEditor() { setEditorModeView(EDITOR_MODE_GRID, &view); }

// Repeats the starting values given where the variables are defined, so a change there must be
// made here too.
void resetGridEditor() {
  lowestPitch = 48;
  firstVisibleTick = SONG_START;
  newNoteKind = 0x90;
  newNoteVelocity = 64;
  newNoteLength = 192;
  gridRedrawPending = rowRedrawPending = false;
  playLineY = -1;
  playLineTick = -1;
  markerPitch = -1;
  nextScrollAt = 0;
  // The remembered chunk belongs to the old chain and must not be used for a new one.
  seekMemory = {};
}
