/*
 * Lets the user edit a system exclusive message or a text event in a dialog and writes the result
 * back into the event. The stored data is read first, and an event too long for the editor is
 * refused before a dialog opens. A typed message is checked and offered again until it passes or
 * the user cancels; a typed text is only cut and converted. Both end in the same rewrite, which
 * takes the undo snapshot and pauses the engine.
 */
#include "editors/sysex_text.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "editors/editor_frame.h"
#include "editors/list_edit.h"
#include "model/engine_requests.h"
#include "model/engine_state.h"
#include "platform/windowing/message_box.h"
#include "resources/dialog_templates.h"
#include "views/dialog_support.h"
#include "views/window_host.h"

namespace {

constexpr const char* NOT_CORRECT =
    "Sysex string not correct!\n Only 0 - 9 and A - F allowed!\nSysex bytes must be\nseparated with a comma [ , ] !";
constexpr const char* NO_F0 = "Sysex string must start with F0!";
constexpr const char* NO_F7 = "Sysex string must end with F7!";
constexpr const char* NOT_DATA = "Data bytes must be between 00 and 7F!";
constexpr const char* TOO_LONG = "Entered sysex string is too long!";
constexpr const char* LONG_MESSAGE = "Can't edit that long messages!";
constexpr const char* NOT_ENOUGH_MEMORY =
    "Not enough memory for this operation!\nIncrease the requested memory\namount with MIDI/Memory Setup.";
constexpr int TEXT_BUFFER_CHARS = 201;  // a text must end within these
// Room for 1000 bytes as two digits and a comma each.
constexpr int SYSEX_TEXT_CHARS = 3000;

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }
// Valid only for characters isHex accepts, so letters must be upper case already.
int hexValue(char c) { return c <= '9' ? c - '0' : c - 'A' + 10; }

// Serves one run of the dialog. `typed` is filled only on OK, and the title is kept as a pointer,
// so its text must outlive the dialog.
class EntryDialog : public DialogProcedure {
 public:
  EntryDialog(WindowHost& host, const char* title, std::string shown, int maxChars, int selectAt)
      : host_(host), title_(title), shown_(std::move(shown)), maxChars_(maxChars), selectAt_(selectAt) {}

  void onInit(DialogWindow& dialog) override {
    dialog.setItemText(SYSEDIT_TITLE_ITEM, title_);
    dialog.setItemText(SYSEDIT_EDIT_ITEM, shown_);
    dialog.editItem(SYSEDIT_EDIT_ITEM, maxChars_);
    if (selectAt_ >= 0) {
      // The fault selected, with the text before it in view: the field starts at 80 % of it.
      dialog.selectItemRange(SYSEDIT_EDIT_ITEM, selectAt_, 1);
      dialog.scrollItemTo(SYSEDIT_EDIT_ITEM, selectAt_ * 8 / 10);
    }
    centreDialog(dialog, host_);
  }
  void onCommand(DialogWindow& dialog, int id) override {
    if (id == DIALOG_OK) typed = dialog.itemText(SYSEDIT_EDIT_ITEM);
    DialogProcedure::onCommand(dialog, id);
  }
  std::string typed;

 private:
  WindowHost& host_;
  const char* title_;
  std::string shown_;
  int maxChars_;
  int selectAt_;
};

// Runs SYSEDITBOX once; false after Cancel.
bool runEntryDialog(const char* title, const std::string& shown, int maxChars, int selectAt, std::string& typed) {
  WindowHost* host = windowHost();
  // A missing window host or template counts as Cancel, so the callers change nothing.
  if (host == nullptr) return false;
  const std::optional<DialogTemplate> dialogTemplate = patchDialogFont("SYSEDITBOX");
  if (!dialogTemplate) return false;
  EntryDialog dialog(*host, title, shown, maxChars, selectAt);
  if (host->runDialog(*dialogTemplate, dialog) != DIALOG_OK) return false;
  typed = dialog.typed;
  return true;
}

// The new data in place of the old, with the engine paused and the counts kept.
bool rewrite(FarPtr event, const std::vector<std::uint8_t>& data) {
  // The snapshot must hold the event as it was, so it precedes the change. The inner block ends
  // the pause before a message box can open, so the engine is not held while the box waits.
  takeEditorSnapshot();
  bool done = false;
  {
    EnginePauseScope pause;
    done = rewriteMultiSlotData(event, data);
    relocateEditedTrackNow();
  }
  if (!done) messageBox(NOT_ENOUGH_MEMORY, BoxIcon::Stop, BoxButtons::Ok);
  requestFullListRedraw();
  return done;
}

}  // namespace

std::string sysexText(const std::vector<std::uint8_t>& bytes) {
  std::string text;
  char hex[3];
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0) text.push_back(',');
    std::snprintf(hex, sizeof hex, "%02X", bytes[i]);
    text += hex;
  }
  return text;
}

