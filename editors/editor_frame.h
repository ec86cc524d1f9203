// The editor view's frame, shared by its two modes (the grid and the event list): opening and
// closing, the edited track and its song-mode offsets, the current event and the list rows, the
// selection marks, following playback, the editor's buttons, the undo snapshot and the timer duty.
//
// Contract for a mode (the grid mode in grid_editor.*, the event list on the same frame):
//   - the frame owns `currentEvent`, the row table, `rowStep`, `followPlayback` and the pending
//     redraw requests; a mode never walks the list itself, it asks for a step or a reposition;
//   - a mode supplies an EditorModeView (below) and the frame calls it: to draw its area, to take
//     clicks in the list or grid area, after a step moved the current event, after a
//     reposition, and on every tick with no button held (its own pending drawing);
//   - every change of the edited track goes through takeEditorSnapshot first and pauses the
//     engine (EnginePauseScope) around the slots it moves.
// Everything runs on the program's thread; the engine is read through the shared-record helpers.
#pragma once

#include <cstdint>

#include "model/far_pointer.h"
#include "views/draw_context.h"
#include "views/panel_field.h"
#include "views/push_buttons.h"  // CMD_GRID, CMD_EVENT, CMD_UNDO
#include "views/window_host.h"

inline constexpr std::int16_t EDITOR_MODE_GRID = 1;
inline constexpr std::int16_t EDITOR_MODE_LIST = 16;
inline constexpr int MAX_LIST_ROWS = 16;

// The editor's buttons (commands 5250..5268).
enum EditorCommand : int {
  CMD_EDITOR_OK = 5250,
  CMD_EDITOR_UNLOCK = 5251,
  CMD_EDITOR_DELETE = 5252,
  CMD_EDITOR_CUE = 5253,
  CMD_FILTER_ON = 5254,  // .. 5259: "on", "off", "prg", "pw", "aft", "ctr"
  CMD_FILTER_CTR = 5259,
  CMD_EDITOR_QUA = 5260,
  CMD_EDITOR_DEQ = 5261,
  CMD_STEP_INPUT = 5262,
  CMD_INSERT_NOTE = 5263,
  CMD_INSERT_OTHER = 5264,
  CMD_CHANGE_EVENT = 5265,
  CMD_HIDE_GROOVE = 5266,
  CMD_SNAP = 5267,
  CMD_PROCESS = 5268,
};

// The editor state (program globals, as the other views keep theirs).
extern std::int16_t editorMode;      // EDITOR_MODE_GRID or EDITOR_MODE_LIST
extern std::uint8_t tempoEditorOn;   // the list shows the tempo track
extern std::uint8_t signEditorOn;    // the list shows the signature track
extern std::uint8_t editorShown;     // between openEditor and closeEditor
extern std::int16_t editPattern;
extern FarPtr editTrackFirst;
extern FarPtr currentEvent;
extern Tick entryOffset;     // song mode, normal pattern: the entry's start - 3072
extern Tick positionOffset;  // grid times are track times + positionOffset
extern Tick displayOffset;   // added when positions are formatted
extern std::uint8_t followPlayback;
extern std::int16_t currentRow;
extern std::int16_t rowStep;
extern std::uint8_t undoTaken;

// The display filters of the list ("on", "off", "prg", "pw", "aft", "ctr"); kept for the run.
struct DisplayFilters {
  bool noteOns = true;
  bool noteOffs = false;
  bool programs = true;
  bool pitchWheel = true;
  bool pressure = true;
  bool controllers = true;
};
DisplayFilters& displayFilters();

// What a mode of the view does for the frame (see the contract above).
class EditorModeView {
 public:
  virtual ~EditorModeView() = default;
  virtual int listRows() const = 0;
  // The whole area: field 1002 and the mode's own fields (paint, and full redraws).
  virtual void drawArea() = 0;
  // A click in the list or grid area (fields 1002..1008) or in a mode field; code 0..3, entry
  // true for a double click.
  virtual void click(int x, int y, int code, bool entry) = 0;
  virtual bool isDoubleClickField(int id) = 0;
  // A step moved the current event; shift says whether Shift was held.
  virtual void stepped(bool shift) = 0;
  // A reposition found the current event again; atSongPosition false when the kept place held.
  virtual void repositioned(bool atSongPosition) = 0;
  // Every editor tick with no button held: the mode's pending drawing.
  virtual void tick() = 0;
  // The row area of the list changed: draw the rows (the frame filled the row table).
  virtual void drawRows() = 0;
  virtual void drawCurrentRowInversion() = 0;
  // The mode's own commands (buttons and menu commands); 1 when handled.
  virtual int command(int) { return 0; }
  // The pointer moved with no button held.
  virtual void mouseMove(int, int) {}
};

