/*
 * Deletes, keeps or transforms those events of one track that meet a condition. One dialog class
 * serves the three modes: build fills the lists and registers the fields its mode uses, and the
 * fields and lists write into the program-wide condition and settings. Choosing an event kind also
 * sets its status range and redraws the numbers, because their text depends on the kind. The apply
 * button and OK both go through applyEventFilter, which takes the undo copy, tests memory, picks
 * the range and runs filterTrack or transformTrack on its own copy of the condition.
 */
#include "dialogs/delete_events_dialog.h"

#include <string>

#include "dialogs/function_dialog.h"
#include "editors/editor_frame.h"
#include "editors/event_row.h"
#include "model/engine_state.h"
#include "model/song_records.h"
#include "model/song_structure.h"
#include "model/time_base.h"
#include "processing/part_locators.h"
#include "processing/track_playback.h"
#include "processing/track_undo.h"
#include "processing/transform_track.h"
#include "resources/function_dialogs.h"

std::int16_t partUse = 0;

namespace {

// The position in this list is the kind index. The order must agree with the KIND constants and
// with RANGES in setKindRange.
constexpr const char* KIND_TEXTS[] = {"All Events", "All Chan Events", "Note Off", "Note", "P-Press", "Control",
                                      "Program", "C-Press", "PitchWh", "Text Event", "Sys Ex"};
constexpr int KIND_COUNT = 11;
// Transform offers "All Chan Events" to "PitchWh".
constexpr int TRANSFORM_FIRST_KIND = KIND_ALL_CHAN_EVENTS;
// The transform list starts at the second text and ends at the ninth, 8 entries, so its selections
// lie one below the kind index.
constexpr int TRANSFORM_KIND_COUNT = KIND_PITCH_WHEEL - KIND_ALL_CHAN_EVENTS + 1;
constexpr const char* LENGTH_TESTS[] = {"Ignore", "Shorter than", "Longer than"};
// Indexed directly by the stored operator, which the fields keep between OP_ADD and OP_PERCENT.
constexpr const char* OPERATORS[] = {"+", "-", "%"};
constexpr const char* TITLES[] = {"Delete Events", "Keep Events", "Transform Events"};
constexpr const char* PART_USES[] = {"Part Delete", "Part Keep", "Part Transform"};

// These kinds carry a key number in their first data byte, so it is shown as a note name.
bool namesNotes(int kindIndex) { return kindIndex >= KIND_NOTE_OFF && kindIndex <= KIND_POLY_PRESSURE; }

std::string numeral(int v) { return std::to_string(v); }

class DeleteEventsDialog : public FunctionDialog {
 public:
  DeleteEventsDialog(WindowHost& host, Tick offset, DeleteMode mode, int pattern, int track)
      : FunctionDialog(host, offset), mode_(mode), pattern_(pattern), track_(track) {}

