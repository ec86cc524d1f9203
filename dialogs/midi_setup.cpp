/*
 * Edits the MIDI devices, General MIDI channels, event memory and timer interval, and applies them
 * to the running engine. The dialog works on copies of the memory and timer values, stepped by its
 * own timer, while the lists hold their choices until OK. On OK, accept closes the ports, opens
 * them on the chosen entries, reopens the input and then deals with memory and timer. Port handles
 * are shared with the engine, so a handle is cleared before its device is closed and published
 * only once the new device's headers have been handled.
 */
#include "dialogs/midi_setup.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "dialogs/channel_list.h"
#include "editors/mixer.h"
#include "engine/devices.h"
#include "engine/engine_interface.h"
#include "model/engine_state.h"
#include "model/far_pointer.h"
#include "model/song_settings.h"
#include "platform/multimedia/multimedia.h"
#include "platform/windowing/message_box.h"
#include "views/field_drawing.h"
#include "views/mouse_input.h"
#include "views/panel_field.h"
#include "views/upper_area.h"

namespace {

// These ids are private to this dialog: tick returns them, and ITEMS ties each to its dialog item.
constexpr int MEMORY_FIELD = 1;
constexpr int TIMER_FIELD = 2;
constexpr DialogValueItem ITEMS[] = {{MEMORY_FIELD, MIDI_SETUP_MEMORY}, {TIMER_FIELD, MIDI_SETUP_TIMER}};
constexpr int INPUT_BUFFER_COUNT = 16;

MidiHeader* headerAt(FarPtr header) {
  return header == 0 ? nullptr : reinterpret_cast<MidiHeader*>(farToHost(header));
}

// Names are copied in full before any c_str is taken, because growth of the names vector could
// move the strings and leave earlier pointers dangling.
void fillDeviceList(DialogWindow& dialog, int id, FarPtr table, int count, int recordSize, int chosen) {
  std::vector<std::string> names;
  for (int entry = 0; entry < count; ++entry) names.emplace_back(deviceEntryName(table, count, recordSize, entry));
  std::vector<const char*> texts;
  for (const std::string& n : names) texts.push_back(n.c_str());
  dialog.setComboItems(id, texts);
  // A remembered device that is not listed today shows no entry.
  dialog.selectComboItem(id, chosen >= 0 && chosen < count ? chosen : -1);
}

// The list's entry, or the choice as it was when nothing is chosen in it.
std::int16_t chosenEntry(DialogWindow& dialog, int id, std::int16_t before) {
  // With no selection the old number survives, so a remembered device that is absent today is not
  // forgotten by pressing OK.
  const int entry = dialog.comboSelection(id);
  return entry >= 0 ? static_cast<std::int16_t>(entry) : before;
}

void closeOutputPort(std::int16_t& handle, FarPtr header) {
  // A handle of 0 means the port is not open, so there is nothing to unprepare or close.
  const MidiHandle h = sharedLoad(&handle);
  if (h == 0) return;
  // The engine stops sending on the port before it goes.
  sharedStore(&handle, MidiHandle{0});
  MidiHeader* hdr = headerAt(header);
  // A piece still being sent is dropped by the close; only then can its header be unprepared.
  if (hdr != nullptr && unprepareOutputHeader(h, hdr) == MM_STILL_QUEUED) {
    closeMidiOutput(h);
    unprepareOutputHeader(h, hdr);
    return;
  }
  closeMidiOutput(h);
}

// Expects the port to be closed already, since the handle is overwritten without a look at its old
// value. An entry that stands for no device leaves the handle at 0 without a message.
void openOutputPort(std::int16_t entry, std::int16_t& handle, FarPtr header, const char* openFailed,
                    const char* prepareFailed) {
  if (!entryOpensDevice(entry)) return;
  const EngineState& s = engineState();
  MidiHandle h = 0;
  // The range test comes first, so a remembered entry beyond today's list gets the message without
  // an attempt to open it: with 3 names, entry 3 is already refused.
  if (entry >= s.outNameCount ||
      openMidiOutput(&h, deviceForEntry(entry, s.outMapper != 0), MIDIOUTFUNC, 0) != MM_OK || h == 0) {
    messageBox(openFailed, BoxIcon::Stop, BoxButtons::Ok);
    return;
  }
  MidiHeader* hdr = headerAt(header);
  if (hdr == nullptr || prepareOutputHeader(h, hdr) != MM_OK)
    messageBox(prepareFailed, BoxIcon::Stop, BoxButtons::Ok);
  // Published last, so that the engine does not see the port before its header has been dealt
  // with.
  sharedStore(&handle, h);
}

// Moves the input to another device while reusing the same 16 buffers. The old device must give
// them up first, since a header is prepared for one handle at a time.
void reopenInput(std::int16_t entry) {
  EngineState& s = engineState();
  const MidiHandle old = sharedLoad(&s.hMidiIn);
  if (old != 0) {
    sharedStore(&s.hMidiIn, MidiHandle{0});
    // The reset returns the buffers still queued; a queued header cannot be unprepared, so it must
    // come before the loop, and the close after it.
    resetMidiInput(old);
    for (int i = 0; i < INPUT_BUFFER_COUNT; ++i)
      if (MidiHeader* hdr = headerAt(s.inHdr[i])) unprepareInputHeader(old, hdr);
    closeMidiInput(old);
  }
  // The reset handed every buffer back and asked for it to be queued again on the old device;
  // they are queued below on the new one, so those requests must find nothing to do.
  sharedStore(&s.inHdrReturned, std::int16_t{0});
  // Leaving here keeps hMidiIn at 0, which means no input; unlike the output ports, failures are
  // not reported.
  if (!entryOpensDevice(entry) || entry >= s.inNameCount) return;
  MidiHandle h = 0;
  if (openMidiInput(&h, deviceForEntry(entry, s.inMapper != 0), MIDIINFUNC, 0) != MM_OK || h == 0) return;
  // A buffer is queued only if it could be prepared, and empty header slots are skipped, so fewer
  // than 16 may be in use.
  for (int i = 0; i < INPUT_BUFFER_COUNT; ++i)
    if (MidiHeader* hdr = headerAt(s.inHdr[i]))
      if (prepareInputHeader(h, hdr) == MM_OK) addInputBuffer(h, hdr);
  // The handle is stored before input starts, so it is already in place when the first message
  // arrives.
  sharedStore(&s.hMidiIn, h);
  startMidiInput(h);
}

// The old timer is stopped before the new one starts, so two never call TIMEFUNC side by side. A
// timerId of 0 means none is running.
void replaceTimer(int interval) {
  EngineState& s = engineState();
  s.timerInterval = static_cast<std::int16_t>(interval);
  if (s.timerId != 0) killPeriodicTimer(s.timerId);
  s.timerId = startPeriodicTimer(static_cast<std::uint32_t>(interval), TIMEFUNC, 0);
}

std::string timerFieldText(int ms) {
  char text[8];
  std::snprintf(text, sizeof text, "%d", ms);
  return text;
}

}  // namespace

