// A drawing context that records what is drawn, and a window host with a clock, cursor and key
// state the test sets: the field machinery seen without a toolkit.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "views/draw_context.h"
#include "views/window_host.h"

class RecordingDc : public DrawContext {
 public:
  // One line per call that draws or selects, e.g. "pen grey", "polyline 1,9 1,1 9,1".
  std::vector<std::string> log;
  int fontType = 1;
  int fontHeights[4] = {12, 16, 13, 9};
  Colour colour = 0x000000;
  bool transparent = false;
  TextAlign align = TextAlign::Left;
  PenId pen = PEN_BLACK;
  BrushId brush = BRUSH_WHITE;

  PenId selectPen(PenId p) override;
  BrushId selectBrush(BrushId b) override;
  int selectFontObject(int type) override;
  TextMetrics textMetrics() override { return {fontHeights[fontType], 7, 0}; }
  int textWidth(std::string_view text) override { return static_cast<int>(text.size()) * 7; }
  Colour setTextColour(Colour c) override;
  Colour textColour() override { return colour; }
  Colour windowTextColour() override { return 0x000001; }
  bool setTransparent(bool t) override;
  TextAlign setTextAlign(TextAlign a) override;
  void textOut(int x, int y, std::string_view text) override;
  void tabbedTextOut(int x, int y, std::string_view text, std::span<const int> tabs, int origin) override;
  void drawTextCentred(const Rect& r, std::string_view text, bool vertically) override;
  void rectangle(const Rect& r) override;
  void fillRect(const Rect& r, BrushId b) override;
  void invertRect(const Rect& r) override;
  void polyline(std::span<const DrawPoint> points) override;
  void ellipse(const Rect& r) override;
  void arc(const Rect& r, DrawPoint start, DrawPoint end) override;
  void drawBitmap(BitmapHandle bitmap, int x, int y) override;
  void setClipRect(const Rect& r) override;
  void clearClip() override;
};

std::string rectText(const Rect& r);

class FakeHost : public WindowHost {
 public:
  Size screen{1024, 768};
  Rect window{100, 50, 740, 530};
  TextMetrics font{16, 7, 0};
  DrawPoint cursor{0, 0};
  std::int32_t now = 0;
  bool leftButton = false;
  int releaseAfterPumps = -1;  // the left button goes up after this many pumps (-1: never)
  int pumps = 0;
  int timerRefusals = 0;       // setTimer fails this many times first
  std::vector<std::string> log;
  std::vector<FontSpec> fonts;
  RecordingDc dc;

  Size screenSize() override { return screen; }
  Rect windowRect() override { return window; }
  Rect clientRect() override { return {0, 0, static_cast<std::int16_t>(window.right - window.left), static_cast<std::int16_t>(window.bottom - window.top)}; }
  void moveWindow(int x, int y, int w, int h) override;
  TextMetrics windowFontMetrics() override { return font; }
  void invalidate(const Rect* r, bool erase) override;
  DrawContext* beginDrawing() override { return &dc; }
  void endDrawing() override {}
  void createFonts(std::span<const FontSpec, 4> fontTable) override;
  void deleteFonts() override;
  BitmapHandle loadBitmap(std::string_view) override { return 0; }
  Size bitmapSize(BitmapHandle) override { return {0, 0}; }
  bool setTimer(int id, int ms) override;
  void killTimer(int id) override;
  DrawPoint cursorPos() override { return cursor; }
  bool keyDown(std::uint16_t key) override;
  std::int32_t milliseconds() override { return now; }
  void pumpInput() override;
  void checkMenuItem(int, bool) override {}
  bool menuItemChecked(int) override { return false; }
  void enableMenuItem(int, bool) override {}
  bool menuItemEnabled(int) override { return true; }
  void setMenuItemText(int, std::string_view) override {}
  int trackPopupMenu(std::string_view, int, int) override { return 0; }
  void setScrollRange(int, int) override {}
  void setScrollPos(int) override {}
  int runDialog(const DialogTemplate&, DialogProcedure&) override { return DIALOG_CANCEL; }

  // The entry box: each run "types" the next of `typed` (or leaves the text as shown when none
  // is queued) and remembers where it was placed and what it showed.
  std::vector<std::string> typed;
  struct EntryRun {
    Rect over;
    std::string shown;
    int maxChars;
  };
  std::vector<EntryRun> entryRuns;
  void runEntryBox(const Rect& over, char* text, std::size_t capacity, int maxChars) override;

  // The push buttons by command: caption, place, pushed, enabled.
  struct Button {
    std::string caption;
    int x, y, width, height;
    bool pushed = false;
    bool enabled = true;
  };
  std::map<int, Button> buttons;
  int destroyRefusals = 0;  // destroyPushButton fails this many times first
  bool shiftDown = false;
  bool createPushButton(int command, std::string_view caption, int x, int y, int w, int h) override;
  bool destroyPushButton(int command) override;
  void setPushButtonHighlight(int command, bool pushed) override;
  void enablePushButton(int command, bool enabled) override;
};

// A dialog window with items at fixed rectangles and a timer that may be refused.
class FakeDialog : public DialogWindow {
 public:
  struct Item {
    int id;
    Rect rect;
  };
  std::vector<Item> items;
  Rect window{0, 0, 200, 100};
  DrawPoint cursor{0, 0};
  int timerRefusals = 0;
  bool timerRunning = false;
  std::vector<std::string> log;
  RecordingDc dc;

  void setItemText(int, std::string_view) override {}
  std::string itemText(int) override { return {}; }
  void checkItem(int, bool) override {}
  bool itemChecked(int) override { return false; }
  bool itemRect(int id, Rect& out) override;
  Rect windowRect() override { return window; }
  void moveTo(int x, int y) override;
  bool setTimer(int id, int ms) override;
  void killTimer(int id) override;
  void postCommand(int id) override { log.push_back("post " + std::to_string(id)); }
  void end(int result) override { log.push_back("end " + std::to_string(result)); }
  DrawPoint cursorPos() override { return cursor; }
  DrawContext* beginDrawing() override { return &dc; }
  void endDrawing() override {}
};
