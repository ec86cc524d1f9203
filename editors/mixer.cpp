/*
 * Shows and edits the mixer of one port as a tree of panel fields, nine rows for sixteen channels
 * plus a port and a snapshot box. The draw hooks turn a field's id back into row and channel and
 * read the values from the shared engine state. Mouse input writes new values there; pan and fader
 * moves request a flush at once, while program, reverb, chorus and bank only set a flag that
 * mixerTimer serves later. The timer also brings in values changed elsewhere and runs the note
 * lamps. buildMixerFields must run before fields can be drawn or hit.
 */
#include "editors/mixer.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "editors/define_mixer_control.h"
#include "model/engine_requests.h"
#include "model/engine_state.h"
#include "model/mixer_snapshots.h"
#include "model/name_tables.h"
#include "model/song_settings.h"
#include "resources/virtual_keys.h"
#include "views/field_drawing.h"
#include "views/layout_units.h"
#include "views/mouse_input.h"
#include "views/value_fields.h"

// Both are zero-based: port 0 is shown as A and 1 as B, and snapshots 0 to 3 are shown as 1 to 4.
std::int16_t mixerPort = 0;
std::int16_t snapshotIndex = 0;

namespace {

constexpr int CHANNELS = 16;
// How long a fader knob stays lit after the last note reported for its channel.
constexpr std::int32_t ACTIVITY_MS = 250;
constexpr int PROGRAM_CHARS = 13;

// The rows of channel controls, top to bottom, and the parameter each number row holds.
enum Row { ROW_PAN, ROW_REVERB, ROW_CHORUS, ROW_FADER, ROW_SOLO, ROW_MUTE, ROW_GROUP, ROW_BANK, ROW_PROGRAM, ROWS };

// Listed in the order of Row. Each entry is the first of sixteen consecutive ids, so subtracting
// it from an id gives the channel.
constexpr int ROW_IDS[ROWS] = {MIXER_PAN_IDS,  MIXER_REVERB_IDS, MIXER_CHORUS_IDS, MIXER_FADER_IDS, MIXER_SOLO_IDS,
                               MIXER_MUTE_IDS, MIXER_GROUP_IDS,  MIXER_BANK_IDS,   MIXER_PROGRAM_IDS};

// Changes that wait for a moment without a button down before they are sent, served in this
// order: program, reverb, chorus, bank.
enum Waiting { WAIT_PROGRAM, WAIT_REVERB, WAIT_CHORUS, WAIT_BANK, WAITING_KINDS };
constexpr int WAITING_PARAM[WAITING_KINDS] = {MIX_PROGRAM, MIX_REVERB, MIX_CHORUS, MIX_BANK};

// The field array: the root over the upper area, then port, snapshot and the rows of channels.
constexpr int FIELD_COUNT = 3 + ROWS * CHANNELS;
// The fields live here for the whole run and the tree only links them, so building the tree again
// reuses the same entries.
PanelField fields[FIELD_COUNT];
PanelField* root = nullptr;

// Flags without a value or port: the value already stands in the engine state, and the flush goes
// to the port shown when the timer serves the flag.
std::int16_t waiting[WAITING_KINDS];
int drawnKnob[CHANNELS];  // top of the drawn fader knob, -1 = not drawn
int popupChannel = 0;     // the channel whose program cell opened the General MIDI menu

// The rectangles stay empty until placeButtons fills them; its list of tops follows this order.
MixerButton buttons[MIXER_BUTTON_COUNT] = {
    {MIXER_CMD_STORE, "Store", {}},
    {MIXER_CMD_RECALL, "Recall", {}},
    {MIXER_CMD_DEFINE, "Define...", {}},
    {MIXER_CMD_OK, "OK", {}},
};

std::int16_t s16(int v) { return static_cast<std::int16_t>(v); }

// Looked up anew at each call, so a switch of mixerPort takes effect immediately; a reference kept
// across the switch would still mean the old port.
MixerPort& port() { return engineState().mixer[mixerPort]; }

// ---- Layout ------------------------------------------------------------------------------

int columnWidth() { return 15 * unitW / 4; }
// With unitW 8 a column is 30 pixels wide, channel 0 starts at 124 and channel 15 ends at 604,
// just inside the right edge of 608.
int columnLeft(int ch) { return 15 * unitW + unitW / 2 + ch * columnWidth(); }

struct Span {
  int top, bottom;
};
// Panel coordinates in whole and quarter lines. The reverb row and those below it adjoin without
// gaps, so changing one height means moving every row under it.
Span rowSpan(int row) {
  const int H = unitH;
  switch (row) {
    case ROW_PAN: return {2 * H + H / 4, 3 * H + 3 * H / 4};
    case ROW_REVERB: return {4 * H, 5 * H};
    case ROW_CHORUS: return {5 * H, 6 * H};
    case ROW_FADER: return {6 * H, 13 * H};
    case ROW_SOLO: return {13 * H, 14 * H};
    case ROW_MUTE: return {14 * H, 15 * H};
    case ROW_GROUP: return {15 * H, 16 * H};
    case ROW_BANK: return {16 * H, 17 * H};
    default: return {17 * H, 19 * H};  // the program names, in two staggered lines
  }
}

Rect cellRect(int row, int ch) {
  const int W = unitW;
  const int left = columnLeft(ch);
  const Span span = rowSpan(row);
  if (row == ROW_PAN) {
    // A round knob: as wide as it is high, centred in the column.
    const int side = std::min(span.bottom - span.top, columnWidth() - W / 2);
    const int x = left + (columnWidth() - side) / 2;
    return {s16(x), s16(span.top), s16(x + side), s16(span.top + side)};
  }
  if (row == ROW_PROGRAM) {
    // Names reach over the neighbouring columns; even channels on the upper line, odd on the
    // lower, each limited to the mixer's width.
    const int centre = left + columnWidth() / 2;
    // One column width to each side gives a name two columns. Neighbours on the same line are two
    // channels apart, so their cells meet without overlapping. The limits below cut only the
    // outermost cells.
    const int half = columnWidth();
    const int top = span.top + (ch % 2) * unitH;
    const int l = std::max(centre - half, 15 * W);
    const int r = std::min(centre + half, 76 * W);
    return {s16(l), s16(top), s16(r), s16(top + unitH)};
  }
  return {s16(left + W / 4), s16(span.top), s16(left + columnWidth() - W / 4), s16(span.bottom)};
}

Rect portRect() { return {s16(9 * unitW), s16(3 * unitH), s16(12 * unitW), s16(4 * unitH)}; }
Rect snapshotRect() { return {s16(9 * unitW), s16(5 * unitH), s16(12 * unitW), s16(6 * unitH)}; }

void placeButtons() {
  const int W = unitW, H = unitH;
  const int height = 5 * H / 4;
  const int tops[MIXER_BUTTON_COUNT] = {6 * H + H / 2, 8 * H, 10 * H, 17 * H + H / 2};
  for (int i = 0; i < MIXER_BUTTON_COUNT; ++i)
    buttons[i].rect = {s16(7 * W), s16(tops[i]), s16(15 * W - W / 2), s16(tops[i] + height)};
}

// ---- Which control --------------------------------------------------------------------------

struct Control {
  // The default -1 stands for a field without a control, such as the root; mixerMouse then does
  // nothing.
  int row = -1;  // ROWS for the port, ROWS + 1 for the snapshot
  int ch = 0;
};
// The inverse of the ids given out in buildMixerFields. Draw hooks and mouse input both depend on
// it, as a field carries no row or channel of its own.
Control controlOf(int id) {
  if (id == MIXER_PORT_ID) return {ROWS, 0};
  if (id == MIXER_SNAPSHOT_ID) return {ROWS + 1, 0};
  for (int row = 0; row < ROWS; ++row)
    if (id >= ROW_IDS[row] && id < ROW_IDS[row] + CHANNELS) return {row, id - ROW_IDS[row]};
  return {};
}

// Mute of channel 2 is entry 3 + 5 * 16 + 2 = 85. The row must be one of the nine channel rows;
// port and snapshot are entries 1 and 2. Nothing checks the range.
PanelField& field(int row, int ch) { return fields[3 + row * CHANNELS + ch]; }

bool usesGeneralMidi(int ch) { return generalMidiFlags[mixerPort][ch] != 0; }

// ---- Values ------------------------------------------------------------------------------

std::int16_t value(int param, int ch) { return sharedLoad(&port().param[param].mixSecond[ch]); }

// A value the mixer sets becomes its value, its current value and the value waiting to be sent.
void setValue(int param, int ch, int v) {
  MixerParam& p = port().param[param];
  const auto value16 = static_cast<std::int16_t>(v);
  // Writing the shown and the current value together keeps mixerTimer from taking the mixer's own
  // change for one made elsewhere and drawing it again.
  sharedStore(&p.mixSecond[ch], value16);
  sharedStore(&p.mixCurrent[ch], value16);
  sharedStore(&p.mixPending[ch], value16);
}

// The first three non-blank characters of the fader controller's name, or its number.
void faderLabel(char out[8]) {
  const int cc = sharedLoad(&engineState().ccVolume);
  const char* name = controllerName(cc);
  // Blanks are skipped, not counted: "A B C" gives "ABC". A name that is empty or all blanks
  // leaves n at 0, and the controller number is shown instead.
  int n = 0;
  for (const char* c = name; *c != 0 && n < 3; ++c)
    if (*c != ' ') out[n++] = *c;
  out[n] = 0;
  if (n == 0) std::snprintf(out, 8, "%d", cc);
}

// ---- Drawing ------------------------------------------------------------------------------

void drawLeftText(int x, const Span& span, const char* text) {
  DrawContext& dc = *currentDc();
  const TextAlign oldAlign = dc.setTextAlign(TextAlign::Left);
  const int y = span.top + (span.bottom - span.top - dc.textMetrics().height) / 2;
  dc.textOut(x, y, text);
  dc.setTextAlign(oldAlign);
}

// The root: the row labels and the captions of the port and snapshot fields.
void drawLabels(PanelField&) {
  DrawContext* dc = currentDc();
  // Unlike this hook, the others use the context untested; redraw checks it before it calls them.
  if (dc == nullptr) return;
  const int x = 2 * unitW + unitW / 2;
  selectFont(*dc, FONT_SMALL);
  char fader[8];
  faderLabel(fader);
  const char* labels[ROWS] = {"Pan", "Rev", "Chor", fader, "Solo", "Mute", "Grp", "Bank", "Prg"};
  for (int row = 0; row < ROWS; ++row) {
    Span span = rowSpan(row);
    // The fader row is seven lines high, and centring over all of it would put the label beside
    // the middle of the travel.
    if (row == ROW_FADER) span.bottom = span.top + unitH;  // the label stands at the top
    drawLeftText(x, span, labels[row]);
  }
  // The captions of the port and snapshot boxes, centred over them in strips wider than the
  // boxes (nothing else stands beside them).
  for (int i = 1; i <= 2; ++i) {
    const Rect& box = fields[i].rect;
    const Rect strip{s16(box.left - 2 * unitW), s16(box.top - unitH * 3 / 4 - 1), s16(box.right + 2 * unitW), s16(box.top - 1)};
    dc->drawTextCentred(strip, i == 1 ? "Port" : "Snapshot", false);
  }
  selectFont(*dc, FONT_NORMAL);
}

void drawPan(PanelField& f) {
  DrawContext& dc = *currentDc();
  const int ch = controlOf(f.id).ch;
  const Rect& r = f.rect;
  // Cleared one pixel beyond the knob, because the rounded end of the old pointer can lie on the
  // circle's edge.
  dc.fillRect(shrinkRect(r, -1), BRUSH_LIGHT_GREY);
  const BrushId oldBrush = dc.selectBrush(BRUSH_WHITE);
  dc.selectPen(PEN_BLACK);
  dc.ellipse(r);
  dc.selectBrush(oldBrush);
  const int cx = (r.left + r.right) / 2;
  const int cy = (r.top + r.bottom) / 2;
  const double radius = (r.right - r.left) / 2.0;
  // Zero degrees points down, since y grows downwards. Pan 64 gives 178 degrees, almost straight
  // up; 0 gives 306, lower left; 127 gives 52, lower right.
  const double theta = 2.0 * (153 - value(MIX_PAN, ch)) * M_PI / 180.0;
  const DrawPoint line[] = {{cx, cy},
                            {cx + static_cast<int>(std::lround(radius * std::sin(theta))),
                             cy + static_cast<int>(std::lround(radius * std::cos(theta)))}};
  dc.polyline(line);
  // The end point itself, which a polyline leaves out.
  const DrawPoint tip[] = {line[1], {line[1].x + 1, line[1].y}};
  dc.polyline(tip);
}

// Top of the fader knob for a volume value: the travel is six lines.
int knobTop(const Rect& r, int volume) { return r.top + unitH * (127 - volume) * 6 / 128 + unitH / 4; }

void drawFader(PanelField& f) {
  DrawContext& dc = *currentDc();
  const int ch = controlOf(f.id).ch;
  const Rect& r = f.rect;
  dc.fillRect(r, BRUSH_LIGHT_GREY);
  // The slot the knob runs in, sunk into the panel.
  const int cx = (r.left + r.right) / 2;
  const int slotTop = r.top + unitH / 2;
  const int slotBottom = r.bottom - unitH / 2;
  dc.selectPen(PEN_GREY);
  // The last point lies one pixel past the wanted end, as the polyline does not draw it.
  const DrawPoint left[] = {{cx - 1, slotBottom}, {cx - 1, slotTop}, {cx + 2, slotTop}};
  dc.polyline(left);
  dc.selectPen(PEN_WHITE);
  const DrawPoint right[] = {{cx + 1, slotTop + 1}, {cx + 1, slotBottom}, {cx - 2, slotBottom}};
  dc.polyline(right);
  dc.selectPen(PEN_BLACK);
  // With unitH 16 a volume of 127 puts the knob 4 pixels below the field's top and 0 puts it 99
  // below, inside the 112 pixels of the row.
  const int top = knobTop(r, value(MIX_VOLUME, ch));
  const int half = std::max(2, (r.right - r.left) / 2 - unitW / 2);
  const Rect knob{s16(cx - half), s16(top), s16(cx + half), s16(top + unitH / 2)};
  // The second sixteen entries hold the lamp states, which mixerTimer switches; drawing only reads
  // them.
  const bool lit = engineState().chanNoteSeen[mixerPort][16 + ch] != 0;
  const BrushId oldBrush = dc.selectBrush(lit ? BRUSH_YELLOW : BRUSH_GREEN);
  dc.rectangle(knob);
  dc.selectBrush(oldBrush);
  drawnKnob[ch] = top;
}

void drawSquare(PanelField& f, bool set, BrushId brush) {
  DrawContext& dc = *currentDc();
  // The smaller side less 6 pixels leaves a margin in the cell. The cell is cleared first in
  // either state, so switching off simply leaves it empty.
  const int side = std::min(f.rect.right - f.rect.left, f.rect.bottom - f.rect.top) - 6;
  const Rect inner = shrinkRect(f.rect, 1);
  dc.fillRect(inner, BRUSH_LIGHT_GREY);
  if (!set) return;
  const Rect square = centreRect(f.rect, side, side);
  const BrushId oldBrush = dc.selectBrush(brush);
  dc.rectangle(square);
  dc.selectBrush(oldBrush);
}

void drawSolo(PanelField& f) { drawSquare(f, sharedLoad(&port().chanSolo[controlOf(f.id).ch]) != 0, BRUSH_YELLOW); }
void drawMute(PanelField& f) { drawSquare(f, sharedLoad(&port().chanMute[controlOf(f.id).ch]) != 0, BRUSH_RED); }

void drawGroup(PanelField& f) {
  DrawContext& dc = *currentDc();
  const int ch = controlOf(f.id).ch;
  dc.fillRect(shrinkRect(f.rect, 1), BRUSH_LIGHT_GREY);
  // The channel number is drawn in both states; only its colour tells whether the channel belongs
  // to the group.
  const bool grouped = sharedLoad(&port().group[ch]) != 0;
  const Colour old = dc.setTextColour(grouped ? rgb(0, 128, 64) : rgb(0, 0, 0));
  char text[8];
  std::snprintf(text, sizeof text, "%d", ch + 1);
  dc.drawTextCentred(f.rect, text, true);
  dc.setTextColour(old);
}

void drawNumber(PanelField& f) {
  const Control c = controlOf(f.id);
  // One hook serves three rows, and the row found from the id decides which parameter is read.
  const int param = c.row == ROW_REVERB ? MIX_REVERB : c.row == ROW_CHORUS ? MIX_CHORUS : MIX_BANK;
  DrawContext& dc = *currentDc();
  if (param == MIX_BANK) selectFont(dc, FONT_SMALL);  // five digits in a narrow column
  drawNumberBox(f.rect, value(param, c.ch), false, 0);
  if (param == MIX_BANK) selectFont(dc, FONT_NORMAL);
}

void programText(int ch, char out[PROGRAM_CHARS + 1]) {
  const int program = value(MIX_PROGRAM, ch);
  if (usesGeneralMidi(ch)) {
    // snprintf cuts the name to 13 characters and always ends it with a zero, so a long name
    // cannot run past the buffer.
    std::snprintf(out, PROGRAM_CHARS + 1, "%s", programName(program));
  } else {
    std::snprintf(out, PROGRAM_CHARS + 1, "%d", program);
  }
}

void drawProgram(PanelField& f) {
  DrawContext& dc = *currentDc();
  const int ch = controlOf(f.id).ch;
  char text[PROGRAM_CHARS + 1];
  programText(ch, text);
  dc.fillRect(shrinkRect(f.rect, 1), BRUSH_WHITE);
  // The tiny font: a name of 13 characters fits the two columns it may take.
  selectFont(dc, FONT_TINY);
  // The clip keeps a wide name off the adjoining cells and off the frame.
  dc.setClipRect(shrinkRect(f.rect, 1));
  dc.drawTextCentred(f.rect, text, true);
  dc.clearClip();
  selectFont(dc, FONT_NORMAL);
}

void drawPort(PanelField& f) { drawValueBox(f.rect, mixerPort == 0 ? " A" : " B", false, 0); }
void drawSnapshot(PanelField& f) { drawNumberBox(f.rect, snapshotIndex + 1, false, 0); }

void redraw(PanelField& f) {
  // Without a current drawing context nothing is drawn, but the changed value has already been
  // stored by then.
  if (currentDc() != nullptr) drawField(f);
}

void redrawRow(int row) {
  for (int ch = 0; ch < CHANNELS; ++ch) redraw(field(row, ch));
}

// The whole mixer area is drawn again at the next paint.
void repaintMixer() {
  for (int& top : drawnKnob) top = -1;
  // The rectangle comes from root, so the fields must have been built.
  if (WindowHost* host = windowHost()) host->invalidate(&root->rect, true);
}

// ---- Input -------------------------------------------------------------------------------

bool keyHeld(std::uint16_t key) {
  // Without a window no key counts as held, so a drag loop ends after its first pass.
  WindowHost* host = windowHost();
  return host != nullptr && host->keyDown(key);
}

// Accepts digits only: empty text, signs and blanks fail. Testing the limit after each digit keeps
// v far from overflowing, however long the text is.
bool parseNumber(const char* text, int& out) {
  if (text[0] == 0) return false;
  long v = 0;
  for (const char* c = text; *c != 0; ++c) {
    if (*c < '0' || *c > '9') return false;
    v = v * 10 + (*c - '0');
    if (v > 99999) return false;
  }
  out = static_cast<int>(v);
  return true;
}

bool parsePortLetter(const char* text, int& out) {
  if (text[0] == 'a' || text[0] == 'A') out = 0;
  else if (text[0] == 'b' || text[0] == 'B') out = 1;
  else return false;
  // Only a single letter passes: "a" gives 0 and "AB" is refused. Empty text has already failed
  // above, so the second character is never read past the end.
  return text[1] == 0;
}

// A number field: stepped by the click or typed into the entry box; true with the new value.
bool numberInput(const PanelField& f, int old, int code, bool entry, int lo, int hi, int& out) {
  char shown[16];
  std::snprintf(shown, sizeof shown, "%d", old);
  return valueFieldInput(old, code, entry, f.rect, shown, lo, hi, parseNumber, out);
}

// After a click the value box is drawn at once; after the entry box the field is invalidated.
void showChange(PanelField& f, bool entry) {
  if (entry) {
    if (WindowHost* host = windowHost()) host->invalidate(&f.rect, false);
  } else {
    redraw(f);
  }
}

void changeWaiting(PanelField& f, int param, Waiting kind, int ch, int v, bool entry) {
  // The value is stored before the flag is set, so the flush the flag leads to finds the new
  // value.
  setValue(param, ch, v);
  waiting[kind] = 1;
  showChange(f, entry);
}

void releaseSoundingNotes() { requestAllNotesOff(); }

void oneShotDone() {
  // Waits for the release so that one press toggles once, however long it is held.
  if (WindowHost* host = windowHost()) waitButtonRelease(*host);
}

void toggleSolo(int ch, int code) {
  MixerPort& m = port();
  // The right button or Ctrl adds to the solos already set. With channels 1 and 3 on solo, a plain
  // click on 5 leaves only 5, while a plain click on 3 just switches 3 off and keeps 1.
  const bool adding = code == 2 || keyHeld(KEY_CONTROL);
  if (!adding && sharedLoad(&m.chanSolo[ch]) == 0)
    for (std::int16_t& solo : m.chanSolo) sharedStore(&solo, std::int16_t{0});
  sharedStore(&m.chanSolo[ch], static_cast<std::int16_t>(sharedLoad(&m.chanSolo[ch]) == 0 ? 1 : 0));
  // Counted again over all channels, because switching one solo off does not mean that none is
  // left.
  std::int16_t any = 0;
  for (const std::int16_t& solo : m.chanSolo)
    if (sharedLoad(&solo) != 0) any = 1;
  sharedStore(&m.anySolo, any);
  releaseSoundingNotes();
  redrawRow(ROW_SOLO);
}

// The buttons of a drag: held while any of them is down.
bool dragHeld(int code) {
  // The low bits of code name the buttons the drag began with, 1 for left and 2 for right; other
  // buttons do not keep it going.
  return ((code & 1) != 0 && keyHeld(KEY_LBUTTON)) || ((code & 2) != 0 && keyHeld(KEY_RBUTTON));
}

void dragPan(PanelField& f, int ch, int code) {
  WindowHost* host = windowHost();
  if (host == nullptr) return;
  DrawPoint previous = host->cursorPos();
  // The position is read once more after each wait, so the last move before the release counts.
  for (;;) {
    const DrawPoint at = host->cursorPos();
    const int old = value(MIX_PAN, ch);
    int pan = old;
    if (keyHeld(KEY_CONTROL)) {
      pan = 64;
    } else {
      // Movement to the right and upwards both raise the value: from 60, five pixels right and
      // three up give 68. As previous follows the pointer on each pass, movement beyond a limit is
      // dropped and turning back acts at once.
      pan = clampValue(old + (at.x - previous.x) + (previous.y - at.y), 0, 127);
    }
    previous = at;
    if (pan != old) {
      setValue(MIX_PAN, ch, pan);
      requestMixerFlush(mixerPort);
      redraw(f);
    }
    if (!dragHeld(code)) break;
    host->pumpInput();
  }
  // Clears the recorded button state, so the press that started the drag is not handled again as a
  // click.
  leftDown = rightDown = leftPressed = rightPressed = 0;
}

// The channels one fader move takes with it.
bool movesWith(int dragged, int ch, bool all, bool alone) {
  // Alt wins over Shift, and Shift over the group. Without either key, a grouped fader takes all
  // grouped channels along and an ungrouped one moves alone.
  if (all) return true;
  if (alone) return ch == dragged;
  if (sharedLoad(&port().group[dragged]) != 0) return sharedLoad(&port().group[ch]) != 0;
  return ch == dragged;
}

void dragFader(PanelField& f, int dragged, int code) {
  WindowHost* host = windowHost();
  if (host == nullptr) return;
  MixerPort& m = port();
  // The overflow is how far a grouped fader would stand beyond 0 or 127. It outlasts the drag, so
  // the distances within the group come back when the faders return.
  for (std::int16_t& overflow : m.groupOverflow)
    sharedStore(&overflow, static_cast<std::int16_t>(clampValue(sharedLoad(&overflow), -127, 127)));
  sharedStore(&m.volumeSeen, std::int16_t{0});
  const int H = unitH;
  const int lowest = f.rect.bottom - H / 2;
  // With unitH 16 this is 96 pixels above lowest: 96 * 64 / 48 is 128, limited to 127 below, while
  // 95 pixels still give 126.
  const int highest = lowest - (127 * 3 * H + 63) / 64;  // the first point that means 127
  for (;;) {
    const int y = clampValue(host->cursorPos().y, highest, lowest);
    const int target = clampValue((lowest - y) * 64 / (3 * H), 0, 127);
    // The dragged fader goes to the pointer's position, not by its movement; this difference is
    // then applied to all faders moving with it.
    const int d = target - value(MIX_VOLUME, dragged);
    const bool all = keyHeld(KEY_ALT);
    const bool alone = !all && keyHeld(KEY_SHIFT);
    const bool hundred = keyHeld(KEY_CONTROL);
    // Read before the loop, which overwrites the dragged channel's overflow when its turn comes
    // while later channels still need the old one.
    const int draggedOverflow = sharedLoad(&m.groupOverflow[dragged]);
    bool sent = false;
    for (int ch = 0; ch < CHANNELS; ++ch) {
      if (!movesWith(dragged, ch, all, alone)) continue;
      const bool grouped = !all && sharedLoad(&m.group[ch]) != 0;
      if (!grouped) sharedStore(&m.groupOverflow[ch], std::int16_t{0});
      // A follower at 120 raised by 10 stops at 127 with overflow 3; lowering by 10 then gives 127
      // + 3 - 10 = 120 again, so the distance survives the limit.
      int v = value(MIX_VOLUME, ch) + sharedLoad(&m.groupOverflow[ch]) + d;
      // Takes out the dragged fader's own overflow: it then lands exactly on target, and the
      // others keep their distance to where it would have stood.
      if (grouped) v -= draggedOverflow;
      // Ctrl sets every fader that moves to 100, and as this lies within the limits, the overflow
      // becomes 0.
      if (hundred) v = 100;
      int overflow = 0;
      if (v > 127) {
        overflow = v - 127;
        v = 127;
      } else if (v < 0) {
        overflow = v;
        v = 0;
      }
      sharedStore(&m.groupOverflow[ch], static_cast<std::int16_t>(overflow));
      if (v != value(MIX_VOLUME, ch)) {
        setValue(MIX_VOLUME, ch, v);
        sent = true;
        redraw(field(ROW_FADER, ch));
      }
    }
    // One request covers all channels changed in this pass.
    if (sent) requestMixerFlush(mixerPort);
    if (!dragHeld(code)) break;
    host->pumpInput();
  }
  leftDown = rightDown = leftPressed = rightPressed = 0;
}

}  // namespace

