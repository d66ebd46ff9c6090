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

Move plan_move(int from_col, int from_row, int col, int row) {
    Move best;
    best.size = row == 0 && col == 0 ? 3 : 3 + digits(row + 1) + (col > 0 ? 1 + digits(col + 1) : 0);
    // Along the row, from where the cursor stands in it (its column -1: unknown).
    Move::Along along = Move::Stay;
    std::size_t along_size = 0;
    if (from_col != col) {
        along = Move::Column;
        along_size = csi_size(col + 1);
        const auto consider = [&](Move::Along a, std::size_t n) {
            if (n < along_size) {
                along = a;
                along_size = n;
            }
        };
        if (col == 0) consider(Move::Return, 1);
        if (from_col >= 0 && col > from_col) consider(Move::Forward, csi_size(col - from_col));
        if (from_col >= 0 && col < from_col) consider(Move::Backward, csi_size(from_col - col));
        // A backspace a column, from a column the cursor is known to stand in: not from the
        // last, where terminals disagree on what one does after a character written there.
        if (from_col >= 0 && col < from_col && from_col - col <= 2) consider(Move::Back, std::size_t(from_col - col));
    }
    Move relative;
    relative.along = along;
    if (from_row == row) {
        relative.across = Move::Same;
        relative.size = along_size;
    } else if (from_row >= 0) {
        relative.across = row > from_row ? Move::Down : Move::Up;
        relative.size = csi_size(row > from_row ? row - from_row : from_row - row);
        if (csi_size(row + 1) < relative.size) {
            relative.across = Move::Row;
            relative.size = csi_size(row + 1);
        }
        relative.size += along_size;
    }
    if (relative.across != Move::Absolute && relative.size > 0 && relative.size < best.size) best = relative;
    return best;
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