  void build(DialogWindow& dialog) override {
    EventCondition& c = eventCondition();
    c.deleteMode = mode_;
    dialog.setCaption(TITLES[mode_]);
    const bool transform = mode_ == TRANSFORM_EVENTS;
    if (transform) {
      // The transform list lacks these three kinds. Without the change, the index selected below
      // would fall outside it: "All Events" would give -1.
      if (c.kindIndex == KIND_ALL_EVENTS || c.kindIndex == KIND_TEXT || c.kindIndex == KIND_SYSEX) c.kindIndex = KIND_NOTE;
      dialog.setComboItems(DELETE_KIND, std::span(KIND_TEXTS + TRANSFORM_FIRST_KIND, TRANSFORM_KIND_COUNT));
      dialog.selectComboItem(DELETE_KIND, c.kindIndex - TRANSFORM_FIRST_KIND);
      dialog.setComboItems(RESULT_KIND, std::span(KIND_TEXTS + TRANSFORM_FIRST_KIND, TRANSFORM_KIND_COUNT));
      dialog.selectComboItem(RESULT_KIND, transformSettings().resultKind - TRANSFORM_FIRST_KIND);
      // The three modes share one template, so the items that belong to the other modes are
      // hidden, and their fields are not registered.
      for (int id : {LENGTH_GROUP, LENGTH_TEST, LENGTH_LIMIT}) dialog.showItem(id, false);
    } else {
      // A stored "Note Off" opens as "Note", though it can still be picked from the list.
      if (c.kindIndex == KIND_NOTE_OFF) c.kindIndex = KIND_NOTE;
      dialog.setComboItems(DELETE_KIND, std::span(KIND_TEXTS, KIND_COUNT));
      dialog.selectComboItem(DELETE_KIND, c.kindIndex);
      dialog.setComboItems(LENGTH_TEST, LENGTH_TESTS);
      dialog.selectComboItem(LENGTH_TEST, noteLengthTest().lengthTest);
      for (int id : {RESULT_GROUP, RESULT_KIND, RESULT_CHANNEL, RESULT_DATA1, RESULT_DATA2, PROCESS_GROUP, PROCESS_OP1,
                     PROCESS_VALUE1, PROCESS_OP2, PROCESS_VALUE2})
        dialog.showItem(id, false);
      for (int id = RESULT_LABEL_FIRST; id <= RESULT_LABEL_LAST; ++id) dialog.showItem(id, false);
    }
    const char* partUses[] = {"OFF", PART_USES[mode_]};
    dialog.setComboItems(DELETE_PART_USE, partUses);
    dialog.selectComboItem(DELETE_PART_USE, partUse);
    // The kind may just have been replaced, so its status range is set again to match.
    setKindRange(c);

    addNumber(DELETE_CHANNEL_LOW, c.channelLow, 0, 15);
    addNumber(DELETE_CHANNEL_HIGH, c.channelHigh, 0, 15);
    addNumber(DELETE_DATA1_LOW, c.data1Low, 0, 127);
    addNumber(DELETE_DATA1_HIGH, c.data1High, 0, 127);
    addNumber(DELETE_DATA2_LOW, c.data2Low, 0, 127);
    addNumber(DELETE_DATA2_HIGH, c.data2High, 0, 127);
    addLocators(DELETE_PART_LEFT, DELETE_PART_RIGHT);
    if (transform) {
      TransformSettings& t = transformSettings();
      // Values below 0 are codes, not data; text turns them into their labels.
      addNumber(RESULT_CHANNEL, t.resultChannel, -1, 15);
      addNumber(RESULT_DATA1, t.resultData1, -2, 127);
      addNumber(RESULT_DATA2, t.resultData2, -2, 127);
      // The operators cycle, so a step past "%" comes round to "+".
      addNumber(PROCESS_OP1, t.processOp1, OP_ADD, OP_PERCENT, 0, true);
      addNumber(PROCESS_VALUE1, t.processValue1, -1, 999);
      addNumber(PROCESS_OP2, t.processOp2, OP_ADD, OP_PERCENT, 0, true);
      addNumber(PROCESS_VALUE2, t.processValue2, -1, 999);
    } else {
      addLength(LENGTH_LIMIT, noteLengthTest().lengthLimit, lengthReference());
    }
  }

  bool active(int itemId) const override {
    const int k = eventCondition().kindIndex;
    switch (itemId) {
      case DELETE_CHANNEL_LOW:
      case DELETE_CHANNEL_HIGH:
        return k != KIND_TEXT && k != KIND_SYSEX;
      case DELETE_DATA1_LOW:
      case DELETE_DATA1_HIGH:
        return usesData1(k);
      case DELETE_DATA2_LOW:
      case DELETE_DATA2_HIGH:
        return usesData2(k);
      default:
        return true;
    }
  }