// ---- Interface ---------------------------------------------------------------------------

void buildMixerFields() {
  // Emptied first, so that appendField starts a new tree instead of adding to the old one.
  root = nullptr;
  initField(fields[0], MIXER_ROOT_ID);
  setFieldRect(fields[0], {s16(2 * unitW), s16(2 * unitH), s16(76 * unitW), s16(19 * unitH)});
  fields[0].drawHook = drawLabels;
  appendField(root, fields[0]);
  // A reference to the root's own child list, so the fields appended below become its children and
  // are found by hit tests from the root.
  PanelField*& children = fields[0].firstChild;

  initField(fields[1], MIXER_PORT_ID);
  setFieldRect(fields[1], portRect());
  fields[1].drawHook = drawPort;
  appendField(children, fields[1]);
  initField(fields[2], MIXER_SNAPSHOT_ID);
  setFieldRect(fields[2], snapshotRect());
  fields[2].drawHook = drawSnapshot;
  appendField(children, fields[2]);

  // Indexed by Row, so it has to be kept in step with that enum.
  static constexpr DrawHook HOOKS[ROWS] = {drawPan,  drawNumber, drawNumber, drawFader,  drawSolo,
                                           drawMute, drawGroup,  drawNumber, drawProgram};
  for (int row = 0; row < ROWS; ++row) {
    for (int ch = 0; ch < CHANNELS; ++ch) {
      PanelField& f = field(row, ch);
      initField(f, ROW_IDS[row] + ch);
      // The rectangles are computed once from unitW and unitH; after a change of these units the
      // fields have to be built again.
      setFieldRect(f, cellRect(row, ch));
      f.kind = row == ROW_PAN || row == ROW_FADER ? FIELD_PLAIN : FIELD_FRAME;
      if (row == ROW_SOLO || row == ROW_MUTE || row == ROW_GROUP) {
        f.kind = FIELD_FRAME;
        f.framed = 1;
        f.style = 1;
      }
      f.drawHook = HOOKS[row];
      appendField(children, f);
    }
  }
  placeButtons();
  for (int& top : drawnKnob) top = -1;
}

