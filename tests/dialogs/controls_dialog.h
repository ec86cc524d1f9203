// A fake dialog window that keeps what a dialog procedure puts into its controls: texts, check
// marks, the strings and selections of list and combo boxes. The tests change them as a user
// would and send the procedure the command a click sends.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tests/views/fake_window.h"

class ControlsDialog : public FakeDialog {
 public:
  std::map<int, std::string> texts;
  std::map<int, bool> checks;
  std::map<int, std::vector<std::string>> strings;
  std::map<int, int> current;                   // combo boxes
  std::map<int, std::vector<bool>> selections;  // list boxes
  std::map<int, int> editLimits;
  bool ended = false;
  int result = 0;

  void setItemText(int id, std::string_view text) override { texts[id] = std::string(text); }
  std::string itemText(int id) override { return texts[id]; }
  void checkItem(int id, bool on) override { checks[id] = on; }
  bool itemChecked(int id) override { return checks[id]; }
  void editItem(int id, int maxChars) override { editLimits[id] = maxChars; }
  void setComboItems(int id, std::span<const char* const> texts) override {
    strings[id].assign(texts.begin(), texts.end());
    current[id] = -1;
  }
  void selectComboItem(int id, int index) override {
    current[id] = index >= 0 && index < static_cast<int>(strings[id].size()) ? index : -1;
  }
  int comboSelection(int id) override { return current.count(id) ? current[id] : -1; }
  void addListItem(int id, std::string_view text) override {
    strings[id].emplace_back(text);
    selections[id].push_back(false);
  }
  void setListItemSelected(int id, int index, bool on) override {
    if (index >= 0 && index < static_cast<int>(selections[id].size())) selections[id][index] = on;
  }
  bool listItemSelected(int id, int index) override {
    return index >= 0 && index < static_cast<int>(selections[id].size()) && selections[id][index];
  }
  void end(int r) override {
    FakeDialog::end(r);
    ended = true;
    result = r;
  }

  // A value item at a place of its own, 100 pixels wide and 16 high, one below the other.
  void addValueItem(int id) {
    const auto top = static_cast<std::int16_t>(20 * static_cast<int>(items.size()));
    items.push_back({id, {10, top, 110, static_cast<std::int16_t>(top + 16)}});
  }
  DrawPoint centreOf(int id) const {
    for (const Item& i : items)
      if (i.id == id) return {(i.rect.left + i.rect.right) / 2, (i.rect.top + i.rect.bottom) / 2};
    return {-1000, -1000};
  }
};
