/*
 * Finds the field under a mouse point and offers it to the handlers of the lists, the transport,
 * the tempo fields and the shown upper view. A single click runs down the whole chain whatever the
 * handlers answer, while a double click stops at the first value handler that accepts it.
 * mainViewActive decides whether the lists take part. List and view entries may be empty, so each
 * is tested before it is called.
 */
#include "views/main_routing.h"

#include "model/song_settings.h"
#include "views/list_panels.h"
#include "views/main_field_table.h"
#include "views/mouse_input.h"
#include "views/panel_field.h"
#include "views/tempo_signature_fields.h"
#include "views/transport_panel.h"
#include "views/upper_area.h"

namespace {

// Null before the tree is built or when no field is hit; callers then ignore the event.
PanelField* hit(int x, int y) {
  PanelField* tree = mainTree();
  return tree != nullptr ? hitTestField(tree, x, y) : nullptr;
}

bool oneOf(int id, std::initializer_list<int> ids) {
  for (int i : ids)
    if (i == id) return true;
  return false;
}

constexpr std::initializer_list<int> LIST_VALUE_FIELDS = {7, 17, 18, 19, 20, 30, 33, 34, 37, 38, 39, 40, 41};

// The list value fields: the arrangement list's first, then the track list's.
bool offerToLists(PanelField& f, int x, int y, int code, int entry) {
  if (mainViewActive == 0) return false;
  const ListPanel& arrangement = arrangementListPanel();
  if (arrangement.valueField && arrangement.valueField(f, x, y, code, entry)) return true;
  const ListPanel& tracks = trackListPanel();
  return tracks.valueField && tracks.valueField(f, x, y, code, entry);
}

// The tempo and signature fields are asked only if the transport declines.
bool offerToTransportValues(PanelField& f, int x, int y, int entry) {
  if (transportValueField(f, x, y, entry)) return true;
  return tempoSignatureValueField(f, x, entry);
}

}  // namespace

bool isDoubleClickField(int x, int y) {
  PanelField* f = hit(x, y);
  if (f == nullptr) return false;
  // These fields count in every view; the rest depend on what the upper area shows.
  if (oneOf(f->id, {3, 4, 5, 9, 10, 11, 12})) return true;
  if (mainViewActive != 0) return oneOf(f->id, LIST_VALUE_FIELDS);
  const UpperView* view = shownUpperView();
  return view != nullptr && view->isDoubleClickField && view->isDoubleClickField(*f, x, y);
}

void dispatchClick(int x, int y, int code) {
  PanelField* f = hit(x, y);
  if (f == nullptr) return;
  // The handlers below react to their own ids only, so a click is handled once; the editor and
  // the mixer see every click after the panel's handlers.
  offerToLists(*f, x, y, code, 0);
  if (mainViewActive != 0) {
    const int id = f->id;
    if (isArrangementField(id) && oneOf(id, {21, 22, 23, 24, 26, 27})) {
      if (arrangementListPanel().click) arrangementListPanel().click(*f, x, y, code);
    } else if (oneOf(id, {35, 36})) {
      // The track name ignores codes 2 and 3, while field 35 passes on any code.
      if (id == 36 && code != 1) {
      } else if (trackListPanel().click) {
        trackListPanel().click(*f, x, y, code);
      }
    }
  }
  transportModeClick(*f, code);
  offerToTransportValues(*f, x, y, 0);
  transportButtonClick(*f, code);
  if (const UpperView* view = shownUpperView())
    if (view->click) view->click(*f, x, y, code);
}

void dispatchDoubleClick(int x, int y) {
  PanelField* f = hit(x, y);
  if (f == nullptr) return;
  if (mainViewActive != 0) {
    // Tested before the double-click preference, so names can be edited even with it off. The
    // event ends here whether or not a list handled it.
    if (oneOf(f->id, {36, 29, 25})) {
      if (trackListPanel().nameEntry && trackListPanel().nameEntry(*f, x, y)) return;
      if (arrangementListPanel().nameEntry) arrangementListPanel().nameEntry(*f, x, y);
      return;
    }
    if (!preferences().allowDoubleClicks) return;
    buttonState = 0;
    if (offerToLists(*f, x, y, 0, 1)) return;
    offerToTransportValues(*f, x, y, 1);
    return;
  }
  if (!preferences().allowDoubleClicks) return;
  if (offerToTransportValues(*f, x, y, 1)) return;
  if (const UpperView* view = shownUpperView())
    if (view->doubleClick) view->doubleClick(*f, x, y);
}

// Returning true makes mouseMessage leave before it records the press, so pollMouse never sees it
// as held; false lets the press go on as usual.
bool leftDownOpensMenu(int x, int y) {
  if (mainViewActive == 0) return false;
  PanelField* f = hit(x, y);
  if (f == nullptr || f->id != FIELD_TRACK_QUANTIZE) return false;
  return trackListPanel().leftDownMenu && trackListPanel().leftDownMenu(*f, x, y);
}