  // Keeps each low bound from passing its high bound. The caller has filled in the registered
  // limits, so one side is replaced: with data1High at 60, data1Low can go from 0 to 60.
  void limits(int itemId, int& lo, int& hi) const override {
    const EventCondition& c = eventCondition();
    switch (itemId) {
      case DELETE_CHANNEL_LOW: hi = c.channelHigh; break;
      case DELETE_CHANNEL_HIGH: lo = c.channelLow; break;
      case DELETE_DATA1_LOW: hi = c.data1High; break;
      case DELETE_DATA1_HIGH: lo = c.data1Low; break;
      case DELETE_DATA2_LOW: hi = c.data2High; break;
      case DELETE_DATA2_HIGH: lo = c.data2Low; break;
      default: break;
    }
  }

  std::string text(int itemId, int v) const override {
    const int k = eventCondition().kindIndex;
    const int resultKind = transformSettings().resultKind;
    switch (itemId) {
      case DELETE_CHANNEL_LOW:
      case DELETE_CHANNEL_HIGH:
        // Channels are stored from 0 and shown from 1.
        return active(itemId) ? numeral(v + 1) : " - ";
      case DELETE_DATA1_LOW:
      case DELETE_DATA1_HIGH:
        if (!usesData1(k)) return "  - ";
        return namesNotes(k) ? noteName(v) : numeral(v);
      case DELETE_DATA2_LOW:
      case DELETE_DATA2_HIGH:
        if (!usesData2(k)) return " - ";
        // A note-on with velocity 0 acts as a note-off in MIDI, hence "Off" in place of 0.
        return k == KIND_NOTE && v == 0 ? "Off" : numeral(v);
      case RESULT_CHANNEL:
        return v == -1 ? "CHA" : numeral(v + 1);
      case RESULT_DATA1:
        // In both result fields, -1 shows the field's own number and -2 the other's, so the labels
        // for the second field are swapped.
        if (v == -1) return "-1-";
        if (v == -2) return "-2-";
        return namesNotes(resultKind) ? noteName(v) : numeral(v);
      case RESULT_DATA2:
        if (v == -1) return "-2-";
        if (v == -2) return "-1-";
        return resultKind == KIND_NOTE && v == 0 ? "Off" : numeral(v);
      case PROCESS_OP1:
      case PROCESS_OP2:
        return OPERATORS[v];
      case PROCESS_VALUE1:
      case PROCESS_VALUE2:
        return v == -1 ? "" : numeral(v);
      default:
        return FunctionDialog::text(itemId, v);
    }
  }

  void onCommand(DialogWindow& dialog, int id) override {
    EventCondition& c = eventCondition();
    switch (id) {
      case DELETE_KIND: {
        const int sel = dialog.comboSelection(DELETE_KIND);
        // Without a selection the kind stays as it was; a negative index must not reach the
        // condition.
        if (sel < 0) break;
        // In transform mode, selection 2 becomes kind index 3, "Note".
        c.kindIndex = static_cast<std::int16_t>(mode_ == TRANSFORM_EVENTS ? sel + TRANSFORM_FIRST_KIND : sel);
        setKindRange(c);
        redrawNumbers(dialog);
        break;
      }
      case LENGTH_TEST: {
        const int sel = dialog.comboSelection(LENGTH_TEST);
        if (sel >= LENGTH_IGNORE && sel <= LENGTH_LONGER) noteLengthTest().lengthTest = static_cast<std::int16_t>(sel);
        break;
      }
      case RESULT_KIND: {
        const int sel = dialog.comboSelection(RESULT_KIND);
        if (sel >= 0) transformSettings().resultKind = static_cast<std::int16_t>(sel + TRANSFORM_FIRST_KIND);
        // The first result value switches between note name and number with the result kind.
        redrawNumbers(dialog);
        break;
      }
      case DELETE_DO_IT:
      case DIALOG_OK: {
        // The part use is read from its list at the moment of applying, because applyEventFilter
        // takes it from partUse.
        const int use = dialog.comboSelection(DELETE_PART_USE);
        if (use == 0 || use == 1) partUse = static_cast<std::int16_t>(use);
        applyEventFilter(mode_, pattern_, track_);
        break;
      }
      default:
        break;
    }
    FunctionDialog::onCommand(dialog, id);
  }