// What the frame needs from the main window (installed by the shell; empty entries do nothing).
struct EditorShellHooks {
  void (*showEditorFields)(PanelField* editorList) = nullptr;  // field 13 shows the editor
  void (*showMainFields)() = nullptr;
  // The editor's push buttons (ids 5250..5268): shown, hidden, drawn pushed.
  void (*showButton)(int id, bool shown) = nullptr;
  void (*pushButton)(int id, bool pushed) = nullptr;
  void (*showScrollBar)(bool shown) = nullptr;
  // The transport's stop and continue (Part of the transport panel), for "Cue".
  void (*stopTransport)() = nullptr;
  void (*continueTransport)() = nullptr;
  void (*redrawTransport)() = nullptr;
};
void setEditorShellHooks(const EditorShellHooks& hooks);
const EditorShellHooks& editorShellHooks();

// Installs the mode the frame drives while the editor is shown in that mode (the grid mode
// installs itself at start; the event list does the same for EDITOR_MODE_LIST).
void setEditorModeView(std::int16_t mode, EditorModeView* view);
EditorModeView* activeModeView();
EditorModeView* activeModeViewFor(std::int16_t mode);

// Opening (refusals: "Can't do this while recording!", "No data on this track!") and closing.
// Returns 1 when the editor opened.
int openEditor(int pattern, int track);
void closeEditor();

// The edited track: its first slot and the offsets (also after an operation rebuilt it).
void syncEditorTrack(int pattern, int track);
// True while a track of a pattern is edited (not the tempo or signature track).
bool editsMidiTrack();
// The record of the edited track's chunk count (a pattern track or a special track's header).
std::int16_t& editedChunkCount();
// Takes the edited track out of playback's way: re-seeks it where the engine plays it.
void relocateEditedTrackNow();

// Before an operation of another Part changes the track: remember the current event's time.
void keepEditorPlace();
// The next tick finds the current event again and redraws everything.
void repositionEditor();
// Makes the current event a shown one and scrolls the mode to it.
void showCurrentEvent();
// The kept place, for the grid: whether the next redraw keeps the first visible tick (consumed).
bool takeKeptGridPlace();

// Shown events and the walks between them. END is never a shown event.
bool isShownEvent(FarPtr slot);
FarPtr nextShownEvent(FarPtr slot);  // 0 when none
FarPtr prevShownEvent(FarPtr slot);  // 0 when none
// True when `slot` is the track's start (the first chunk's LINK_PREV slot) or its END.
bool isTrackEndSlot(FarPtr slot);
bool isTrackStartSlot(FarPtr slot);

// The row table of the list as last drawn (0 = empty row).
FarPtr rowEvent(int row);
// Requests (carried out by the tick when no button is held).
void requestFullListRedraw();
// Whether the next tick fills the rows again (the row table may name slots an edit moved).
bool listRedrawPending();
void requestRowStep(int step);  // the arrows: -1 or +1
// The arrows and the Up / Down keys: following playback ends, and the current event moves to the
// previous (-1) or next (+1) shown event at the next tick; false when there is none.
bool stepToShownEvent(int direction);

// Selection marks on note-offs (bit 7 of byte 4) and the temporary move marks (bits 5, 4).
inline constexpr std::uint8_t MARK_SELECTED = 0x80;
inline constexpr std::uint8_t MARK_MOVED_COPY = 0x20;
inline constexpr std::uint8_t MARK_REMOVE = 0x10;
void clearEditorMarks(FarPtr slot);  // bits 7, 5, 4 of every note-off from slot to the end
bool noteSelected(FarPtr noteOn);    // a note-on whose note-off carries the mark
void setNoteSelected(FarPtr noteOn, bool selected);  // nothing for a note without note-off
void clearSelection();
bool anyNoteSelected();

// The undo snapshot of this opening (taken before the first change) and the editor's undo.
void takeEditorSnapshot();
void editorUndo();

// The editor's buttons; returns 1 when the command was the editor's.
int editorCommand(int id);
// The routing entries of the main window. drawEditor draws the editor's fields and the mode's
// area; drawEditorArea only the area (the main window draws the fields with its tree).
void drawEditor();
void drawEditorArea();
void editorClick(int x, int y, int code, bool entry);
// The pointer moved over the window with no button held.
void editorMouseMove(int x, int y);
bool editorDoubleClickField(int x, int y);
// The editor's duty on every main timer tick: step input, following playback (after a cycle
// jump back to the left locator too), the pending list and mode drawing.
void editorTick(int code);

// The editor's field list (fields 1001..1014), built for the current units. Its head is always
// the first record of the editor's field array (editorFieldStorage), built or not.
PanelField* editorFieldList();
PanelField* editorFieldStorage();
PanelField& editorField(int id);
void buildEditorFields();

// Back to the state of a fresh program start (tests).
void resetEditorFrame();
