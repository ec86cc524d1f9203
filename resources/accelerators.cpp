/*
 * Turns a key press with its modifier state into a command number by searching a constant table. A
 * caller fetches the table by name with findAccelerators and passes it to translateAccelerator for
 * each key. Nothing here keeps state, and an unknown name gives an empty table in which no key
 * matches.
 */
#include "resources/accelerators.h"

#include "resources/virtual_keys.h"

namespace {

// Virtual key codes of letters equal their upper-case ASCII codes, so the table must use capitals:
// 'D' is 0x44, while 'd' would be a different key.
constexpr std::uint16_t key(char c) { return static_cast<std::uint16_t>(c); }

constexpr Accelerator plain(std::uint16_t k, std::uint16_t command) { return {k, false, false, false, command}; }
constexpr Accelerator shift(std::uint16_t k, std::uint16_t command) { return {k, true, false, false, command}; }
constexpr Accelerator ctrl(std::uint16_t k, std::uint16_t command) { return {k, false, true, false, command}; }
constexpr Accelerator ctrlShift(std::uint16_t k, std::uint16_t command) { return {k, true, true, false, command}; }
constexpr Accelerator alt(std::uint16_t k, std::uint16_t command) { return {k, false, false, true, command}; }

// No key and modifier combination occurs twice, so the order of rows has no effect. A new row must
// keep this, since the search stops at the first match.
constexpr Accelerator velmora[] = {
    plain(key('D'), 2105),     alt(KEY_BACK, 2108),       plain(key('K'), 2106),
    plain(key('H'), 2107),     plain(key('V'), 3201),     plain(key('X'), 3102),
    plain(key('O'), 3103),     shift(key('P'), 2104),     shift(key('U'), 3202),
    shift(key('T'), 3203),     shift(key('W'), 3204),     shift(key('V'), 2109),
    shift(key('Z'), 2110),     plain(key('E'), 3213),     plain(key('G'), 3214),
    shift(key('N'), 3207),     plain(key('R'), 3110),     shift(key('R'), 3111),
    plain(key('I'), 3205),     shift(key('L'), 3104),     shift(key('C'), 2102),
    shift(key('Y'), 2103),     plain(key('M'), 2101),     shift(key('I'), 3107),
    shift(key('X'), 2111),     shift(key('H'), 2112),     shift(key('D'), 3108),
    plain(key('F'), 3105),     shift(key('F'), 3106),     shift(key('M'), 3109),
    shift(key('S'), 3101),     ctrl(key('Q'), 1),         ctrl(key('O'), 1101),
    ctrlShift(key('O'), 1105), ctrl(key('S'), 1102),      ctrlShift(key('S'), 1106),
    ctrl(key('N'), 1201),
};

}  // namespace

std::span<const Accelerator> findAccelerators(std::string_view name) {
  if (name == "VELMORA") return velmora;
  return {};
}

std::uint16_t translateAccelerator(std::span<const Accelerator> table, std::uint16_t k, bool withShift,
                                   bool withCtrl, bool withAlt) {
  // All three modifiers must agree: O with Ctrl gives 1101, with Ctrl and Shift 1105, and alone
  // 3103.
  for (const Accelerator& a : table)
    if (a.key == k && a.shift == withShift && a.ctrl == withCtrl && a.alt == withAlt) return a.command;
  // No row uses command 0, so 0 clearly means that nothing matched.
  return 0;
}
