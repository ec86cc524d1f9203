/*
 * Swaps three field lists in and out of one panel field by changing its firstChild, with show() as
 * the common path for flags, recent files, repaint and buttons. The editor and the mixer are held
 * as copied tables of callbacks. Opening either one first runs closeUpperView(), then the view's
 * open callback, which has to call its own show function.
 */
#include "views/upper_area.h"

#include "platform/windowing/recent_files.h"
#include "views/main_field_table.h"
#include "views/push_buttons.h"
#include "views/window_host.h"

std::uint8_t mainViewActive = 1;
std::uint8_t editorActive = 0;
std::uint8_t mixerActive = 0;

namespace {

UpperView editor;
UpperView mixer;
PanelField* upperArea = nullptr;
PanelField* mainViewFirst = nullptr;

void show(PanelField* list, std::uint8_t main, std::uint8_t edit, std::uint8_t mix) {
  mainViewActive = main;
  editorActive = edit;
  mixerActive = mix;
  // The recent files load songs, which the editor and the mixer hold open.
  enableRecentFiles(main != 0);
  // The flags are already set here, so a view shown before the area is recorded gets its list hung
  // later by recordUpperArea().
  if (upperArea == nullptr) return;
  upperArea->firstChild = list;
  if (WindowHost* host = windowHost()) host->invalidate(&upperArea->rect, true);
  updatePushButtonStates();
}

}  // namespace

void setEditorView(const UpperView& view) {
  editor = view;
  updatePushButtonStates();
}
void setMixerView(const UpperView& view) {
  mixer = view;
  updatePushButtonStates();
}
const UpperView& editorView() { return editor; }
const UpperView& mixerView() { return mixer; }

const UpperView* shownUpperView() {
  if (editorActive != 0) return &editor;
  if (mixerActive != 0) return &mixer;
  return nullptr;
}

void showMainFields() { show(mainViewFirst, 1, 0, 0); }
void showEditorFields() { show(editor.fields, 0, 1, 0); }
void showMixerFields() { show(mixer.fields, 0, 0, 1); }

void recordUpperArea(PanelField* area, PanelField* first) {
  upperArea = area;
  mainViewFirst = first;
  // A rebuilt tree keeps the view that was shown.
  if (editorActive != 0) area->firstChild = editor.fields;
  else if (mixerActive != 0) area->firstChild = mixer.fields;
}

void closeUpperView() {
  const UpperView* shown = shownUpperView();
  if (shown == nullptr) return;
  if (shown->close) shown->close();
  // A close callback that has already called showMainFields() left this flag at 1, so the switch
  // is not done twice.
  if (mainViewActive == 0) showMainFields();
}

bool openEditorView(int mode) {
  if (editor.open == nullptr) return false;
  // Also closes the editor itself when it is shown: going from mode 1 to 16 runs close, then open
  // again.
  closeUpperView();
  editor.open(mode);
  updatePushButtonStates();
  return true;
}

bool openMixerView() {
  if (mixer.open == nullptr) return false;
  // "Mixer" closes the editor, closes an open mixer, and opens the mixer.
  closeUpperView();
  mixer.open(0);
  updatePushButtonStates();
  return true;
}
