/*
 * Edits, switches and draws the tempo, time signature and groove fields. tempoSignatureValueField
 * sends a hit to its editor, which either steps the value by the code in buttonState or, with
 * `entry` set, reads typed text from an entry box. The result goes to the song settings or to the
 * fixed signature's event, and the fields are then drawn at once or invalidated. While the tempo
 * or signature track is on, the matching editor refuses with a message. The toggles change which
 * source is in force, and the drawing functions read that source back.
 */
#include "views/tempo_signature_fields.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "model/engine_state.h"
#include "model/event_slot.h"
#include "model/locate.h"
#include "model/position_format.h"
#include "model/song_settings.h"
#include "model/time_base.h"
#include "platform/windowing/message_box.h"
#include "resources/virtual_keys.h"
#include "views/entry_parsers.h"
#include "views/field_drawing.h"
#include "views/layout_units.h"
#include "views/main_field_table.h"
#include "views/mouse_input.h"
#include "views/push_buttons.h"
#include "views/transport_panel.h"
#include "views/upper_area.h"
#include "views/value_entry_box.h"
#include "views/window_host.h"

namespace {

// Tempos are held in hundredths: 100 is 1.00 and 32500 is 325.00, which still fits the 16-bit song
// setting.
constexpr int TEMPO_MIN = 100;
constexpr int TEMPO_MAX = 32500;
constexpr int GROOVE_VALUES[] = {4, 6, 8, 12, 16, 24, 32, 48};
const char* const TEMPO_TRACK_ACTIVE = "The Tempo Track is active!\nChange value in the Tempo Editor.";
const char* const SIGNATURE_TRACK_ACTIVE =
    "The Time Signature Track is active!\nChange value in the Time Signature Editor.";

// The tempo shown while the engine plays the tempo track (0: none reported yet).
int reportedTempo = 0;

EngineState& st() { return engineState(); }
std::int16_t s16(int v) { return static_cast<std::int16_t>(v); }

void waitRelease() {
  if (WindowHost* host = windowHost()) waitButtonRelease(*host);
}

void invalidate(const Rect& r, bool erase = false) {
  if (WindowHost* host = windowHost()) host->invalidate(&r, erase);
}
void invalidateField(int id, bool erase = false) {
  if (mainTree() != nullptr) invalidate(mainFieldRect(id), erase);
}
// The area grows by one unitH above and below the field, so text next to it is repainted too.
void invalidateWithCaption(int id) {
  if (mainTree() == nullptr) return;
  const Rect r = mainFieldRect(id);
  invalidate({r.left, s16(r.top - unitH), r.right, s16(r.bottom + unitH)});
}

// The counters and their header change with the signature and the groove.
void countersChanged() {
  updatePositionHeader();
  invalidateWithCaption(FIELD_SONG_POSITION);
  invalidateWithCaption(FIELD_LEFT_LOCATOR);
  invalidateWithCaption(FIELD_RIGHT_LOCATOR);
  if (mainViewActive != 0) {
    invalidateField(FIELD_ARRANGEMENT_PANEL);
    invalidateField(FIELD_TRACK_LIST);
  } else {
    invalidateField(FIELD_UPPER_AREA);
  }
}

// Gives 0 when the fixed signature has no event; the editors check for that before touching its
// data.
FarPtr fixedSignatureEvent() { return st().fixedSignature.firstEvent; }

std::string two(int v) { return formatTwo(v); }

// The fill stays one pixel inside the rectangle, so its border survives. The old alignment is put
// back for whoever draws next on this context.
void drawRightAligned(const Rect& r, const std::string& text) {
  DrawContext* dc = currentDc();
  if (dc == nullptr) return;
  dc->fillRect(shrinkRect(r, 1), BRUSH_LIGHT_GREY);
  const TextAlign old = dc->setTextAlign(TextAlign::Right);
  dc->textOut(r.right - 2, r.top + 1, text);
  dc->setTextAlign(old);
}

// The fixed signature changed: the engine continues with a consistent map.
void signatureChanged() {
  // Locating to the current tick keeps the position while the engine takes up the new signature.
  // Clearing buttonState afterwards stops a held button from stepping again with the same code, so
  // callers must read their step before calling this.
  locate(sharedLoad(&st().tickPos));
  buttonState = 0;
}

}  // namespace

