#include "platform/terminal/cursor_moves.h"

namespace term {

namespace {

// The number of decimal digits of n (1 or more).
std::size_t digits(int n) {
    std::size_t d = 1;
    for (; n >= 10; n /= 10) ++d;
    return d;
}

// The bytes of csi(n, final).
std::size_t csi_size(int n) { return n == 1 ? 3 : 3 + digits(n); }

}  // namespace

std::string csi(int n, char final) { return n == 1 ? std::string("\x1b[") + final : "\x1b[" + std::to_string(n) + final; }

namespace {

// CUP to (col, row): ESC [ H home, ESC [ row H in the first column, ESC [ row ; col H else.
std::size_t absolute_size(int col, int row) {
    return row == 0 && col == 0 ? 3 : 3 + digits(row + 1) + (col > 0 ? 1 + digits(col + 1) : 0);
}

// The shortest way along a row from column from_col (-1: unknown) to col.
struct Along {
    Move::Along along = Move::Stay;
    std::size_t size = 0;
};
Along along_row(int from_col, int col) {
    if (from_col == col) return {};
    Along best{Move::Column, csi_size(col + 1)};
    const auto consider = [&best](Move::Along a, std::size_t n) {
        if (n < best.size) best = {a, n};
    };
    if (col == 0) consider(Move::Return, 1);
    if (from_col >= 0 && col > from_col) consider(Move::Forward, csi_size(col - from_col));
    if (from_col >= 0 && col < from_col) consider(Move::Backward, csi_size(from_col - col));
    // A backspace a column, from a column the cursor is known to stand in: not from the last,
    // where terminals disagree on what one does after a character written there.
    if (from_col >= 0 && col < from_col && from_col - col <= 2) consider(Move::Back, std::size_t(from_col - col));
    return best;
}

// The shortest way from row from_row (known) to row: none, up or down by a count, or to the
// row by its number.
struct Across {
    Move::Across across = Move::Same;
    std::size_t size = 0;
};
Across across_rows(int from_row, int row) {
    if (from_row == row) return {};
    Across best{row > from_row ? Move::Down : Move::Up, csi_size(row > from_row ? row - from_row : from_row - row)};
    if (csi_size(row + 1) < best.size) best = {Move::Row, csi_size(row + 1)};
    return best;
}

}  // namespace

Move plan_move(int from_col, int from_row, int col, int row) {
    Move absolute;
    absolute.size = absolute_size(col, row);
    // From a row the cursor is known to stand in, a move across and one along may be shorter.
    if (from_row < 0) return absolute;
    const Along along = along_row(from_col, col);
    const Across across = across_rows(from_row, row);
    const std::size_t size = across.size + along.size;
    if (size == 0 || size >= absolute.size) return absolute;
    return Move{across.across, along.along, size};
}

void append_move(std::string &out, int from_col, int from_row, int col, int row) {
    const Move m = plan_move(from_col, from_row, col, row);
    switch (m.across) {
    case Move::Absolute:
        out += "\x1b[";
        if (row > 0 || col > 0) out += std::to_string(row + 1);
        if (col > 0) out += ';' + std::to_string(col + 1);
        out += 'H';
        return;
    case Move::Same: break;
    case Move::Up: out += csi(from_row - row, 'A'); break;
    case Move::Down: out += csi(row - from_row, 'B'); break;
    case Move::Row: out += csi(row + 1, 'd'); break;
    }
    switch (m.along) {
    case Move::Stay: break;
    case Move::Return: out += '\r'; break;
    case Move::Back: out.append(std::size_t(from_col - col), '\b'); break;
    case Move::Forward: out += csi(col - from_col, 'C'); break;
    case Move::Backward: out += csi(from_col - col, 'D'); break;
    case Move::Column: out += csi(col + 1, 'G'); break;
    }
}

}  // namespace term
