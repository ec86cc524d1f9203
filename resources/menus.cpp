/*
 * Defines the program's menus as nested constant tables and finds a top-level one by name. Three
 * small builders make the entries, and a pop-up refers to the table of its items, so the tables
 * are written from the innermost outwards and end in the list that findMenu searches. Command
 * numbers are the link to the rest of the program, so an item can be moved to another menu without
 * renumbering. Run-time changes such as recent files, check marks and program names cannot be
 * written into these constants and belong in the menu built from them.
 */
#include "resources/menus.h"

#include <array>

namespace {

// Keeps the pointer to the text, not a copy, so it has to be given text that lives as long as the
// table, such as a literal.
constexpr MenuItem cmd(const char* text, std::uint16_t command, bool checked = false) {
  return {MenuItemKind::Command, text, command, {}, checked};
}
// Stores a view of the items. The array behind it must be a lasting constant declared earlier in
// the file, which is why submenus stand above their parents. The command is 0, so a pop-up cannot
// be found by number.
constexpr MenuItem popup(const char* text, std::span<const MenuItem> items) {
  return {MenuItemKind::Popup, text, 0, items, false};
}
// The text is null, so code walking a menu must check the kind before it reads the text.
constexpr MenuItem separator() { return {MenuItemKind::Separator, nullptr, 0, {}, false}; }

// File menu; the recent files are appended after a separator at run time.
constexpr MenuItem fileMenu[] = {
    cmd("&Load Song...\tCtrl+O", 1101),
    cmd("&Save Song...\tCtrl+S", 1102),
    separator(),
    cmd("L&oad MIDI / Karaoke File...\tCtrl+Shift+O", 1105),
    cmd("S&ave MIDI File...\tCtrl+Shift+S", 1106),
    separator(),
    cmd("Load &Pattern...", 1107),
    cmd("Save Patt&ern...", 1108),
    cmd("Load &Track...", 1109),
    cmd("Save T&rack...", 1110),
    separator(),
    cmd("&Clear Song...\tCtrl+N", 1201),
    separator(),
    cmd("A&bout...", 1120),
    cmd("&Quit...\tCtrl+Q", 1),
};

// Nested in the Edit menu below; it has no name in the menus table and cannot be loaded alone.
constexpr MenuItem selectMenu[] = {
    cmd("&All", 3217),
    cmd("&Toggle", 3218),
    cmd("&Following", 3219),
    cmd("&Equal Pitch", 3220),
    cmd("&Lower/Same Pitch", 3221),
};

constexpr MenuItem editMenu[] = {
    cmd("&Event Editor\tE", 3213),
    cmd("&Grid Editor\tG", 3214),
    separator(),
    cmd("&Tempo Track Editor\tShift+T", 3203),
    cmd("&Signature Track Editor\tShift+W", 3204),
    separator(),
    popup("S&elect", selectMenu),
};

constexpr MenuItem twelveToneMenu[] = {
    cmd("&Mirror Pitches...\tShift+V", 2109),
    cmd("&Reverse Pitches\tShift+Z", 2110),
};

// Mnemonics differ within this menu: Copy Track has C, so Copy Pattern uses O, and the two segment
// entries use S and E. A new entry needs a letter that is still free.
constexpr MenuItem functionsMenu[] = {
    cmd("Copy Track &Segment...\tShift+X", 2111),
    cmd("Copy Pattern S&egment...\tShift+H", 2112),
    cmd("&Copy Track...\tShift+C", 2102),
    cmd("C&opy Pattern...\tShift+Y", 2103),
    separator(),
    cmd("&Push Track...\tShift+P", 2104),
    cmd("&Modify Track...\tM", 2101),
    separator(),
    cmd("&Delete Events...\tD", 2105),
    cmd("&Keep Events...\tK", 2106),
    cmd("&Transform Events...\tH", 2107),
    separator(),
    popup("T&welve Tone Technics", twelveToneMenu),
};

constexpr MenuItem remixMenu[] = {
    cmd("By &Channel \tShift+R", 3111),
    cmd("By &Note Number \tR", 3110),
};

constexpr MenuItem extraMenu[] = {
    cmd("&Check Track\tX", 3102),
    cmd("Check Note &Overlap\tO", 3103),
    cmd("Change Note &Length...\tShift+L", 3104),
    separator(),
    cmd("Freeze &Quantize\tF", 3105),
    cmd("Freeze &Track Parameters\tShift+F", 3106),
    separator(),
    cmd("&Mixdown 24 Tracks \tShift+M", 3109),
    popup("&Remix Track ", remixMenu),
    separator(),
    cmd("&Insert Measures...\tShift+I", 3107),
    cmd("&Delete Measures...\tShift+D", 3108),
};

// Internal is the one item in these tables that starts checked, so a freshly loaded menu shows
// internal synchronisation until code changes the mark.
constexpr MenuItem syncMenu[] = {
    cmd("&Internal", 3211, true),
    cmd("&External", 3212),
};

// The sizes stand here as text alone; changing one also means changing whatever acts on its
// command.
constexpr MenuItem windowSizeMenu[] = {
    cmd("&Default Window Size / Position", 3210),
    separator(),
    cmd("&1  640*480", 3228),
    cmd("&2  800*600", 3229),
    cmd("&3  1024*768", 3230),
    cmd("&4  1152*864", 3231),
    cmd("&5  1280*1024", 3232),
    cmd("&6  1600*1200", 3233),
};

// Check marks are set from the settings at window creation.
constexpr MenuItem preferencesMenu[] = {
    cmd("&MIDI Click", 3301),
    cmd("&Click Always", 3302),
    cmd("C&lock/SPP Out", 3303),
    cmd("&Reset On Stop", 3305),
    cmd("&Actual Position", 3306),
    cmd("&2 Bar count-in", 3307),
    cmd("C&hase Events", 3308),
    cmd("&Simple Bardisplay", 3309),
    cmd("Sh&ow Real Time Clock", 3310),
    cmd("Allow &Double Clicks", 3311),
    cmd("R&emember File Paths", 3312),
};

// Number ranges do not follow the menus: 3101 is here while 3102 and up are in the Extra menu.
constexpr MenuItem optionsMenu[] = {
    cmd("&Overall Settings...\tV", 3201),
    cmd("&MIDI / Memory Setup...\tShift+S", 3101),
    cmd("&Quantize Settings...\tShift+U", 3202),
    cmd("&Internal Recording...\tI", 3205),
    cmd("&Full Volume", 3206),
    separator(),
    popup("&Synchronisation", syncMenu),
    cmd("&Note Pad\tShift+N", 3207),
    separator(),
    popup("&Window Size", windowSizeMenu),
    popup("&Preferences", preferencesMenu),
};

constexpr MenuItem helpMenu[] = {
    cmd("&Index", 1112),
    cmd("&Tutorial", 1113),
    cmd("&Using Help", 1111),
};

// F and E are taken by File and Edit, so Functions answers to U and Extra to X.
constexpr MenuItem mainBar[] = {
    popup("&File", fileMenu),
    popup("&Edit", editMenu),
    popup("F&unctions", functionsMenu),
    popup("E&xtra", extraMenu),
    popup("&Options", optionsMenu),
    popup("&Help", helpMenu),
};

// Track quantize values: command 4000 + value.
constexpr MenuItem quantizeValues[] = {
    cmd("NO", 4000),  cmd(" 48", 4048), cmd(" 32", 4032), cmd(" 24", 4024), cmd(" 16", 4016),
    cmd(" 12", 4012), cmd("  8", 4008), cmd("  6", 4006), cmd("  4", 4004),
};
// The extra level gives this menu the shape of a bar with one entry; the quantize values are the
// items of that entry, not of the resource itself.
constexpr MenuItem quantizeHolder[] = {popup("Quantize", quantizeValues)};

// The 128 General MIDI programs in 16 families of 8 (commands 101..228); their texts are the
// program names of the name table, put in at window creation, so the items start blank.
constexpr auto gmFamilies = [] {
  // Filled at compile time. Family 2, item 3 gets 101 + 2 * 8 + 3 = 120, and the last, family 15,
  // item 7, gets 228, which is GM_PROGRAM_LAST.
  std::array<std::array<MenuItem, 8>, 16> families{};
  for (int f = 0; f < 16; ++f)
    for (int i = 0; i < 8; ++i)
      families[f][i] = cmd("", static_cast<std::uint16_t>(GM_PROGRAM_FIRST + f * 8 + i));
  return families;
}();

// The index picks the programs: Guitar uses family 3 and so commands 125 to 132. A caption must
// keep its index when lines are moved.
constexpr MenuItem gmPrograms[] = {
    popup("&Piano", gmFamilies[0]),          popup("C&hromatic Percussion", gmFamilies[1]),
    popup("&Organ", gmFamilies[2]),          popup("&Guitar", gmFamilies[3]),
    popup("&Bass", gmFamilies[4]),           popup("&Strings", gmFamilies[5]),
    popup("&Ensemble", gmFamilies[6]),       popup("B&rass", gmFamilies[7]),
    popup("R&eed", gmFamilies[8]),           popup("P&ipe", gmFamilies[9]),
    popup("Synth &Lead", gmFamilies[10]),    popup("Synth P&ad", gmFamilies[11]),
    popup("Synth E&ffects", gmFamilies[12]), popup("E&thnic", gmFamilies[13]),
    popup("Per&cussive", gmFamilies[14]),    popup("Sound E&ffects", gmFamilies[15]),
};
constexpr MenuItem gmHolder[] = {popup("General MIDI", gmPrograms)};

constexpr MenuResource menus[] = {
    {"MAIN_MENU", mainBar},
    {"QUANT_MENU", quantizeHolder},
    {"GM_MENU", gmHolder},
};

}  // namespace

// The match is exact, including case, and the pointer stays valid for the whole run because the
// table is static.
const MenuResource* findMenu(std::string_view name) {
  for (const MenuResource& m : menus)
    if (name == m.name) return &m;
  return nullptr;
}