// Multiples of 3 are passed over by stepping again, so within 2 to 16 the stops are 2, 4, 8 and
// 16. Up from 4: 4 + 2 = 6, a multiple of 3, then 6 + 2 = 8. Down from 16: 12, then 8. The test v
// > 0 ends the loop at zero, which no step would change. A direction of 0 only clamps the value.
int proportionalStep(int value, int direction, int lo, int hi) {
  int v = value;
  do {
    if (direction > 0) v = v == 1 ? 2 : v + (v % 3 != 0 ? v / 2 : v / 3);
    else if (direction < 0) v = v == 2 ? 1 : v - (v % 3 != 0 ? v / 4 : v / 3);
    else break;
  } while (v % 3 == 0 && v > 0 && v < hi);
  return std::clamp(v, lo, hi);
}

namespace {

// The groove steps through the note values in one proportional step per click: no value is
// skipped (24, 48 and 96 are note values of their own).
int grooveStep(int value, int direction) {
  // Upwards this runs 16, 24, 32, 48, 64, 96, 128, 192, and downwards through the same values. The
  // limits correspond to shown resolutions of 48 and 4, since 768 / 16 = 48 and 768 / 192 = 4.
  int v = value;
  if (direction > 0) v = v == 1 ? 2 : v + (v % 3 != 0 ? v / 2 : v / 3);
  else if (direction < 0) v = v == 2 ? 1 : v - (v % 3 != 0 ? v / 4 : v / 3);
  return std::clamp(v, 16, 192);
}

}  // namespace

void editTempoField(int x, int entry) {
  EngineState& s = st();
  // Under external sync a click is ignored without a message.
  if (sharedLoad(&s.extSync) != 0) return;
  if (sharedLoad(&s.tempoTrackOn) != 0) {
    messageBox(TEMPO_TRACK_ACTIVE, BoxIcon::Exclamation, BoxButtons::Ok);
    // Uses up the press that raised the message; otherwise the poll could act on it again and
    // bring the box straight back.
    waitRelease();
    return;
  }
  std::int32_t tempo = songSettings().songTempo;
  const Rect r = mainFieldRect(FIELD_TEMPO);
  if (entry == 0) {
    const int step = stepValue(0, buttonState);
    // The zones follow the character cells of drawTempo, so spacing there and limits here must
    // change together. With r.right 100 and unitW 8, e is 96: x below 72 steps whole beats, 72 to
    // 87 (the point and first decimal) steps tenths, and the rest steps hundredths.
    const int e = r.right - unitW / 2;
    if (x < e - 3 * unitW) tempo += step * 100;
    else if (x < e - unitW) tempo += step * 10;
    else tempo += step;
  } else {
    WindowHost* host = windowHost();
    if (host == nullptr) return;
    Rect over = r;
    over.right = s16(over.right + 1);
    over.bottom = s16(over.bottom - 1);
    char shown[16];
    std::snprintf(shown, sizeof shown, "%d.%02d", tempo / 100, tempo % 100);
    ValueEntryBox box;
    openEntryBoxWithText(box, *host, over, 7, shown);
    runEntryBox(box);
    // Text that does not parse leaves the tempo as it was; the old value is then simply stored
    // again.
    std::int32_t parsed = tempo;
    if (parseTempo(entryText, parsed)) tempo = parsed;
    closeEntryBox(box);
  }
  // Clamped while still 32 bits wide: 32500 plus a step of 1000 would not fit in 16 bits.
  songSettings().songTempo = s16(std::clamp<std::int32_t>(tempo, TEMPO_MIN, TEMPO_MAX));
  setSongTempo(songSettings().songTempo);
  if (entry == 0) {
    drawTempoField();
  } else {
    invalidateField(FIELD_TEMPO);
    invalidateField(FIELD_CLOCK);
  }
}

