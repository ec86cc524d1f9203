// The window system as the shell, the views and the editors use it: the main window and its
// messages, timers by id, menus by command number, dialogs from templates, input polling.
//
// The message boxes, file dialogs, cursor and title are the windowing layer's
// (platform/windowing/); this is the rest of what a window needs. The Qt backend implements it;
// tests of the field machinery use a fake. Everything runs on the program's thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "resources/dialog_templates.h"
#include "views/draw_context.h"

struct Size {
  int width, height;
};

// Mouse messages of a window, as its procedure receives them.
enum class MouseMessage : std::uint8_t {
  LeftDown,
  LeftUp,
  RightDown,
  RightUp,
  LeftDoubleClick,
  Move,
  NonClientMove,  // the mouse moved over the frame, caption, menu bar or scroll bar
};

// Scroll bar requests of WM_VSCROLL.
enum class ScrollRequest : std::uint8_t { LineUp, LineDown, PageUp, PageDown, Top, Bottom, Thumb };

// The main window's handlers, in the order the Parts give their messages. Implemented by the
// shell; called by the backend.
class WindowProcedure {
 public:
  virtual ~WindowProcedure() = default;
  virtual void onCreate() = 0;
  virtual void onPaint(DrawContext& dc, const Rect& dirty) = 0;
  virtual void onTimer(int id) = 0;
  virtual void onMouse(MouseMessage message, int x, int y) = 0;
  virtual void onKeyDown(std::uint16_t key, std::uint32_t keyData) = 0;
  virtual void onCommand(int command) = 0;
  virtual void onVScroll(ScrollRequest request, int position) = 0;
  virtual void onMenuClosed() = 0;
  virtual void onSysColourChange() = 0;
  virtual void onClose() = 0;
  virtual void onDestroy() = 0;
  // A message the engine posted (WM_USER+2 .. +4).
  virtual void onPostedMessage(std::uint32_t message, std::uint32_t wParam, std::int32_t lParam) = 0;
};

// A dialog while it runs, as its procedure sees it.
class DialogWindow {
 public:
  virtual ~DialogWindow() = default;
  virtual void setItemText(int id, std::string_view text) = 0;
  virtual std::string itemText(int id) = 0;
  virtual void checkItem(int id, bool checked) = 0;
  virtual bool itemChecked(int id) = 0;
  // The item's window rectangle in the dialog's client coordinates; false when there is no item.
  virtual bool itemRect(int id, Rect& out) = 0;
  virtual Rect windowRect() = 0;  // screen coordinates, frame included
  virtual void moveTo(int x, int y) = 0;
  virtual bool setTimer(int id, int milliseconds) = 0;  // false when no timer could be had
  virtual void killTimer(int id) = 0;
  // Posts the command, as a button would, to be handled after the current message.
  virtual void postCommand(int id) = 0;
  // Limits an edit control to maxChars characters, selects all its text and gives it the focus.
  virtual void editItem(int /*id*/, int /*maxChars*/) {}
  // Combo boxes: the texts of the list (replacing what it held), the selection (-1: none). A
  // selection the user makes is sent to the procedure as the combo box's command id.
  virtual void setComboItems(int /*id*/, std::span<const char* const> /*texts*/) {}
  virtual void selectComboItem(int /*id*/, int /*index*/) {}
  virtual int comboSelection(int /*id*/) { return -1; }
  // Shows or hides a control (a hidden one takes no clicks).
  virtual void showItem(int /*id*/, bool /*shown*/) {}
  // Enables or disables a control (a disabled one is grayed and takes no clicks).
  virtual void enableItem(int /*id*/, bool /*enabled*/) {}
  // The dialog's title.
  virtual void setCaption(std::string_view /*text*/) {}
  // Gives a control the keyboard focus.
  virtual void focusItem(int /*id*/) {}
  // List boxes of multiple selection: strings appended in order, entries counted from 0, each
  // selected or not on its own.
  virtual void addListItem(int /*id*/, std::string_view /*text*/) {}
  virtual void setListItemSelected(int /*id*/, int /*index*/, bool /*selected*/) {}
  virtual bool listItemSelected(int /*id*/, int /*index*/) { return false; }
  // Selects `count` characters from `from` in an edit control and scrolls it there.
  virtual void selectItemRange(int /*id*/, int /*from*/, int /*count*/) {}
  // Scrolls an edit control sideways so that character `first` is the first one shown, as far
  // as the text allows and the selection stays in view (after selectItemRange).
  virtual void scrollItemTo(int /*id*/, int /*first*/) {}
  virtual void end(int result) = 0;
  virtual DrawPoint cursorPos() = 0;  // client coordinates
  // Drawing outside a paint (a value field stepped by the timer); null when impossible.
  virtual DrawContext* beginDrawing() = 0;
  virtual void endDrawing() = 0;
};

