// BIOS key codes: scan code in the high byte, character code in the low byte.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace keys {

inline constexpr int Up = 0x4800, Down = 0x5000, Left = 0x4B00, Right = 0x4D00;
inline constexpr int Home = 0x4700, End = 0x4F00, PgUp = 0x4900, PgDn = 0x5100;
inline constexpr int Ins = 0x5200, Del = 0x5300, Enter = 0x1C0D, Esc = 0x011B;
inline constexpr int Backspace = 0x0E08, Tab = 0x0F09, F1 = 0x3B00;
inline constexpr int AltX = 0x2D00, AltC = 0x2E00, Space = 0x3920;

// The key code of a named key ("Up", "Alt-X", "Space", ...), if the name is one.
std::optional<int> by_name(std::string_view name);

// The key code that types character c: the scan code of its key on a US keyboard for ASCII
// (0x20-0x7E), of the key that carries it in the standard Russian layout for a Cyrillic
// letter, with the character's code page 866 byte. Nothing for other characters.
std::optional<int> for_char(char32_t c);

// A key code written in hexadecimal, as control files and the runner's 0xNNNN write it: one
// to four digits of either case at the start of t; `used` says how many. Nothing when t
// starts with no digit or with more than four.
std::optional<int> hex_code(std::string_view t, std::size_t &used);

}  // namespace keys