 private:
  // The two "All" kinds mix different messages, so no data range applies to them.
  static bool usesData1(int k) { return k >= KIND_NOTE_OFF && k <= KIND_PITCH_WHEEL; }
  // Program change and channel pressure messages have a single data byte.
  static bool usesData2(int k) { return usesData1(k) && k != KIND_PROGRAM && k != KIND_CHANNEL_PRESSURE; }
  DeleteMode mode_;
  int pattern_;
  int track_;
};

}  // namespace

void setKindRange(EventCondition& c) {
  struct Range {
    std::uint8_t low, high;
  };
  // Status bytes with the channel in the low four bits, so "Control" covers 0xB0 to 0xBF. The
  // first two kinds have the same range, and just the kind index tells them apart.
  constexpr Range RANGES[KIND_COUNT] = {{0x90, 0xEF}, {0x90, 0xEF}, {0x80, 0x8F}, {0x90, 0x9F},
                                        {0xA0, 0xAF}, {0xB0, 0xBF}, {0xC0, 0xCF}, {0xD0, 0xDF},
                                        {0xE0, 0xEF}, {0xF3, 0xF3}, {0xF0, 0xF0}};
  // Must come before the lookup, since an index outside the table would read past it.
  if (c.kindIndex < 0 || c.kindIndex >= KIND_COUNT) c.kindIndex = KIND_ALL_EVENTS;
  c.kindLow = RANGES[c.kindIndex].low;
  c.kindHigh = RANGES[c.kindIndex].high;
}

void filterEventsCommand(DeleteMode mode) {
  if (!currentTrackMayChange()) return;
  const EngineState& s = engineState();
  WindowHost* host = windowHost();
  if (host == nullptr) return;
  const Tick offset = settlePositionDisplay();
  const std::optional<DialogTemplate> t = patchDialogFont("DIALOG_DELETE");
  if (!t) return;
  // Pattern and track are fixed at opening, so repeated applications work on the same track.
  DeleteEventsDialog dialog(*host, offset, mode, s.currentPattern, s.currentTrack);
  host->runDialog(*t, dialog);
}

int applyEventFilter(DeleteMode mode, int pattern, int track) {
  const bool editor = editorShown != 0;
  // The undo copy precedes the checks, so it is taken even when the call then returns 0.
  if (editor) takeEditorSnapshot();
  else saveTrackUndo(pattern, track);
  const TrackRecord& r = trackRecord(pattern, track);
  // Tested after the undo copy, so it counts the chunks free at that point. A track of 5 chunks
  // needs 8.
  if (engineState().freeChunks < r.chunkCount + 3) {
    warn(NOT_ENOUGH_MEMORY);
    return 0;
  }
  Tick from = 0;
  Tick to = MAX_POSITION;
  if (partUse != 0) {
    // Crossed locators end the call without a message and leave the events as they are.
    if (partRight < partLeft) return 0;
    from = partLeft;
    to = partRight;
  }
  // Working on a copy leaves the stored condition unchanged while the mode is set and the status
  // range is derived again from the kind.
  EventCondition c = eventCondition();
  c.deleteMode = mode;
  setKindRange(c);
  int done = 0;
  if (mode == TRANSFORM_EVENTS) {
    done = transformTrack(c, from, to, pattern, track);
  } else {
    done = filterTrack(c, from, to, pattern, track);
    // A note that sounds while its note-off goes with the old chain would hang.
    if (done && sharedLoad(&engineState().stopped) == 0) releaseEditedTrackNotes(pattern, track);
  }
  if (editor) syncEditorTrack(pattern, track);
  return done;
}