void editNumeratorField(int entry) {
  EngineState& s = st();
  if (s.signatureTrackOn != 0) {
    messageBox(SIGNATURE_TRACK_ACTIVE, BoxIcon::Exclamation, BoxButtons::Ok);
    waitRelease();
    return;
  }
  const FarPtr event = fixedSignatureEvent();
  if (event == 0) return;
  if (entry == 1) {
    WindowHost* host = windowHost();
    if (host == nullptr) return;
    const Rect numerator = mainFieldRect(FIELD_NUMERATOR);
    const Rect denominator = mainFieldRect(FIELD_DENOMINATOR);
    // The box spans both signature fields, because numerator and denominator are typed together as
    // one text such as 4/4.
    const Rect over{numerator.left, numerator.top, denominator.right, s16(numerator.bottom - 1)};
    char shown[8];
    std::snprintf(shown, sizeof shown, "%d/%d", getData1(event), getData2(event));
    ValueEntryBox box;
    openEntryBoxWithText(box, *host, over, 5, shown);
    runEntryBox(box);
    SignaturePair pair{};
    const bool ok = parseSignature(entryText, pair);
    closeEntryBox(box);
    // Rejected text leaves both parts of the signature untouched.
    if (!ok) return;
    setData1(event, static_cast<std::uint8_t>(pair.numerator));
    setData2(event, static_cast<std::uint8_t>(pair.denominator));
    // Runs after both parts are stored, so the engine never relocates with a new numerator and an
    // old denominator.
    signatureChanged();
    invalidateField(FIELD_NUMERATOR);
    invalidateField(FIELD_DENOMINATOR);
    countersChanged();
    return;
  }
  // With both buttons the step is 10, so 4 becomes 14, while 30 stops at 32.
  setData1(event, static_cast<std::uint8_t>(std::clamp(stepValue(getData1(event), buttonState), 1, 32)));
  signatureChanged();
  drawSignatureFields();
  countersChanged();
}

void editDenominatorField(int entry) {
  if (entry == 1) {
    // Typing is shared with the numerator, whose box takes the whole signature.
    editNumeratorField(1);
    return;
  }
  EngineState& s = st();
  if (s.signatureTrackOn != 0) {
    messageBox(SIGNATURE_TRACK_ACTIVE, BoxIcon::Exclamation, BoxButtons::Ok);
    waitRelease();
    return;
  }
  const FarPtr event = fixedSignatureEvent();
  if (event == 0) return;
  // Only the sign is used by proportionalStep, so pressing both buttons moves one step, not ten.
  const int direction = stepValue(0, buttonState);
  setData2(event, static_cast<std::uint8_t>(proportionalStep(getData2(event), direction, 2, 16)));
  signatureChanged();
  drawSignatureFields();
  countersChanged();
}

// Stores the length in ticks without a range check; drawGrooveField shows 0 for a length that is
// not positive.
void setEditNoteLength(int ticks) {
  songSettings().editNoteLength = s16(ticks);
  invalidateField(FIELD_GROOVE);
  countersChanged();
}

void editGrooveField(int entry) {
  std::int16_t& length = songSettings().editNoteLength;
  if (entry == 1) {
    WindowHost* host = windowHost();
    if (host == nullptr) return;
    char shown[8];
    // The field shows divisions of 768 ticks: a length of 48 appears as 16. A length that is not
    // positive offers 16, which also avoids dividing by zero.
    std::snprintf(shown, sizeof shown, "%d", length > 0 ? 768 / length : 16);
    ValueEntryBox box;
    openEntryBoxWithText(box, *host, mainFieldRect(FIELD_GROOVE), 2, shown);
    runEntryBox(box);
    std::int32_t value = 0;
    const bool ok = parseInteger(entryText, value);
    closeEntryBox(box);
    if (!ok) return;
    // A typed value falls to the nearest listed one at or below it: 20 selects 16 and stores 768 /
    // 16 = 48 ticks. The loop relies on GROOVE_VALUES being in ascending order.
    value = std::clamp<std::int32_t>(value, 4, 48);
    int chosen = GROOVE_VALUES[0];
    for (int g : GROOVE_VALUES)
      if (g <= value) chosen = g;
    length = s16(768 / chosen);
    invalidateField(FIELD_GROOVE);
    countersChanged();
    return;
  }
  // A larger shown resolution is a shorter note: the buttons' roles are exchanged here.
  const int code = buttonState == 1 ? 2 : buttonState == 2 ? 1 : buttonState;
  const int direction = stepValue(0, code);
  length = s16(grooveStep(length, direction));
  drawGrooveField();
  countersChanged();
}

// True means the field belongs here, even if its editor refused the change. Only the tempo editor
// uses `x`, to choose the digit.
bool tempoSignatureValueField(const PanelField& hit, int x, int entry) {
  switch (hit.id) {
    case FIELD_TEMPO: editTempoField(x, entry); return true;
    case FIELD_NUMERATOR: editNumeratorField(entry); return true;
    case FIELD_DENOMINATOR: editDenominatorField(entry); return true;
    case FIELD_GROOVE: editGrooveField(entry); return true;
    default: return false;
  }
}

