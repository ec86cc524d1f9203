/*
 * Puts the main window's views into a fixed state on top of the song fixture and undoes that after
 * each test. The host is installed first, then the units, panels, field tree and buttons follow.
 * The log is cleared last, so a test reads only what it drew itself.
 */
#include "tests/views/main_window_fixture.h"

#include "views/field_drawing.h"
#include "views/layout_units.h"
#include "views/list_panels.h"
#include "views/main_field_table.h"
#include "views/mouse_input.h"
#include "views/push_buttons.h"
#include "views/transport_panel.h"
#include "views/upper_area.h"
#include "views/value_entry_box.h"

void MainWindowFixture::SetUp() {
  SongFixture::SetUp();
  resetMouseState();
  resetTransportPanel();
  setWindowHost(&host);
  computeUnits({16, 7, 0}, 0);
  zoomProgram = 0;
  setArrangementListPanel({});
  setTrackListPanel({});
  setEditorView({});
  setMixerView({});
  showMainFields();
  buildMainTree();
  createPushButtons();
  setCurrentDc(&host.dc);
  host.log.clear();
}

void MainWindowFixture::TearDown() {
  // The dc and the host are members of this fixture, so both global pointers go back to null
  // before it is destroyed.
  setCurrentDc(nullptr);
  destroyPushButtons();
  showMainFields();
  setEditorView({});
  setMixerView({});
  setArrangementListPanel({});
  setTrackListPanel({});
  setWindowHost(nullptr);
  ValueEntryBox box;
  closeEntryBox(box);
  SongFixture::TearDown();
}

DrawPoint MainWindowFixture::centre(int id) const {
  const Rect r = mainFieldRect(id);
  return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}