class DialogProcedure {
 public:
  virtual ~DialogProcedure() = default;
  virtual void onInit(DialogWindow& dialog) = 0;
  // A button or control sent `id`; the default ends the dialog with OK or Cancel.
  virtual void onCommand(DialogWindow& dialog, int id);
  virtual void onTimer(DialogWindow&, int) {}
  virtual void onMouse(DialogWindow&, MouseMessage, int, int) {}
  virtual void onPaint(DialogWindow&, DrawContext&) {}
  virtual void onDestroy(DialogWindow&) {}
};

class WindowHost {
 public:
  virtual ~WindowHost() = default;

  // Screen and window.
  virtual Size screenSize() = 0;
  virtual Rect windowRect() = 0;  // screen coordinates, frame included
  virtual Rect clientRect() = 0;
  virtual void moveWindow(int x, int y, int width, int height) = 0;
  // The metrics of the main window's default font.
  virtual TextMetrics windowFontMetrics() = 0;
  virtual void invalidate(const Rect* r, bool erase) = 0;  // null: the whole client area
  virtual void invalidateAll() { invalidate(nullptr, true); }
  // A drawing context for the client area outside a paint; null when there is no window.
  virtual DrawContext* beginDrawing() = 0;
  virtual void endDrawing() = 0;

  // The four fonts (FONT_SMALL .. FONT_TINY), created from their descriptions and deleted as a set.
  virtual void createFonts(std::span<const FontSpec, 4> fontTable) = 0;
  virtual void deleteFonts() = 0;
  // Bitmaps loaded by resource name; 0 when unknown. Freed with the window.
  virtual BitmapHandle loadBitmap(std::string_view name) = 0;
  virtual Size bitmapSize(BitmapHandle bitmap) = 0;

  // Timers of the main window by id: false when no timer could be had.
  virtual bool setTimer(int id, int milliseconds) = 0;
  virtual void killTimer(int id) = 0;

  // Input polling: the cursor in client coordinates and whether a key (or KEY_LBUTTON,
  // KEY_RBUTTON) is down now.
  virtual DrawPoint cursorPos() = 0;
  // Moves the mouse pointer to a client point.
  virtual void setCursorPos(int /*x*/, int /*y*/) {}
  // A client point in screen coordinates (where dialogs are placed).
  virtual DrawPoint clientToScreen(DrawPoint p) { return p; }
  virtual bool keyDown(std::uint16_t key) = 0;
  // The millisecond clock the mouse timing is measured on.
  virtual std::int32_t milliseconds() = 0;
  // Lets waiting input (a button release) reach the program while a handler waits for it.
  virtual void pumpInput() = 0;

  // Menus, by command number through every menu the window has loaded.
  virtual void checkMenuItem(int command, bool checked) = 0;
  virtual bool menuItemChecked(int command) = 0;
  virtual void enableMenuItem(int command, bool enabled) = 0;
  virtual bool menuItemEnabled(int command) = 0;
  virtual void setMenuItemText(int command, std::string_view text) = 0;
  // Shows a loaded pop-up menu ("QUANT_MENU", "GM_MENU") with its top-left at the client point;
  // returns the command chosen (also sent to the window), 0 when none.
  virtual int trackPopupMenu(std::string_view menuName, int x, int y) = 0;

  // The vertical scroll bar.
  virtual void setScrollRange(int low, int high) = 0;
  virtual void setScrollPos(int position) = 0;
  // Hidden while a view that does not scroll (the editor) is shown.
  virtual void showScrollBar(bool /*shown*/) {}

  // Runs a dialog from its (zoom-patched) template modally; returns the result given to end().
  virtual int runDialog(const DialogTemplate& dialogTemplate, DialogProcedure& procedure) = 0;

  // The DoubleClickBox (views/value_entry_box.h): a borderless modal box with one edit line in
  // FONT_NORMAL covering `over` (client coordinates; as high as the field and 2 pixels more),
  // holding `text` (zero-terminated, `capacity` bytes) all selected, at most `maxChars`
  // characters. Returns when Enter commits it, or when it is moved or re-activated after a left
  // click into it; Escape does not close it. `text` then holds what was typed.
  virtual void runEntryBox(const Rect& /*over*/, char* /*text*/, std::size_t /*capacity*/, int /*maxChars*/) {}

  // The main window's standard push buttons (child windows of class "button"): created at
  // (x, y) with a width and height in client pixels; a click sends `command` to the procedure.
  // False when the button could not be made, or (destroy) there was none.
  virtual bool createPushButton(int /*command*/, std::string_view /*caption*/, int /*x*/, int /*y*/,
                                int /*width*/, int /*height*/) { return false; }
  virtual bool destroyPushButton(int /*command*/) { return false; }
  // The button's highlight state: shown pushed in while its mode is on.
  virtual void setPushButtonHighlight(int /*command*/, bool /*pushed*/) {}
  // A button whose command has no handler yet is grayed and does nothing.
  virtual void enablePushButton(int /*command*/, bool /*enabled*/) {}
};

// The installed host; null until the program or a test installs one.
WindowHost* windowHost();
void setWindowHost(WindowHost* host);