void toggleTempoTrack() {
  EngineState& s = st();
  if (sharedLoad(&s.extSync) != 0) return;
  const bool on = sharedLoad(&s.tempoTrackOn) == 0;
  sharedStore(&s.tempoTrackOn, std::uint8_t{on ? std::uint8_t{1} : std::uint8_t{0}});
  // Forgets the tempo reported earlier, so the field looks it up at the current position until
  // showTempo delivers a new one.
  reportedTempo = 0;
  // The flag is already stored, so a running engine relocates under the new setting. When the
  // track goes off, the fixed song tempo is applied again.
  if (sharedLoad(&s.stopped) == 0) locate(sharedLoad(&s.tickPos));
  if (!on) setSongTempo(songSettings().songTempo);
  invalidateField(FIELD_TEMPO);
  invalidateField(FIELD_CLOCK);
  updatePushButtonStates();
}

void toggleSignatureTrack() {
  EngineState& s = st();
  const bool on = s.signatureTrackOn == 0;
  sharedStore(&s.signatureTrackOn, std::int16_t{on ? std::int16_t{1} : std::int16_t{0}});
  // The whole track record is copied before locate runs. The copy holds the same firstEvent as its
  // source, so editing the fixed event in place also reaches the signature in force.
  std::memcpy(&s.signatureInForce, on ? &s.signatureTrack : &s.fixedSignature, sizeof(SpecialTrack));
  if (sharedLoad(&s.stopped) == 0) locate(sharedLoad(&s.tickPos));
  invalidateField(FIELD_NUMERATOR);
  invalidateField(FIELD_DENOMINATOR);
  countersChanged();
  updatePushButtonStates();
}

// Refreshes only what is shown; neither the engine's position nor its tempo is touched here.
void tempoOrSignatureTrackEdited() {
  invalidateField(FIELD_TEMPO);
  invalidateField(FIELD_NUMERATOR);
  invalidateField(FIELD_DENOMINATOR);
  countersChanged();
}

void drawTempo(int hundredths) {
  DrawContext* dc = currentDc();
  if (dc == nullptr || mainTree() == nullptr) return;
  const Rect r = mainFieldRect(FIELD_TEMPO);
  dc->fillRect(shrinkRect(r, 1), BRUSH_LIGHT_GREY);
  char decimals[3];
  // The remainder is taken from the absolute value so that no minus sign gets into the two
  // decimals; 12050 gives 120 and 50.
  std::snprintf(decimals, sizeof decimals, "%02d", std::abs(hundredths) % 100);
  const std::string text = formatThree(hundredths / 100) + "." + decimals;
  selectFont(*dc, FONT_COUNTER);
  const TextAlign old = dc->setTextAlign(TextAlign::Right);
  const int y = r.top + (r.bottom - r.top - unitH) / 2 + fieldTextOffset();
  // One character per unitW, so that the digits stand where the click zones are.
  int x = r.right - unitW / 2;
  for (int i = static_cast<int>(text.size()) - 1; i >= 0; --i, x -= unitW) dc->textOut(x, y, text.substr(i, 1));
  dc->setTextAlign(old);
  selectFont(*dc, FONT_NORMAL);
}

void drawTempoField() {
  const EngineState& s = st();
  if (sharedLoad(&s.tempoTrackOn) != 0) {
    // A reported tempo counts only while the engine runs; stopped, the track is read at the
    // current position. Both are whole beats per minute, hence the factor of 100 for drawTempo.
    const int bpm = reportedTempo != 0 && sharedLoad(&s.stopped) == 0 ? reportedTempo
                                                                      : tempoAt(sharedLoad(&s.tickPos)).tempo;
    drawTempo(bpm * 100);
    return;
  }
  drawTempo(songSettings().songTempo);
}

void drawSignatureFields() {
  if (mainTree() == nullptr) return;
  // Reads the signature valid at the current tick, not the fixed event, so the fields also follow
  // the signature track.
  const Signature sig = signatureOf(signatureAt(sharedLoad(&st().tickPos)));
  drawRightAligned(mainFieldRect(FIELD_DENOMINATOR), two(sig.denominator));
  drawRightAligned(mainFieldRect(FIELD_NUMERATOR), two(sig.numerator));
}

void drawGrooveField() {
  if (mainTree() == nullptr) return;
  const int length = songSettings().editNoteLength;
  drawRightAligned(mainFieldRect(FIELD_GROOVE), two(length > 0 ? 768 / length : 0));
}

void showTempo(int beatsPerMinute) {
  // Stored before drawing, so that without a current draw context the later repaint through
  // drawTempoField can still find it.
  reportedTempo = beatsPerMinute;
  if (currentDc() != nullptr) drawTempo(beatsPerMinute * 100);
  else invalidateField(FIELD_TEMPO);
}