// The first failed check decides the message, in the order: form, F0 at the start, F7 at the end,
// length, data bytes. Lower case is accepted: "f0,7,f7" gives F0 07 F7. Empty text passes the form
// check and fails for the missing F0.
SysexCheck checkSysexText(const std::string& typed) {
  SysexCheck check;
  std::string text = typed;
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Items of one or two digits, single commas between them, a comma at the end allowed.
  std::vector<std::uint8_t> bytes;
  int digits = 0;
  int value = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // A third digit in a row falls through to the error, as do a space and a second comma.
    // "F0,123" is refused at position 5, the 3.
    if (isHex(c) && digits < 2) {
      value = value * 16 + hexValue(c);
      ++digits;
      continue;
    }
    if (c == ',' && digits > 0) {
      bytes.push_back(static_cast<std::uint8_t>(value));
      digits = value = 0;
      continue;
    }
    check.message = NOT_CORRECT;
    check.position = static_cast<int>(i);
    return check;
  }
  // The last item has no comma to close it unless the text ends with one.
  if (digits > 0) bytes.push_back(static_cast<std::uint8_t>(value));
  // The comma a text may end with is not part of the last item.
  std::string items = text;
  if (!items.empty() && items.back() == ',') items.pop_back();
  if (items.size() < 2 || items.compare(0, 2, "F0") != 0) {
    check.message = NO_F0;
    return check;
  }
  if (items.size() < 4 || items.compare(items.size() - 2, 2, "F7") != 0) {
    check.message = NO_F7;
    // Points at the last two characters: "F0,41" gives 3, the 4.
    check.position = std::max<int>(static_cast<int>(items.size()) - 2, 0);
    return check;
  }
  if (bytes.size() > static_cast<std::size_t>(SYSEX_MOST_BYTES)) {
    check.message = TOO_LONG;
    return check;
  }
  // The first and last byte are the F0 and F7 already checked. A further F0 or F7 between them is
  // refused here.
  for (std::size_t i = 1; i + 1 < bytes.size(); ++i) {
    if (bytes[i] > 0x7F) {
      check.message = NOT_DATA;
      check.position = 3 * static_cast<int>(i);
      return check;
    }
  }
  check.ok = true;
  check.bytes = std::move(bytes);
  return check;
}

// The result has at most 201 bytes, which is just what editTextEvent can read back. "Hi" becomes
// 48 69 00 in hexadecimal.
std::vector<std::uint8_t> storedText(const std::string& typed) {
  std::vector<std::uint8_t> data;
  for (std::size_t i = 0; i < typed.size() && i < static_cast<std::size_t>(TEXT_MOST_CHARS); ++i) {
    const auto c = static_cast<std::uint8_t>(typed[i]);
    data.push_back((c & 0x80) != 0 ? 0 : c);
  }
  data.push_back(0);
  return data;
}

bool editTextEvent(FarPtr event) {
  bool complete = false;
  const std::vector<std::uint8_t> old = multiSlotData(event, TEXT_BUFFER_CHARS, complete);
  if (!complete) {
    messageBox(LONG_MESSAGE, BoxIcon::Exclamation, BoxButtons::Ok);
    return false;
  }
  std::string typed;
  if (!runEntryDialog("Edit Text Event", std::string(old.begin(), old.end()), TEXT_MOST_CHARS, -1, typed)) return false;
  return rewrite(event, storedText(typed));
}

bool editSysexEvent(FarPtr event) {
  // Tested before the dialog opens, so that nobody types a long message in vain; at least 10 free
  // chunks are required.
  if (engineState().freeChunks <= 9) {
    messageBox(NOT_ENOUGH_MEMORY, BoxIcon::Stop, BoxButtons::Ok);
    return false;
  }
  bool complete = false;
  // The event's data lacks the leading F0, which is put in front below. One byte less is read so
  // that the whole message stays within 1000.
  std::vector<std::uint8_t> bytes = multiSlotData(event, SYSEX_MOST_BYTES - 1, complete);
  if (!complete) {
    messageBox(LONG_MESSAGE, BoxIcon::Exclamation, BoxButtons::Ok);
    return false;
  }
  bytes.insert(bytes.begin(), 0xF0);
  std::string shown = sysexText(bytes);
  int selectAt = -1;
  while (true) {
    std::string typed;
    if (!runEntryDialog("Edit System Exclusive", shown, SYSEX_TEXT_CHARS, selectAt, typed)) return false;
    const SysexCheck check = checkSysexText(typed);
    // The F0 is dropped again and the F7 is kept: "F0,41,F7" is stored as 41 F7.
    if (check.ok) return rewrite(event, std::vector<std::uint8_t>(check.bytes.begin() + 1, check.bytes.end()));
    messageBox(check.message, BoxIcon::Exclamation, BoxButtons::Ok);
    // The user's own text is shown again, not the event's, with the character at fault selected.
    shown = typed;
    selectAt = check.position;
  }
}