PanelField* mixerFields() { return root; }

const MixerButton& mixerButton(int index) { return buttons[index]; }

void mixerOpened() {
  for (int& top : drawnKnob) top = -1;
}

// Says where a double click opens an entry box. Program cells with General MIDI names are left
// out, because they are chosen from the menu.
bool isMixerDoubleClickField(int x, int y) {
  if (root == nullptr) return false;
  const PanelField* f = hitTestField(root, x, y);
  if (f == nullptr) return false;
  const Control c = controlOf(f->id);
  if (c.row == ROW_PROGRAM) return !usesGeneralMidi(c.ch);
  return c.row == ROW_REVERB || c.row == ROW_CHORUS || c.row == ROW_BANK || c.row == ROWS || c.row == ROWS + 1;
}

void mixerMouse(int x, int y, int button, bool doubleClick) {
  if (root == nullptr) return;
  PanelField* f = hitTestField(root, x, y);
  if (f == nullptr) return;
  const Control c = controlOf(f->id);
  const int ch = c.ch;
  int v = 0;
  // Handles the controls that hold a number or letter, each case returning by itself. Toggles and
  // drags fall through to the second switch, which a double click does not reach.
  switch (c.row) {
    case ROW_PROGRAM:
      if (usesGeneralMidi(ch)) {
        if (doubleClick) return;
        // The choice arrives later through mixerSetProgram, which is given only the program, so
        // the channel has to be remembered here.
        popupChannel = ch;
        if (WindowHost* host = windowHost()) host->trackPopupMenu("GM_MENU", f->rect.left, f->rect.bottom);
        leftDown = rightDown = leftPressed = rightPressed = 0;
        return;
      }
      if (numberInput(*f, value(MIX_PROGRAM, ch), button, doubleClick, 0, 127, v))
        changeWaiting(*f, MIX_PROGRAM, WAIT_PROGRAM, ch, v, doubleClick);
      return;
    case ROW_REVERB:
    case ROW_CHORUS: {
      const int param = c.row == ROW_REVERB ? MIX_REVERB : MIX_CHORUS;
      const Waiting kind = c.row == ROW_REVERB ? WAIT_REVERB : WAIT_CHORUS;
      if (!doubleClick && keyHeld(KEY_CONTROL)) {
        changeWaiting(*f, param, kind, ch, 64, false);
      } else if (numberInput(*f, value(param, ch), button, doubleClick, 0, 127, v)) {
        changeWaiting(*f, param, kind, ch, v, doubleClick);
      }
      return;
    }
    case ROW_BANK: {
      const int old = value(MIX_BANK, ch);
      if (!doubleClick && keyHeld(KEY_SHIFT)) {
        const int step = stepValue(0, button);
        // Shift steps the bank by 128, from 5 to 133, and the limits hold at the ends: 16300
        // becomes 16383.
        v = clampValue(old + (step > 0 ? 128 : step < 0 ? -128 : 0), 0, 16383);
        changeWaiting(*f, MIX_BANK, WAIT_BANK, ch, v, false);
      } else if (numberInput(*f, old, button, doubleClick, 0, 16383, v)) {
        changeWaiting(*f, MIX_BANK, WAIT_BANK, ch, v, doubleClick);
      }
      return;
    }
    case ROWS: {  // the port
      const char* shown = mixerPort == 0 ? "A" : "B";
      if (!valueFieldInput(mixerPort, button, doubleClick, f->rect, shown, 0, 1, parsePortLetter, v)) return;
      // An unchanged port needs no repaint; a new one changes the values in all rows, so the whole
      // area is invalidated.
      if (v == mixerPort) return;
      mixerPort = static_cast<std::int16_t>(v);
      redraw(*f);
      repaintMixer();
      return;
    }
    case ROWS + 1:  // the snapshot
      // The field works with 1 to 4 while the index is stored from 0. Choosing a snapshot recalls
      // nothing; that takes the Recall button.
      if (numberInput(*f, snapshotIndex + 1, button, doubleClick, 1, 4, v)) {
        snapshotIndex = static_cast<std::int16_t>(v - 1);
        showChange(*f, doubleClick);
      }
      return;
    default:
      break;
  }
  if (doubleClick) return;
  MixerPort& m = port();
  switch (c.row) {
    case ROW_GROUP:
      sharedStore(&m.group[ch], static_cast<std::int16_t>(sharedLoad(&m.group[ch]) == 0 ? 1 : 0));
      redraw(*f);
      oneShotDone();
      break;
    case ROW_MUTE:
      sharedStore(&m.chanMute[ch], static_cast<std::int16_t>(sharedLoad(&m.chanMute[ch]) == 0 ? 1 : 0));
      releaseSoundingNotes();
      redraw(*f);
      oneShotDone();
      break;
    case ROW_SOLO:
      toggleSolo(ch, button);
      oneShotDone();
      break;
    case ROW_PAN:
      dragPan(*f, ch, button);
      break;
    case ROW_FADER:
      dragFader(*f, ch, button);
      break;
    default:
      break;
  }
}