// One block stands for ten thousand events: 5 gives " 50.000" and 50 gives "500.000". The fixed
// width keeps the digits in place.
std::string memoryFieldText(int blocks) {
  char text[16];
  std::snprintf(text, sizeof text, "%3d.000", blocks * 10);
  return text;
}

// Never below 1, so the range 1..limit used for clamping stays valid: 0 free blocks give 1, 30
// give 30 and 80 give 50.
int memoryFieldLimit() {
  const int free = engineState().memBlocksFree;
  return free <= MEMORY_BLOCKS_MAX ? std::max(free, 1) : MEMORY_BLOCKS_MAX;
}

void MidiSetupDialog::onInit(DialogWindow& dialog) {
  const EngineState& s = engineState();
  // Copies, so stepping the fields leaves the engine's values alone until OK.
  memory_ = s.memBlocksWanted;
  timer_ = s.timerInterval;
  fillChannelList(dialog, MIDI_SETUP_GM_A, generalMidiFlags[0]);
  fillChannelList(dialog, MIDI_SETUP_GM_B, generalMidiFlags[1]);
  fillDeviceList(dialog, MIDI_SETUP_PORT_A, s.outNames, s.outNameCount, OUT_NAME_RECORD, s.deviceA);
  fillDeviceList(dialog, MIDI_SETUP_PORT_B, s.outNames, s.outNameCount, OUT_NAME_RECORD, s.deviceB);
  fillDeviceList(dialog, MIDI_SETUP_INPUT, s.inNames, s.inNameCount, IN_NAME_RECORD, s.deviceIn);
  // Without a timer the dialog stays up without stepping its fields; OK and CANCEL still work.
  values_.begin(dialog, host_, ITEMS);
}

void MidiSetupDialog::onCommand(DialogWindow& dialog, int id) {
  if (id == DIALOG_OK) accept(dialog);
  else if (id == DIALOG_CANCEL) close(dialog, DIALOG_CANCEL);
}

