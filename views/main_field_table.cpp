/*
 * Lays out the main window's fields in one static array, links them into a tree and paints them
 * through hooks stored on the fields. buildMainTree takes array elements in order, scales each
 * rectangle by unitW and unitH, so the units must be computed first, and sets button states from
 * the engine. Until the first build mainTree returns null and drawMainTree does nothing. The two
 * list hooks draw their column headers and then hand over to the installed list panels for the
 * rows. The position header is a text buffer that updatePositionHeader changes in place and
 * positionHeaderHook draws.
 */
#include "views/main_field_table.h"

#include <cstring>

#include "model/engine_state.h"
#include "model/song_settings.h"
#include "model/song_structure.h"
#include "model/time_base.h"
#include "views/field_drawing.h"
#include "views/layout_units.h"
#include "views/list_panels.h"
#include "views/tempo_signature_fields.h"
#include "views/transport_panel.h"
#include "views/upper_area.h"
#include "views/view_bitmaps.h"
#include "views/window_host.h"

namespace {

PanelField fields[MAIN_FIELD_COUNT];
PanelField* root = nullptr;
bool built = false;

// Writable because updatePositionHeader overwrites characters 5, 6, 8 and 9. The tabs between them
// must stay where they are, so each number has to fill exactly two characters.
char header[] = "\tBar\t 4\t16\tTck";

// Field rectangles and states are 16 bits wide while the layout arithmetic is done in int, so
// values are narrowed here explicitly.
std::int16_t s16(int v) { return static_cast<std::int16_t>(v); }

// ---- hooks -----------------------------------------------------------------------------------

void captionTempo(PanelField& f) {
  drawCaption(f, "Tempo");
  drawTempoField();
}
void captionLeftLocator(PanelField& f) {
  drawCaption(f, "Left Locator");
  drawLocatorField(FIELD_LEFT_LOCATOR);
}
void captionRightLocator(PanelField& f) {
  drawCaption(f, "Right Locator");
  drawLocatorField(FIELD_RIGHT_LOCATOR);
}
void captionClock(PanelField& f) {
  drawCaption(f, "Time");
  drawClockField();
}
void captionThru(PanelField& f) {
  drawCaption(f, "MIDI Thru");
  drawThruField();
}
void captionSignature(PanelField& f) { drawCaption(f, "Signature  Groove"); }
// The only hook that calls drawSignatureFields: buildMainTree gives the denominator box no hook of
// its own.
void numeratorHook(PanelField&) { drawSignatureFields(); }
void grooveHook(PanelField&) { drawGrooveField(); }
void captionPositionLength(PanelField& f) { drawCaption(f, "Position Length"); }
void captionPreStart(PanelField& f) { drawCaption(f, "Pre Start"); }
void captionTranspose(PanelField& f) { drawCaption(f, "Trsp"); }

// Header hooks: tab-separated text in FONT_SMALL, tab stops from the text's start.
void drawHeader(int x, int y, const char* text, const int* stops, int count) {
  DrawContext* dc = currentDc();
  if (dc == nullptr) return;
  selectFont(*dc, FONT_SMALL);
  const TextAlign oldAlign = dc->setTextAlign(TextAlign::Left);
  // Limits a header to 12 tab stops; the longest one here, the track list's, uses 9.
  int positions[12];
  for (int i = 0; i < count; ++i) positions[i] = stops[i];
  dc->tabbedTextOut(x, y, text, std::span<const int>(positions, static_cast<std::size_t>(count)), x);
  // The alignment goes back to what the caller had, but the font always ends as FONT_NORMAL,
  // whatever was selected before.
  dc->setTextAlign(oldAlign);
  selectFont(*dc, FONT_NORMAL);
}

void positionHeaderHook(PanelField& f) {
  DrawContext* dc = currentDc();
  if (dc == nullptr) return;
  const int W = unitW, H = unitH;
  // The header lies above the field's own rectangle, so its background is filled here before the
  // text; otherwise new digits would be drawn over the old ones. With unitH 20 the strip is 15
  // pixels high.
  const Rect strip{f.rect.left, s16(f.rect.top - H * 3 / 4), f.rect.right, f.rect.top};
  dc->fillRect(strip, BRUSH_LIGHT_GREY);
  const int stops[] = {W, 4 * W + W / 2, 8 * W - W / 2, 10 * W};
  drawHeader(f.rect.left, f.rect.top - H * 3 / 4, header, stops, 4);
  drawSongPositionField();
}

void arrangementHeaderHook(PanelField& f) {
  const int W = unitW, H = unitH;
  const int stops[] = {2 * W, 6 * W, 12 * W};
  // Starts one unitH lower than the track list's header, because the song mode and mute buttons
  // take up the panel's first row. The entry columns begin below it, at 4 * H.
  drawHeader(f.rect.left + 1, f.rect.top + H / 4 + H, "\tBar\tPat\tName", stops, 3);
  if (arrangementListPanel().drawPanel) arrangementListPanel().drawPanel(f);
}

void trackListHeaderHook(PanelField& f) {
  const int W = unitW, H = unitH;
  // Stops count from the text's start at 26 * W, so "Vel" with stop 38 * W lands at 64 * W, inside
  // its column of 62 to 66. The wide step from 8 * W to 26 * W + W / 2 leaves room for the pattern
  // name and number boxes, which sit in the same row.
  const int stops[] = {W, 4 * W, 8 * W, 26 * W + W / 2, 30 * W + W / 2, 33 * W + W / 2, 38 * W, 41 * W + W / 2, 46 * W};
  drawHeader(f.rect.left + 1, f.rect.top + H / 4, "\tTrk\tMute\tTrsp\tLoop\tDel\tComp\tVel\tQua\tCha", stops, 9);
  if (trackListPanel().drawPanel) trackListPanel().drawPanel(f);
}

// Bitmap hooks: the face centred in the field, copied to the centred area's top-left corner.
void drawFace(const PanelField& f, const char* up, const char* down, int size) {
  DrawContext* dc = currentDc();
  if (dc == nullptr) return;
  const Rect area = centreRect(f.rect, size, size);
  drawBitmapAt(*dc, viewBitmap(f.state != 0 ? down : up), area.left, area.top);
}
void playFace(PanelField& f) { drawFace(f, "PLAY_UP", "PLAY_DN", 24); }
void recordFace(PanelField& f) { drawFace(f, "RECORD_UP", "RECORD_DN", 24); }
void stopFace(PanelField& f) { drawFace(f, "STOP_UP", "STOP_DN", 24); }
void rewindFace(PanelField& f) { drawFace(f, "REWIND_UP", "REWIND_DN", 24); }
void pauseFace(PanelField& f) { drawFace(f, "PAUSE_UP", "PAUSE_DN", 24); }
void forwardFace(PanelField& f) { drawFace(f, "FORWARD_UP", "FORWARD_DN", 24); }
// The arrows show the same picture pressed or not; the button bevel shows the press.
void arrowDownFace(PanelField& f) { drawFace(f, "ARROW_DN_BM", "ARROW_DN_BM", 14); }
void arrowUpFace(PanelField& f) { drawFace(f, "ARROW_UP_BM", "ARROW_UP_BM", 14); }

// Text hooks of buttons: one line in FONT_SMALL centred in the field moved down one pixel.
void buttonText(const PanelField& f, const char* text, Colour colour) {
  DrawContext* dc = currentDc();
  if (dc == nullptr) return;
  selectFont(*dc, FONT_SMALL);
  const Colour oldColour = dc->setTextColour(colour);
  const TextAlign oldAlign = dc->setTextAlign(TextAlign::Centre);
  dc->drawTextCentred(offsetRect(f.rect, 0, 1), text, true);
  dc->setTextAlign(oldAlign);
  dc->setTextColour(oldColour);
  selectFont(*dc, FONT_NORMAL);
}
constexpr Colour BLACK = rgb(0, 0, 0);
constexpr Colour RED = rgb(255, 0, 0);
constexpr Colour YELLOW = rgb(255, 255, 0);
// Compares with exactly 1, as do the song mode and "M" texts, so callers of setMainFieldState must
// pass 1 for "on"; another nonzero value would show the "off" text.
void dropText(PanelField& f) {
  if (f.state == 1) buttonText(f, "Drop Out", RED);
  else buttonText(f, "Drop In", YELLOW);
}
void songModeText(PanelField& f) {
  if (f.state == 1) buttonText(f, "SONG MODE", YELLOW);
  else buttonText(f, "PATTERN MODE", BLACK);
}
void parallelMuteText(PanelField& f) { buttonText(f, "M", f.state == 1 ? RED : BLACK); }
void deleteText(PanelField& f) { buttonText(f, "Del", BLACK); }
void insertText(PanelField& f) { buttonText(f, "Ins", BLACK); }

// ---- the builder -----------------------------------------------------------------------------

int slot = 0;

// Takes the next unused array element and appends it to the list. The list head is passed by
// reference because it is still null when the first field of a level is added. The array has
// exactly MAIN_FIELD_COUNT elements, so a new field in buildMainTree needs that count raised too.
PanelField& add(PanelField*& list, int id, int l, int t, int r, int b) {
  PanelField& f = fields[slot++];
  initField(f, id);
  f.state = 0;
  setFieldRect(f, {s16(l), s16(t), s16(r), s16(b)});
  appendField(list, f);
  return f;
}

// A frame grown by `by` pixels on every side, bevelled and sunken.
PanelField& frame(PanelField*& list, int id, int l, int t, int r, int b, int by = 1) {
  // A left edge of 51 * W = 408 with unitW 8 is stored as 407, so layout code gives the inner box
  // and the border falls outside it.
  PanelField& f = add(list, id, l - by, t - by, r + by, b + by);
  f.kind = FIELD_FRAME;
  f.framed = 1;
  f.style = 1;
  return f;
}

// A frame grown by one pixel whose value box is light grey but that has no bevel of its own.
PanelField& box(PanelField*& list, int id, int l, int t, int r, int b) {
  PanelField& f = add(list, id, l - 1, t - 1, r + 1, b + 1);
  f.style = 1;
  return f;
}

PanelField& plain(PanelField*& list, int id, int l, int t, int r, int b) { return add(list, id, l, t, r, b); }

// Unlike a frame, a button keeps the given rectangle unless `by` is passed.
PanelField& button(PanelField*& list, int id, int l, int t, int r, int b, int state, int by = 0) {
  PanelField& f = add(list, id, l - by, t - by, r + by, b + by);
  f.kind = FIELD_BUTTON;
  f.state = s16(state);
  return f;
}

}  // namespace

