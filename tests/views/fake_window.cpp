/*
 * Records drawing and window calls as short text lines that tests compare literally, and answers
 * queries from public fields the test sets. The select and set methods of the drawing context
 * store the new value and return the old one, so code that restores its pen, font or colour leaves
 * a visible trail. Shapes that depend on selected state print that state in their own line. The
 * host and the dialog keep logs apart from their drawing context's log, and counters such as
 * timerRefusals make their next calls fail before anything is logged. All logs only grow, so a
 * test clears them between steps.
 */
#include "tests/views/fake_window.h"

#include <cstdio>

#include "resources/virtual_keys.h"

// g++ 12 warns falsely about overlapping copies in string concatenations at -O2 (a known bug).
#pragma GCC diagnostic ignored "-Wrestrict"

namespace {

// A pen outside the listed ones comes out as "?", so it shows up in a compared log line instead of
// stopping the test.
const char* penName(PenId p) {
  switch (p) {
    case PEN_BLACK: return "black";
    case PEN_GREY: return "grey";
    case PEN_LIGHT_GREY: return "lightgrey";
    case PEN_WHITE: return "white";
    case PEN_DASHED: return "dashed";
    case PEN_DOTTED: return "dotted";
    case PEN_NONE: return "none";
  }
  return "?";
}

// Each point brings its own leading space, so callers append the result straight after the verb:
// 1,9 and 1,1 give " 1,9 1,1", and an empty span gives nothing.
std::string pointsText(std::span<const DrawPoint> points) {
  std::string s;
  for (const DrawPoint& p : points) s += " " + std::to_string(p.x) + "," + std::to_string(p.y);
  return s;
}

}  // namespace

std::string rectText(const Rect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

// Logged even when the pen is already selected, so redundant selections are part of what a test
// must expect.
PenId RecordingDc::selectPen(PenId p) {
  log.push_back(std::string("pen ") + penName(p));
  const PenId old = pen;
  pen = p;
  return old;
}

BrushId RecordingDc::selectBrush(BrushId b) {
  log.push_back("brush " + std::to_string(b));
  const BrushId old = brush;
  brush = b;
  return old;
}

int RecordingDc::selectFontObject(int type) {
  log.push_back("font " + std::to_string(type));
  const int old = fontType;
  fontType = type;
  return old;
}

Colour RecordingDc::setTextColour(Colour c) {
  log.push_back("colour " + std::to_string(c));
  const Colour old = colour;
  colour = c;
  return old;
}

// Leaves no line of its own; the mode shows as the suffix " transparent" on later textOut lines.
bool RecordingDc::setTransparent(bool t) {
  const bool old = transparent;
  transparent = t;
  return old;
}

TextAlign RecordingDc::setTextAlign(TextAlign a) {
  const TextAlign old = align;
  align = a;
  return old;
}

void RecordingDc::textOut(int x, int y, std::string_view text) {
  log.push_back("text " + std::to_string(x) + "," + std::to_string(y) + " '" + std::string(text) + "'" +
                (transparent ? " transparent" : ""));
}

// Tab stops and origin are dropped, and the text is logged with its tab characters still in it.
void RecordingDc::tabbedTextOut(int x, int y, std::string_view text, std::span<const int>, int) {
  log.push_back("tabbed " + std::to_string(x) + "," + std::to_string(y) + " '" + std::string(text) + "'");
}

void RecordingDc::drawTextCentred(const Rect& r, std::string_view text, bool vertically) {
  log.push_back("centred " + rectText(r) + " '" + std::string(text) + "'" + (vertically ? " v" : ""));
}

// Prints the brush and pen selected at this moment, whereas fillRect prints the brush it is handed
// and ignores the selected one.
void RecordingDc::rectangle(const Rect& r) {
  log.push_back("rectangle " + rectText(r) + " brush " + std::to_string(brush) + " pen " + penName(pen));
}

void RecordingDc::fillRect(const Rect& r, BrushId b) {
  log.push_back("fill " + rectText(r) + " brush " + std::to_string(b));
}

void RecordingDc::invertRect(const Rect& r) { log.push_back("invert " + rectText(r)); }

void RecordingDc::polyline(std::span<const DrawPoint> points) {
  log.push_back("polyline" + pointsText(points));
}

void RecordingDc::ellipse(const Rect& r) {
  log.push_back("ellipse " + rectText(r) + " brush " + std::to_string(brush) + " pen " + penName(pen));
}

void RecordingDc::arc(const Rect& r, DrawPoint start, DrawPoint end) {
  const DrawPoint ends[] = {start, end};
  log.push_back("arc " + rectText(r) + pointsText(ends));
}

void RecordingDc::drawBitmap(BitmapHandle bitmap, int x, int y) {
  log.push_back("bitmap " + std::to_string(bitmap) + " " + std::to_string(x) + "," + std::to_string(y));
}

void RecordingDc::setClipRect(const Rect& r) { log.push_back("clip " + rectText(r)); }
void RecordingDc::clearClip() { log.push_back("noclip"); }

// The log keeps the size as given while window keeps edges: 128,128 with 1024x768 stores right
// 1152 and bottom 896. The edges are narrowed to 16 bits, so x + w and y + h must stay within
// 32767.
void FakeHost::moveWindow(int x, int y, int w, int h) {
  log.push_back("move " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(w) + "x" +
                std::to_string(h));
  window = {static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), static_cast<std::int16_t>(x + w),
            static_cast<std::int16_t>(y + h)};
}