void mixerTimer(int code) {
  EngineState& s = engineState();
  if (code == 0) {
    // At most one flag is served per call, in the order of Waiting, so several pending changes are
    // spread over successive calls.
    for (std::int16_t& w : waiting) {
      if (w == 0) continue;
      w = 0;
      requestMixerFlush(mixerPort);
      break;
    }
    WindowHost* host = windowHost();
    const std::int32_t now = host != nullptr ? host->milliseconds() : 0;
    std::int16_t* seen = s.chanNoteSeen[mixerPort];
    for (int ch = 0; ch < CHANNELS; ++ch) {
      // Each port's array holds sixteen note notifications, then sixteen lit flags, then sixteen
      // 32-bit end times, each taking the room of two entries.
      std::int16_t& lit = seen[16 + ch];
      // The lamp's end time: 32 bits behind the lit flags, at no natural alignment.
      std::uint8_t* until = reinterpret_cast<std::uint8_t*>(&seen[32]) + 4 * ch;
      if (takeNotification(&seen[ch]) != 0) {
        // Each further note moves the end on by the full time, while the fader is redrawn only
        // when the lamp changes.
        const std::int32_t end = now + ACTIVITY_MS;
        std::memcpy(until, &end, 4);
        if (lit == 0) {
          lit = 1;
          redraw(field(ROW_FADER, ch));
        }
      } else if (lit != 0) {
        std::int32_t end = 0;
        std::memcpy(&end, until, 4);
        // Subtracting as unsigned and reading the result as signed survives the wrap of the clock:
        // with now 5 and end -10 the difference is 15, so the lamp goes out.
        if (static_cast<std::int32_t>(static_cast<std::uint32_t>(now) - static_cast<std::uint32_t>(end)) > 0) {
          lit = 0;
          redraw(field(ROW_FADER, ch));
        }
      }
    }
  }
  const std::int16_t changed = takeNotification(&s.mixerChangedPorts);
  // One bit per port: for port B, index 1, the mask is 2.
  if ((changed & (1 << mixerPort)) == 0) return;
  // Indexed by parameter number from MIX_VOLUME to MIX_BANK, so it must follow the order of those
  // constants.
  static constexpr int ROW_OF_PARAM[] = {ROW_FADER, ROW_PAN, ROW_REVERB, ROW_CHORUS, ROW_PROGRAM, ROW_BANK};
  MixerPort& m = port();
  for (int ch = 0; ch < CHANNELS; ++ch) {
    for (int param = MIX_VOLUME; param <= MIX_BANK; ++param) {
      MixerParam& p = m.param[param];
      const std::int16_t current = sharedLoad(&p.mixCurrent[ch]);
      // mixSecond is what the fields show. Only cells whose current value differs from it are
      // updated and redrawn.
      if (current == sharedLoad(&p.mixSecond[ch])) continue;
      sharedStore(&p.mixSecond[ch], current);
      redraw(field(ROW_OF_PARAM[param], ch));
    }
  }
}

