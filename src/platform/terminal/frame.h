// The screen image as terminal output: what the terminal shows is kept, and each frame writes
// only the cells that differ from it, with as few cursor moves and colour changes as it can.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/backend.h"
#include "platform/colour_vision.h"
#include "platform/terminal/terminfo_db.h"

namespace term {

// How colours reach the terminal: the VGA colours themselves (38;2 / 48;2), the nearest of
// the 256 xterm colours, the sixteen ANSI colours (bright foregrounds as 90-97), or the
// Linux console's sixteen (bright foregrounds through bold).
enum class Colours { True, X256, Ansi16, Console };

// What the program knows of the colours a terminal can show.
struct ColourSigns {
    const char *term = nullptr;       // TERM; null when not set
    const char *colorterm = nullptr;  // COLORTERM; null when not set
    bool in_screen = false;           // the program runs inside GNU screen (in_gnu_screen, or it says so)
    terminfo::Entry info;             // TERM's terminfo entry
    bool answered_direct = false;     // the terminal said, asked, that it keeps 24-bit colour
    bool in_tmux = false;             // the program runs inside tmux (TMUX, or it says so)
};

// Whether the program runs inside GNU screen, from STY, TERM and TMUX (each may be null): STY
// is set, or TERM is screen's own (screen, screen-256color, ...) outside tmux, as after ssh
// from inside screen, which passes no STY on.
bool in_gnu_screen(const char *sty, const char *term, const char *tmux);

// The colour mode for a terminal with these signs. Inside GNU screen, 24-bit colour only where
// TERM's terminfo entry says so: screen 4 turns its whole screen monochrome at a 24-bit colour,
// and it passes on the outer terminal's COLORTERM, and the outer terminal's answers to what it
// does not answer itself. Inside tmux, always: tmux takes 24-bit colour from any program and
// shows the nearest colour its own terminal has. Elsewhere 24-bit colour where the terminal
// says so (its answers to the probe, terminfo's RGB, Tc or setrgbf, or COLORTERM), or where its
// TERM names one that keeps 24-bit colour and cannot say so (st, alacritty). Otherwise as many
// colours as terminfo's "colors" says, and for a type terminfo does not know, 256 colours for
// an xterm or a name with 256 in it.
Colours colours_for(const ColourSigns &s);

// Whether to ask the terminal if it shows 24-bit colour: the signs do not say already, it is
// not the Linux console, and not GNU screen, for which the probe's colour is one too many.
bool worth_probing(const ColourSigns &s);

// The ANSI colour index of a VGA colour number: VGA has blue in bit 0, ANSI red.
constexpr int ansi_of(int vga) { return (vga & 0b1010) | (vga & 1) << 2 | (vga & 4) >> 2; }

// The xterm-256 colour (16-255) nearest to the VGA colour number.
int xterm256_of(int vga);

// What the terminal shows of each code page 866 byte: UTF-8 for a UTF-8 codeset, else the
// character in that codeset (through iconv), or a plain ASCII stand-in where it has none.
// No entry holds a control character; 0x00 shows as a blank.
using Glyphs = std::array<std::string, 256>;
Glyphs glyphs_for(const char *codeset);

// One cell as the terminal shows it: the character, foreground 0-15, background 0-7.
struct Cell {
    std::uint8_t ch = 0, fg = 0, bg = 0;
    bool operator==(const Cell &) const = default;
};

// The hardware cursor as the program set it.
using Shape = platform::CursorShape;
struct Cursor {
    Shape shape = Shape::Hidden;
    int col = 1, row = 1;  // 1-80, 1-25
};

// Where and how the 80 x 25 image goes on the terminal.
struct Layout {
    Colours colours = Colours::True;
    const Glyphs *glyphs = nullptr;
    int left = 0, top = 0;       // terminal cells before column 1 and above row 1
    int cols = 80, rows = 25;    // the terminal's size
    bool erase = false;          // ECH and EL erase in the colours in force (back-colour erase; not in GNU screen)
    bool repeat = false;         // REP repeats the character before it (not in GNU screen)
    bool shift = false;          // ICH and DCH insert and delete a cell, moving the rest of the row
    vision::Kind vision = vision::Kind::Normal;  // every colour sent as this vision sees it
};

// What the terminal shows now; `valid` false means nothing is known (start, resize, resume):
// the next frame clears the terminal and writes every cell.
struct Shown {
    bool valid = false;
    std::array<Cell, 2000> cells{};
    int fg = -1, bg = -1;          // the colours in force, -1 unknown
    int at_col = -1, at_row = -1;  // the terminal's cursor, 0-based terminal cells, -1 unknown
    int visible = -1;              // the cursor shown (1), hidden (0), unknown (-1)
    int shape = -1;                // the Shape last set, -1 unknown
};

// The cell that attribute byte attr and character ch show: a cell with bit 7 (blink) shows its
// background alone while blink_on is false.
Cell shown_cell(std::uint8_t ch, std::uint8_t attr, bool blink_on);

// Appends to out the bytes that bring the terminal from `shown` to the image img (4000 bytes)
// with cursor c, and updates `shown`: inside one synchronized update when it could be seen half
// drawn (more than one run of cells changes, and it is not short). Appends nothing when the
// terminal shows all of it already.
void write_frame(std::string &out, Shown &shown, const std::uint8_t *img, bool blink_on,
                 const Cursor &c, const Layout &l);

// The SGR sequence that changes the colours in force to foreground fg (0-15) and background bg
// (0-7); -1 leaves one as it is.
std::string colour_sgr(Colours mode, int fg, int bg);

// The SGR sequences that show foreground fg (0-15) on background bg (0-15), starting from the
// terminal's defaults: a background of 8-15 shows as its low three bits, blinking.
std::string pair_sgr(Colours mode, int fg, int bg);

}  // namespace term
