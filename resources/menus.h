// Menu resources: the main menu "MAIN_MENU" and the pop-up menus "QUANT_MENU" and "GM_MENU".
//
// Items are addressed by command number everywhere else; the texts carry "&" for the mnemonic and
// "\t" before the key shown on the right. Plain constant tables, loaded by name.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

enum class MenuItemKind : std::uint8_t { Command, Popup, Separator };

struct MenuItem {
  MenuItemKind kind;
  const char* text;                // null for a separator
  std::uint16_t command;           // 0 for pop-ups and separators
  std::span<const MenuItem> items; // a pop-up's items
  bool checked;                    // the check mark a freshly loaded menu shows
};

struct MenuResource {
  const char* name;
  std::span<const MenuItem> items;  // the bar (main menu) or the single pop-up holder
};

// The menu of that name, or null when there is none.
const MenuResource* findMenu(std::string_view name);

// Commands of the recent-file entries of the File menu: RECENT_FILE_FIRST and up, at most eight.
constexpr std::uint16_t RECENT_FILE_FIRST = 3801;
constexpr int RECENT_FILE_MAX = 8;
// The General MIDI pop-up's 128 items, renamed with the program names at window creation.
constexpr std::uint16_t GM_PROGRAM_FIRST = 101;
constexpr std::uint16_t GM_PROGRAM_LAST = 228;
