// The screen image as terminal output: what the terminal shows is kept, and each frame writes
// only the cells that differ from it, with as few cursor moves and colour changes as it can.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/backend.h"
#include "platform/colour_vision.h"
#include "platform/terminal/colour_policy.h"
#include "platform/terminal/glyphs.h"
#include "platform/terminal/sgr.h"

namespace term {

using platform::kScreenCells, platform::kScreenHeight, platform::kScreenWidth;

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
    int left = 0, top = 0;         // terminal cells before column 1 and above row 1
    int cols = kScreenWidth;       // the terminal's size: its columns
    int rows = kScreenHeight;      // and rows
    bool erase = false;            // ECH and EL erase in the colours in force (back-colour erase; not in GNU screen)
    Repeat repeat = Repeat::None;  // the characters REP may repeat (colour_policy.h)
    bool shift = false;            // ICH and DCH insert and delete a cell, moving the rest of the row
    vision::Kind vision = vision::Kind::Normal;  // every colour sent as this vision sees it
};

// What the terminal shows now; `valid` false means nothing is known (start, resize, resume):
// the next frame clears the terminal and writes every cell.
struct Shown {
    bool valid = false;
    std::array<Cell, kScreenCells> cells{};
    int fg = -1, bg = -1;          // the colours in force, -1 unknown
    int at_col = -1, at_row = -1;  // the terminal's cursor, 0-based terminal cells, -1 unknown
    int visible = -1;              // the cursor shown (1), hidden (0), unknown (-1)
    int shape = -1;                // the Shape last set, -1 unknown
};

// The cell that attribute byte attr and character ch show: a cell with bit 7 (blink) shows its
// background alone while blink_on is false.
Cell shown_cell(std::uint8_t ch, std::uint8_t attr, bool blink_on);

// Appends to out the bytes that bring the terminal from `shown` to the image img (kScreenBytes bytes)
// with cursor c, and updates `shown`: inside one synchronized update when it could be seen half
// drawn (more than one run of cells changes, and it is not short). Appends nothing when the
// terminal shows all of it already.
void write_frame(std::string &out, Shown &shown, const std::uint8_t *img, bool blink_on, const Cursor &c, const Layout &l);

}  // namespace term