void buildMainTree() {
  const EngineState& e = engineState();
  // These are integer divisions, so fractions of a unit are lost: unitW 9 gives w2 = 4 and w4 = 2.
  // Edges that must meet have to be written with the same terms.
  const int W = unitW, H = unitH, q = H / 4, h8 = H / 8, w2 = W / 2, w4 = W / 4;
  // The engine flags are reduced to 0 or 1, the values that the text hooks and setMainFieldState
  // compare with.
  const int stopped = sharedLoad(&e.stopped) != 0 ? 1 : 0;
  const int recording = sharedLoad(&e.recording) != 0 ? 1 : 0;
  // A rebuild reuses the same array from its first element and starts a fresh tree. Without this
  // reset a second build would run past the end of the array.
  slot = 0;
  root = nullptr;

  // Nearly the whole 16-bit coordinate range, so the root also covers points outside the panels
  // and still fits after narrowing.
  PanelField& f1 = plain(root, FIELD_ROOT, -32000, -32000, 32000, 32000);

  PanelField& f2 = frame(f1.firstChild, FIELD_TRANSPORT, 3 * W, 20 * H + q, 75 * W, 27 * H);
  PanelField*& transport = f2.firstChild;
  frame(transport, FIELD_SONG_POSITION, 51 * W, 21 * H + q, 64 * W, 22 * H + q).drawHook = positionHeaderHook;
  frame(transport, FIELD_TEMPO, 66 * W, 21 * H + q, 73 * W, 22 * H + q).drawHook = captionTempo;
  // Play and Stop start as opposites of one flag, and Pause starts pressed together with Stop.
  button(transport, FIELD_PLAY, 41 * W, 23 * H - q, 45 * W, 25 * H - q, !stopped).drawHook = playFace;
  button(transport, FIELD_RECORD, 45 * W, 23 * H - q, 49 * W, 25 * H - q, recording).drawHook = recordFace;
  button(transport, FIELD_STOP, 37 * W, 23 * H - q, 41 * W, 25 * H - q, stopped).drawHook = stopFace;
  button(transport, FIELD_REWIND, 37 * W, 21 * H - q, 41 * W, 23 * H - q, 0).drawHook = rewindFace;
  button(transport, FIELD_PAUSE, 41 * W, 21 * H - q, 45 * W, 23 * H - q, stopped).drawHook = pauseFace;
  button(transport, FIELD_FORWARD, 45 * W, 21 * H - q, 49 * W, 23 * H - q, 0).drawHook = forwardFace;
  button(transport, FIELD_DROP, 39 * W, 25 * H + h8, 47 * W, 25 * H + h8 + 3 * H / 2, recording).drawHook = dropText;
  frame(transport, FIELD_LEFT_LOCATOR, 22 * W, 21 * H + q, 35 * W, 22 * H + q).drawHook = captionLeftLocator;
  frame(transport, FIELD_RIGHT_LOCATOR, 22 * W, 23 * H + q, 35 * W, 24 * H + q).drawHook = captionRightLocator;
  PanelField& clock = frame(transport, FIELD_CLOCK, 14 * W, 21 * H + q, 21 * W, 22 * H + q);
  clock.drawHook = captionClock;
  // The clock is hidden rather than left out, so mainField(FIELD_CLOCK) finds it whichever way the
  // preference is set.
  clock.hidden = preferences().showRealTimeClock ? 0 : 1;
  frame(transport, FIELD_MIDI_THRU, 66 * W, 23 * H + q, 73 * W, 24 * H + q).drawHook = captionThru;
  PanelField& f8 = frame(transport, FIELD_SIGNATURE_GROOVE, 51 * W, 23 * H + q, 64 * W, 24 * H + q);
  f8.drawHook = captionSignature;
  // 2 * w2 equals W only for an even unit. With unitW 9 the right edge is 486 + 8 = 494, not 495,
  // before box adds its pixel.
  box(f8.firstChild, FIELD_NUMERATOR, 52 * W + w2, 23 * H + q, 54 * W + 2 * w2, 24 * H + q).drawHook = numeratorHook;
  box(f8.firstChild, FIELD_DENOMINATOR, 55 * W + w2, 23 * H + q, 57 * W + 2 * w2, 24 * H + q);
  box(f8.firstChild, FIELD_GROOVE, 59 * W + 2 * w2, 23 * H + q, 61 * W + 3 * w2, 24 * H + q).drawHook = grooveHook;

  // Grown by q + 1 while the two panels inside grow by 1, which leaves a rim of q pixels around
  // them: 5 with unitH 20.
  PanelField& f13 = frame(f1.firstChild, FIELD_UPPER_AREA, 2 * W, 2 * H, 76 * W, 19 * H, q + 1);
  PanelField& f14 = frame(f13.firstChild, FIELD_ARRANGEMENT_PANEL, 2 * W, 2 * H, 25 * W, 19 * H);
  f14.drawHook = arrangementHeaderHook;
  PanelField*& panel = f14.firstChild;
  button(panel, FIELD_SONG_MODE, 6 * W, 2 * H, 19 * W, 3 * H - 1, sharedLoad(&e.songMode) != 0, 1).drawHook = songModeText;
  frame(panel, FIELD_ENTRY_MUTE_STRIP, 23 * W, 3 * H, 25 * W, 19 * H);
  // Starts pressed, with a red "M", when at least one bit of the parallel pattern's mask is set.
  button(panel, FIELD_PARALLEL_MUTE, 23 * W, 2 * H, 25 * W, 3 * H - 1,
         entryRecord(ARRANGEMENT_PARALLEL).dropMask != 0, 1)
      .drawHook = parallelMuteText;
  // This rectangle also covers the song mode button, which is a sibling added earlier and not a
  // child. Since sibling order matters for drawing and hit testing, keep the two in this order.
  PanelField& f16 = frame(panel, FIELD_ARRANGEMENT_LIST, 2 * W, 2 * H, 22 * W, 18 * H + H / 2);
  PanelField*& list = f16.firstChild;
  plain(list, FIELD_ENTRY_BAR, 2 * W, 4 * H, 7 * W, 13 * H);
  plain(list, FIELD_ENTRY_PATTERN, 7 * W + w4, 4 * H, 9 * W + w4 + 3 * W / 4, 13 * H);
  plain(list, FIELD_ENTRY_NAME, 10 * W, 4 * H, 22 * W, 13 * H);
  frame(list, FIELD_POSITION_LENGTH, 2 * W, 14 * H, 15 * W, 15 * H).drawHook = captionPositionLength;
  frame(list, FIELD_PRE_START, 2 * W, 17 * H, 15 * W, 18 * H).drawHook = captionPreStart;
  frame(list, FIELD_ENTRY_TRANSPOSE, 17 * W, 14 * H, 21 * W, 15 * H).drawHook = captionTranspose;
  // Growing by w2 makes neighbouring buttons touch. With unitW 8, "Ins" ends at 144 + 2 + 4 = 150
  // and "Del" starts at 152 + 2 - 4 = 150.
  button(list, FIELD_ENTRY_DELETE, 19 * W + w4, 17 * H + h8, 21 * W + w4, 18 * H + h8, 0, w2).drawHook = deleteText;
  button(list, FIELD_ENTRY_INSERT, 16 * W + w4, 17 * H + h8, 18 * W + w4, 18 * H + h8, 0, w2).drawHook = insertText;
  button(list, FIELD_NEXT_POSITION, 16 * W + w4, 15 * H + H / 2 + h8, 18 * W + w4, 16 * H + H / 2 + h8, 0, w2)
      .drawHook = arrowDownFace;
  button(list, FIELD_PREVIOUS_POSITION, 19 * W + w4, 15 * H + H / 2 + h8, 21 * W + w4, 16 * H + H / 2 + h8, 0, w2)
      .drawHook = arrowUpFace;

  PanelField& f28 = frame(f13.firstChild, FIELD_TRACK_LIST, 26 * W, 2 * H, 76 * W, 19 * H);
  f28.drawHook = trackListHeaderHook;
  PanelField*& tracks = f28.firstChild;
  // All track columns run from 3 * H to 19 * H, 16 units high below the header row. They don't
  // join everywhere: 58 * W to 59 * W, for example, belongs to no column.
  plain(tracks, FIELD_TRACK_NUMBER, 26 * W, 3 * H, 29 * W, 19 * H);
  plain(tracks, FIELD_TRACK_MUTE, 29 * W, 3 * H, 33 * W, 19 * H);
  plain(tracks, FIELD_TRACK_TRANSPOSE, 33 * W + w2, 3 * H, 37 * W, 19 * H);
  plain(tracks, FIELD_TRACK_NAME, 37 * W, 3 * H, 50 * W, 19 * H);
  plain(tracks, FIELD_TRACK_LOOP, 50 * W, 3 * H, 54 * W, 19 * H);
  plain(tracks, FIELD_TRACK_DELAY, 54 * W, 3 * H, 58 * W, 19 * H);
  plain(tracks, FIELD_TRACK_COMPRESS, 59 * W, 3 * H, 62 * W, 19 * H);
  plain(tracks, FIELD_TRACK_VELOCITY, 62 * W, 3 * H, 66 * W, 19 * H);
  plain(tracks, FIELD_TRACK_QUANTIZE, 66 * W, 3 * H, 70 * W, 19 * H);
  plain(tracks, FIELD_TRACK_PORT, 70 * W, 3 * H, 73 * W, 19 * H);
  plain(tracks, FIELD_TRACK_CHANNEL, 73 * W, 3 * H, 76 * W, 19 * H);
  box(tracks, FIELD_PATTERN_NUMBER, 50 * W - w2, 2 * H, 52 * W - w2, 3 * H);
  box(tracks, FIELD_PATTERN_NAME, 37 * W, 2 * H, 50 * W - w2, 3 * H);

  built = true;
  // The build has just made field 14 the first child of field 13 again, so the view switch is
  // given both anew.
  recordUpperArea(&f13, &f14);
  updatePositionHeader();
}