int mixerCommand(int command) {
  switch (command) {
    case MIXER_CMD_STORE:
      storeSnapshot(mixerPort, snapshotIndex);
      return 1;
    case MIXER_CMD_RECALL:
      recallSnapshot(mixerPort, snapshotIndex);
      releaseSoundingNotes();
      // Requested after the recall, so that the flush works on the recalled values.
      requestMixerFlush(mixerPort);
      repaintMixer();
      return 1;
    case MIXER_CMD_DEFINE:
      if (WindowHost* host = windowHost()) {
        runDefineMixerControl(*host);
        repaintMixer();
      }
      return 1;
    // The OK command ends up here as well: 0 leaves it to the caller.
    default:
      return 0;
  }
}

void mixerSetProgram(int program) {
  // A number outside 0 to 127 is ignored, leaving the stored program and the flag alone.
  if (program < 0 || program > 127) return;
  setValue(MIX_PROGRAM, popupChannel, program);
  waiting[WAIT_PROGRAM] = 1;
  if (root != nullptr) redraw(field(ROW_PROGRAM, popupChannel));
}

void mixerGeneralMidiChanged() {
  if (root == nullptr) return;
  if (WindowHost* host = windowHost()) {
    // Only the strip with the two lines of program names is invalidated, as the switch between
    // names and numbers affects no other row.
    const Rect programs{root->rect.left, s16(rowSpan(ROW_PROGRAM).top), root->rect.right,
                        s16(rowSpan(ROW_PROGRAM).bottom)};
    host->invalidate(&programs, true);
  }
}

void resetMixerView() {
  mixerPort = 0;
  snapshotIndex = 0;
  // Dropping the flags means changes still waiting are no longer flushed by the timer; the field
  // tree itself is kept.
  for (std::int16_t& w : waiting) w = 0;
  for (int& top : drawnKnob) top = -1;
  popupChannel = 0;
}