// A null rectangle stands for the whole window and is logged as "all".
void FakeHost::invalidate(const Rect* r, bool erase) {
  log.push_back(std::string("invalidate ") + (r ? rectText(*r) : "all") + (erase ? " erase" : ""));
}

void FakeHost::createFonts(std::span<const FontSpec, 4> fontTable) {
  log.push_back("create fonts");
  fonts.assign(fontTable.begin(), fontTable.end());
}

void FakeHost::deleteFonts() {
  log.push_back("delete fonts");
  fonts.clear();
}

bool FakeHost::setTimer(int id, int ms) {
  // A refused call returns before the log line, so with two refusals the third call is the first
  // one logged.
  if (timerRefusals > 0) {
    --timerRefusals;
    return false;
  }
  log.push_back("timer " + std::to_string(id) + " " + std::to_string(ms));
  return true;
}

void FakeHost::killTimer(int id) { log.push_back("kill timer " + std::to_string(id)); }

bool FakeHost::keyDown(std::uint16_t key) {
  if (key == KEY_SHIFT) return shiftDown;
  return key == KEY_LBUTTON && leftButton;
}

void FakeHost::runEntryBox(const Rect& over, char* text, std::size_t capacity, int maxChars) {
  // Must come before the text is overwritten, because the run remembers what the box showed when
  // it opened.
  entryRuns.push_back({over, text, maxChars});
  if (typed.empty()) return;
  // Two limits apply: maxChars cuts here, then snprintf cuts to capacity - 1 and terminates.
  // "12345" with maxChars 3 becomes "123", and with capacity 3 ends as "12".
  std::string t = typed.front().substr(0, static_cast<std::size_t>(maxChars));
  typed.erase(typed.begin());
  std::snprintf(text, capacity, "%s", t.c_str());
}

bool FakeHost::createPushButton(int command, std::string_view caption, int x, int y, int w, int h) {
  // A command already in use is refused and the first button keeps its caption and place.
  if (buttons.count(command) != 0) return false;
  buttons[command] = {std::string(caption), x, y, w, h};
  return true;
}

bool FakeHost::destroyPushButton(int command) {
  if (destroyRefusals > 0) {
    --destroyRefusals;
    return false;
  }
  return buttons.erase(command) == 1;
}

void FakeHost::setPushButtonHighlight(int command, bool pushed) {
  // Without the count check, operator[] would add an empty button for an unknown command and upset
  // tests that count the map.
  if (buttons.count(command) != 0) buttons[command].pushed = pushed;
}

void FakeHost::enablePushButton(int command, bool enabled) {
  if (buttons.count(command) != 0) buttons[command].enabled = enabled;
}

void FakeHost::pumpInput() {
  ++pumps;
  // pumps counts over the host's whole life, not from the press. A value of 3 releases on the
  // third pump, and 0 already on the first.
  if (releaseAfterPumps >= 0 && pumps >= releaseAfterPumps) leftButton = false;
}

// The first item with the id wins; when none matches, out keeps its old contents.
bool FakeDialog::itemRect(int id, Rect& out) {
  for (const Item& i : items)
    if (i.id == id) {
      out = i.rect;
      return true;
    }
  return false;
}

void FakeDialog::moveTo(int x, int y) {
  log.push_back("move " + std::to_string(x) + "," + std::to_string(y));
  // The size has to be taken before window is replaced: 0,0,200,100 moved to 30,40 becomes
  // 30,40,230,140.
  const int w = window.right - window.left, h = window.bottom - window.top;
  window = {static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), static_cast<std::int16_t>(x + w),
            static_cast<std::int16_t>(y + h)};
}

bool FakeDialog::setTimer(int id, int ms) {
  if (timerRefusals > 0) {
    --timerRefusals;
    return false;
  }
  log.push_back("timer " + std::to_string(id) + " " + std::to_string(ms));
  timerRunning = true;
  return true;
}

void FakeDialog::killTimer(int id) {
  log.push_back("kill timer " + std::to_string(id));
  // Cleared whatever the id, so the flag follows one timer per dialog.
  timerRunning = false;
}