PanelField* mainTree() { return built ? root : nullptr; }

PanelField& mainField(int id) { return fieldById(fields, MAIN_FIELD_COUNT, id); }

Rect mainFieldRect(int id) { return mainField(id).rect; }

// An unchanged state causes no repaint, so repeated calls are cheap. Without a window host the
// state is still stored and only the invalidation is skipped.
void setMainFieldState(int id, int state) {
  PanelField& f = mainField(id);
  if (f.state == state) return;
  f.state = s16(state);
  if (WindowHost* host = windowHost()) host->invalidate(&f.rect, false);
}

const char* positionHeader() { return header; }

// Changes the text only and invalidates nothing, so new digits appear when the position field is
// next drawn. The signature is the one in force at the engine's current tick position.
void updatePositionHeader() {
  const Signature s = signatureOf(signatureAt(sharedLoad(&engineState().tickPos)));
  // Padded to two characters: 8 becomes " 8" and 16 stays "16".
  const std::string denominator = s.denominator < 10 ? " " + std::to_string(s.denominator) : std::to_string(s.denominator);
  header[5] = denominator[0];
  header[6] = denominator[1];
  if (preferences().simpleBarDisplay) {
    header[8] = header[9] = ' ';
  } else {
    // An editNoteLength of 48 gives 16, and 192 gives 4, written as " 4". Zero or a negative
    // length gives 0 instead of a division by zero.
    const int division = songSettings().editNoteLength > 0 ? 768 / songSettings().editNoteLength : 0;
    const std::string text = division < 10 ? " " + std::to_string(division) : std::to_string(division % 100);
    header[8] = text[0];
    header[9] = text[1];
  }
}

void drawMainTree() {
  if (!built) return;
  drawFieldTree(root);
}
