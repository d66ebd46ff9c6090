// Cursor moves on the terminal: the shortest sequence that is sure from what is known of where
// the cursor stands.
#pragma once

#include <cstddef>
#include <string>

namespace term {

// ESC [ n final, with n left out where it is the default of 1.
std::string csi(int n, char final);

// How the cursor goes to a 0-based terminal cell (col, row): the shortest of the moves that
// are sure from what is known of where it stands. A move to another row and column is one
// absolute move (CUP), or a move up or down (CUU, CUD, VPA) followed by one along
// the row (CR, BS, CUF, CUB, CHA). `size` is its bytes; planned apart from written, so that the
// order of the segments can weigh moves without writing them.
struct Move {
    enum Along { Stay, Return, Back, Forward, Backward, Column };
    enum Across { Same, Up, Down, Row, Absolute };
    Across across = Absolute;
    Along along = Stay;
    std::size_t size = 0;
};
// The move from (from_col, from_row), 0-based terminal cells, -1 where unknown.
Move plan_move(int from_col, int from_row, int col, int row);

// Moves the terminal's cursor from (from_col, from_row), -1 where unknown, to the 0-based
// terminal cell (col, row), as plan_move plans it.
void append_move(std::string &out, int from_col, int from_row, int col, int row);

}  // namespace term
