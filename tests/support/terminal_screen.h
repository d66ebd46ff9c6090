// Test support for the tests that run vegu-colour on a terminal (alone, inside a multiplexer):
// the virtual runner's screen image for the same keys, and whether a terminal emulator shows it.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/terminal_vterm.h"
#include "platform/vga.h"

namespace vt {

// The runner's key names, blank-separated, as --type takes them.
std::string join(const std::vector<std::string> &keys);

// The screen image (4000 bytes) the virtual runner ends with for these keys, command-line words
// and files in its directory at start; empty if it gave none.
std::string raw_screen(const std::vector<std::string> &keys, const std::vector<std::string> &words = {},
                       const std::vector<std::pair<std::string, std::string>> &files = {});

// The free-memory readout of the top frame (row 1, columns 2-34, 0-based here): a figure of the
// machine the program runs on, which the runner gives as a fixed one, so its characters are not
// compared.
constexpr bool in_free_memory_readout(int col, int row) { return row == 0 && col >= 1 && col < 34; }

// The emulator's screen is the image: every character, and the colours exactly as `colours`
// gives each VGA colour (the VGA colours themselves, or those a vision sees). A blinking cell may
// be in either phase; the free-memory readout is checked for its background only. A terminal
// bigger than the screen shows it centred; one of fewer rows (`rows` of the emulator's, or all
// of them when 0) shows the image's rows from row `from` (1-based) on.
::testing::AssertionResult screen_is(const Emulator &e, const std::string &raw,
                                     const std::array<std::uint32_t, 16> &colours = vga::rgb, int from = 1, int rows = 0);

// The same with colours told apart rather than exact, for a terminal that shows other colours in
// place of the VGA ones: each VGA colour shown always as the same colour, different VGA colours
// as different ones (foregrounds and backgrounds apart).
::testing::AssertionResult screen_is_told_apart(const Emulator &e, const std::string &raw, int from = 1, int rows = 0);

}  // namespace vt
