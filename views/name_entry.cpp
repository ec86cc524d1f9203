/*
 * Edits a fixed-width name in place through a dialog. The caller's buffer is turned into a trimmed
 * string, the procedure shows it and keeps the text on OK, and only then is the buffer rewritten.
 * Without a window host or a dialog template, nothing is shown and the name stays as it was.
 */
#include "views/name_entry.h"

#include <cstring>
#include <string>

#include "views/dialog_support.h"
#include "views/layout_units.h"
#include "views/window_host.h"

namespace {

constexpr int NAME_CHARS = 10;

class EditTextProcedure : public DialogProcedure {
 public:
  EditTextProcedure(WindowHost& host, std::string shown, int left, int rowTop)
      : host_(host), shown_(std::move(shown)), left_(left), rowTop_(rowTop) {}

  void onInit(DialogWindow& dialog) override {
    dialog.setItemText(EDIT_TEXT_ITEM, shown_);
    dialog.editItem(EDIT_TEXT_ITEM, NAME_CHARS);
    const Rect r = dialog.windowRect();
    const int height = r.bottom - r.top;
    // With rowTop 100, unitH 16 and a dialog 40 high, the top is 100 + 8 - 20 = 88, so box and row
    // share the middle 108.
    const DrawPoint at = host_.clientToScreen({left_, rowTop_ + unitH / 2 - height / 2});
    dialog.moveTo(at.x, at.y);
  }
  void onCommand(DialogWindow& dialog, int id) override {
    if (id == DIALOG_OK) typed = dialog.itemText(EDIT_TEXT_ITEM);
    DialogProcedure::onCommand(dialog, id);
  }

  std::string typed;

 private:
  WindowHost& host_;
  std::string shown_;
  int left_;
  int rowTop_;
};

}  // namespace

bool runEditTextBox(char* name, int left, int rowTop) {
  WindowHost* host = windowHost();
  if (host == nullptr) return false;
  const std::optional<DialogTemplate> dialogTemplate = patchDialogFont("EditTextBox");
  if (!dialogTemplate) return false;
  // The length is bounded because a full name may have no NUL among its first 10 characters.
  std::string shown(name, strnlen(name, NAME_CHARS));
  while (!shown.empty() && shown.back() == ' ') shown.pop_back();
  EditTextProcedure procedure(*host, shown, left, rowTop);
  if (host->runDialog(*dialogTemplate, procedure) != DIALOG_OK) return false;
  const std::size_t n = procedure.typed.size() < NAME_CHARS ? procedure.typed.size() : NAME_CHARS;
  // Blanks go in first, so a shorter text leaves no old characters behind. The NUL lands at index
  // 10, so the buffer needs 11 bytes.
  std::memset(name, ' ', NAME_CHARS);
  std::memcpy(name, procedure.typed.data(), n);
  name[NAME_CHARS] = 0;
  return true;
}
