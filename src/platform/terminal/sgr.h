// Colours as the terminal is sent them: SGR sequences in one of four colour modes.
#pragma once

#include <string>

#include "platform/colour_vision.h"

namespace term {

// How colours reach the terminal: the VGA colours themselves (38;2 / 48;2), the nearest of
// the 256 xterm colours, the sixteen ANSI colours (bright foregrounds as 90-97), or the
// Linux console's sixteen (bright foregrounds through bold).
enum class Colours { True, X256, Ansi16, Console };

// The ANSI colour index of a VGA colour number: VGA has blue in bit 0, ANSI red.
constexpr int ansi_of(int vga) { return (vga & 0b1010) | (vga & 1) << 2 | (vga & 4) >> 2; }

// The xterm-256 colour (16-255) nearest to the VGA colour number.
int xterm256_of(int vga);

// Appends the SGR sequence that changes the colours in force to foreground fg (0-15) and
// background bg (0-7), as vision `seen` sees them; -1 leaves one as it is.
void append_sgr(std::string &out, Colours mode, int fg, int bg, vision::Kind seen = vision::Kind::Normal);

// The same, as a text of its own, for normal colour vision.
std::string colour_sgr(Colours mode, int fg, int bg);

// The SGR sequences that show foreground fg (0-15) on background bg (0-15), starting from the
// terminal's defaults: a background of 8-15 shows as its low three bits, blinking.
std::string pair_sgr(Colours mode, int fg, int bg);

}  // namespace term