void MidiSetupDialog::accept(DialogWindow& dialog) {
  EngineState& s = engineState();
  readChannelList(dialog, MIDI_SETUP_GM_A, generalMidiFlags[0]);
  readChannelList(dialog, MIDI_SETUP_GM_B, generalMidiFlags[1]);

  // Both ports are closed before either is opened, so A and B can exchange devices: neither open
  // finds its device still held by the other port.
  closeOutputPort(s.hMidiOutA, s.longHdrA);
  closeOutputPort(s.hMidiOutB, s.longHdrB);
  s.deviceA = chosenEntry(dialog, MIDI_SETUP_PORT_A, s.deviceA);
  openOutputPort(s.deviceA, s.hMidiOutA, s.longHdrA, "Can't open the requested device for port A!",
                 "Can't prepare MIDI Out A header!");
  s.deviceB = chosenEntry(dialog, MIDI_SETUP_PORT_B, s.deviceB);
  openOutputPort(s.deviceB, s.hMidiOutB, s.longHdrB, "Can't open the requested device for port B!",
                 "Can't prepare MIDI Out B header!");
  s.deviceIn = chosenEntry(dialog, MIDI_SETUP_INPUT, s.deviceIn);
  reopenInput(s.deviceIn);

  // The comparison is with the last stored request, so the restart notice appears only for a
  // changed value.
  if (memory_ != s.memBlocksWanted)
    messageBox("You must quit and restart VELMORA\nto get the requested amount of events!", BoxIcon::Exclamation,
               BoxButtons::Ok);
  // From 11 blocks on, shown as 110.000, the user is asked to confirm. Answering No keeps the
  // dialog up for another value, with the memory request not yet stored.
  if (memory_ >= 11 &&
      messageBox("Do you realy need that many events?", BoxIcon::Question, BoxButtons::YesNo) == BoxAnswer::No)
    return;
  s.memBlocksWanted = static_cast<std::int16_t>(memory_);

  if (timer_ != s.timerInterval) replaceTimer(timer_);
  // The mixer names the programs of the General MIDI channels.
  if (mixerActive) mixerGeneralMidiChanged();
  close(dialog, DIALOG_OK);
}

// The shared way out for OK and CANCEL: the value fields are ended while the dialog still exists.
void MidiSetupDialog::close(DialogWindow& dialog, int result) {
  values_.end(dialog);
  dialog.end(result);
}

void MidiSetupDialog::onMouse(DialogWindow&, MouseMessage message, int, int) { values_.mouse(message); }

void MidiSetupDialog::onTimer(DialogWindow& dialog, int id) {
  if (id != DIALOG_TIMER_ID) return;
  int code = 0;
  const int field = values_.tick(dialog, host_.milliseconds(), code);
  if (field == MEMORY_FIELD) {
    // A value already at its limit comes back unchanged and is not redrawn: with the timer at 20,
    // a step up clamps to 20 again.
    const int value = clampValue(stepValue(memory_, code), 1, memoryFieldLimit());
    if (value == memory_) return;
    memory_ = value;
    values_.drawValue(dialog, MEMORY_FIELD, memoryFieldText(memory_));
  } else if (field == TIMER_FIELD) {
    const int value = clampValue(stepValue(timer_, code), 1, TIMER_INTERVAL_MAX);
    if (value == timer_) return;
    timer_ = value;
    values_.drawValue(dialog, TIMER_FIELD, timerFieldText(timer_));
  }
}

void MidiSetupDialog::onPaint(DialogWindow&, DrawContext& dc) {
  // drawValueBox takes no context of its own, so the paint context is made current for these calls
  // and the former one put back afterwards.
  DrawContext* outer = currentDc();
  setCurrentDc(&dc);
  dc.setTextAlign(TextAlign::Right);
  if (const PanelField* f = values_.field(MEMORY_FIELD))
    drawValueBox(f->rect, memoryFieldText(memory_), false, STYLE_WINDOW);
  if (const PanelField* f = values_.field(TIMER_FIELD))
    drawValueBox(f->rect, timerFieldText(timer_), false, STYLE_WINDOW);
  setCurrentDc(outer);
}

void runMidiSetup(WindowHost& host) {
  const auto dialogTemplate = patchDialogFont("DIALOG_MIDI_SETUP");
  if (!dialogTemplate) return;
  MidiSetupDialog dialog(host);
  host.runDialog(*dialogTemplate, dialog);
}
