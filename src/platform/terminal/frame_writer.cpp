#include "platform/terminal/frame_writer.h"

#include <vector>

#include "platform/changed_runs.h"
#include "platform/terminal/cursor_moves.h"
#include "platform/vga.h"

namespace term {

Cell shown_cell(std::uint8_t ch, std::uint8_t attr, bool blink_on) {
    const std::uint8_t fg = std::uint8_t(vga::foreground(attr)), bg = std::uint8_t(vga::background(attr));
    if (vga::blinks(attr) && !blink_on) return {0x20, bg, bg};
    return {ch, fg, bg};
}

namespace {

constexpr std::size_t kSmallFrame = 1024;  // bytes

// A cell the terminal shows something unknown in: it equals no cell of an image.
constexpr Cell kUnknown{0x00, 0xFF, 0xFF};

// A cell shows no foreground: a blank.
bool blank(const Cell &c) { return c.ch == 0x20 || c.ch == 0x00 || c.ch == 0xFF; }

// Erasing needs a cell the terminal's erase makes: a space on the background in force.
bool erasable(const Cell &c) { return c.ch == 0x20 || c.ch == 0x00; }

// One frame being written: the image the terminal is to show, and how the image goes on it.
struct Frame {
    const std::uint8_t *img;
    bool blink_on;
    const Layout &l;

    // Cell i (0-1999) as the terminal is to show it, and its attribute byte.
    Cell wanted(int i) const { return shown_cell(img[2 * i], img[2 * i + 1], blink_on); }
    std::uint8_t attr(int i) const { return img[2 * i + 1]; }
    // Whether cell i lies on the terminal.
    bool inside(int i) const { return l.left + i % kScreenWidth < l.cols && l.top + i / kScreenWidth < l.rows; }
};

// Along one row, changed cells that one choice of colours serves: one background, and one
// foreground for all but blanks (fg -1 when every cell is a blank).
struct Segment {
    int first, end;  // cells 0-1999, first to end - 1, on one row
    int fg, bg;
    bool blinks = false;  // it holds a blinking cell
    int hint_fg = -1;     // for blanks alone: the foreground a blinking one shows when it is on
};

// Where a row's cells moved one column, as a moved window's do: moves a stretch of what the
// terminal shows one column left (a cell deleted at its left end, one inserted after its right
// end) or right (deleted at the right end, inserted before the left end), where that is
// cheaper than writing the cells it brings in place. The row's cells past the stretch end where
// they were, the last column's too; the inserted cell is unknown until written.
void shift_row(std::string &out, Shown &s, int row, const std::array<Cell, kScreenWidth> &want, const Layout &l) {
    Cell *on = &s.cells[std::size_t(row) * kScreenWidth];
    // What writing a cell costs, roughly: its character and a share of a move or colour change.
    const auto weight = [&l](const Cell &c) { return int((*l.glyphs)[c.ch].size()) + 1; };
    constexpr int kShiftCost = 14;  // the deletion, the insertion and the moves to them
    int best_gain = kShiftCost, best_first = 0, best_last = -1, best_dir = 0;
    for (const int dir : {-1, 1}) {
        // Cells first..last take the shown cell dir columns away (left: the one after them); the
        // most gainful stretch by the largest sum of gains.
        int sum = 0, first = dir < 0 ? 0 : 1;
        for (int i = dir < 0 ? 0 : 1; i < (dir < 0 ? kScreenWidth - 1 : kScreenWidth); ++i) {
            const Cell &from = on[i - dir], &w = want[std::size_t(i)];
            const int gain = (from == w ? weight(w) : 0) - (on[i] == w ? weight(w) : 0);
            if (sum <= 0) {
                sum = 0;
                first = i;
            }
            sum += gain;
            // The cell made unknown: after the stretch going left, before it going right.
            const int lost = dir < 0 ? i + 1 : first - 1;
            const Cell &w_lost = want[std::size_t(lost)];
            const int net = sum - (on[lost] == w_lost ? weight(w_lost) : 0);
            if (net > best_gain) {
                best_gain = net;
                best_first = first;
                best_last = i;
                best_dir = dir;
            }
        }
    }
    if (best_dir == 0) return;
    const int trow = l.top + row;
    // Left: delete at the stretch's first cell, insert after its last. Right: delete at its last
    // cell, whose content comes from its left, and insert at the first's left. Deleting first
    // keeps the cells past the stretch whole, and never reaches past the row's last column.
    const int del = best_dir < 0 ? best_first : best_last, ins = best_dir < 0 ? best_last + 1 : best_first - 1;
    append_move(out, s.at_col, s.at_row, l.left + del, trow);
    s.at_col = l.left + del;
    s.at_row = trow;
    out += "\x1b[P";
    append_move(out, s.at_col, s.at_row, l.left + ins, trow);
    s.at_col = l.left + ins;
    out += "\x1b[@";
    if (best_dir < 0)
        for (int i = best_first; i <= best_last; ++i) on[i] = on[i + 1];
    else
        for (int i = best_last; i > best_first - 1; --i) on[i] = on[i - 1];
    on[ins] = kUnknown;
}

// Rows whose cells moved a column: moved by the terminal, where it can and the whole row is on it.
void shift_rows(std::string &out, Shown &s, const Frame &f) {
    const Layout &l = f.l;
    if (!l.shift || l.left + kScreenWidth > l.cols) return;
    for (int row = 0; row < kScreenHeight && l.top + row < l.rows; ++row) {
        std::array<Cell, kScreenWidth> want;
        int differ = 0;
        for (int col = 0; col < kScreenWidth; ++col) {
            want[std::size_t(col)] = f.wanted(row * kScreenWidth + col);
            differ += want[std::size_t(col)] != s.cells[std::size_t(row * kScreenWidth + col)];
        }
        if (differ > 2) shift_row(out, s, row, want, l);
    }
}

// The cells that differ from what the terminal shows, row by row, cut where the colours
// change; `runs` counts the runs of changed cells they come from.
std::vector<Segment> changed_segments(const Shown &s, const Frame &f, int &runs) {
    const bool known = s.valid;
    const auto changed = [&](int i) { return !known || s.cells[std::size_t(i)] != f.wanted(i); };
    std::vector<Segment> segments;
    platform::for_each_changed_run(changed, 0, [&](int row, int first, int end) {
        ++runs;
        for (int i = row * kScreenWidth + first; i < row * kScreenWidth + end; ++i) {
            if (!f.inside(i)) continue;
            const Cell want = f.wanted(i);
            const int fg = blank(want) ? -1 : want.fg;
            Segment *last = segments.empty() ? nullptr : &segments.back();
            const bool blinks = vga::blinks(f.attr(i));
            const int hint = blinks && !f.blink_on ? vga::foreground(f.attr(i)) : -1;
            if (last && last->end == i && i % kScreenWidth != 0 && last->bg == want.bg &&
                (fg < 0 || last->fg < 0 || last->fg == fg)) {
                last->end = i + 1;
                if (last->fg < 0) last->fg = fg;
                last->blinks = last->blinks || blinks;
                if (last->hint_fg < 0) last->hint_fg = hint;
            } else {
                segments.push_back({i, i + 1, fg, want.bg, blinks, hint});
            }
        }
    });
    return segments;
}

// The screen all one blank colour is cleared in it, where the terminal clears in colour and the
// screen fills it: true when it was, every cell then written.
bool clear_in_one_colour(std::string &out, Shown &s, const Frame &f) {
    const Layout &l = f.l;
    const bool fills = l.left == 0 && l.top == 0 && l.cols == kScreenWidth && l.rows == kScreenHeight;
    if (!l.erase || !fills) return false;
    const int bg = f.wanted(0).bg;
    for (int i = 0; i < kScreenCells; ++i)
        if (!erasable(f.wanted(i)) || f.wanted(i).bg != bg) return false;
    if (s.bg != bg) append_sgr(out, l.colours, -1, bg, l.vision);
    s.bg = bg;
    out += "\x1b[2J";
    for (int i = 0; i < kScreenCells; ++i) s.cells[std::size_t(i)] = f.wanted(i);
    return true;
}

// The colours of segment g, set where they are not in force. Blanks need no foreground; where
// their colours are set anyway and a blinking one is among them, the one it shows when on
// comes with them, for the blink's next step.
void set_colours(std::string &o, Shown &st, const Segment &g, const Layout &l) {
    int fg = g.fg >= 0 && g.fg != st.fg ? g.fg : -1;
    const int bg = g.bg != st.bg ? g.bg : -1;
    if (g.fg < 0 && bg >= 0 && g.hint_fg >= 0 && g.hint_fg != st.fg) fg = g.hint_fg;
    if (fg >= 0 || bg >= 0) append_sgr(o, l.colours, fg, bg, l.vision);
    if (fg >= 0) st.fg = fg;
    if (bg >= 0) st.bg = bg;
}

// The first cell from which segment g may be written, the cells before its own re-sent in
// place of a cursor move to it: on the cursor's row, a few cells right of the cursor, each of
// them wanted in the colours in force (a blank on the background in force). g.first where
// there are none.
int bridge_from(const Shown &st, const Segment &g, const Frame &f) {
    constexpr int kLongestGap = 8;  // cells; beyond them a move is always shorter
    const Layout &l = f.l;
    const int row = l.top + g.first / kScreenWidth, col0 = l.left + g.first % kScreenWidth;
    if (row != st.at_row || st.at_col < l.left || col0 <= st.at_col || col0 - st.at_col > kLongestGap) return g.first;
    for (int i = g.first - (col0 - st.at_col); i < g.first; ++i) {
        const Cell want = f.wanted(i);
        if (want.bg != st.bg || (!blank(want) && want.fg != st.fg)) return g.first;
    }
    return g.first - (col0 - st.at_col);
}

// The blanks of segment g from cell i on, the cursor at terminal column col, erased where the
// terminal erases in the colours in force (back-colour erase) and that is shorter than writing
// them: how many were; 0 when none.
int erase_blanks(std::string &o, Shown &st, const Segment &g, int i, int col, const Frame &f) {
    const Layout &l = f.l;
    int blanks = 0;
    if (l.erase)
        while (i + blanks < g.end && erasable(f.wanted(i + blanks))) ++blanks;
    const bool ends_rows = l.left + kScreenWidth == l.cols;  // column 80 is the terminal's last
    const bool to_row_end = ends_rows && i % kScreenWidth + blanks == kScreenWidth;
    const std::string erase = to_row_end ? "\x1b[K" : csi(blanks, 'X');
    const bool more = i + blanks < g.end;  // cells of the segment after them
    const std::size_t erasing = erase.size() + (more ? csi(blanks, 'C').size() : 0);
    const std::size_t writing =  // the blanks written, or a blank and its repeat
        l.repeat != Repeat::None && blanks > 1 && col + blanks < l.cols - 2 ? 1 + csi(blanks - 1, 'b').size()
                                                                            : std::size_t(blanks);
    if (blanks == 0 || erasing >= writing) return 0;
    o += erase;
    for (int k = 0; k < blanks; ++k) st.cells[std::size_t(i + k)] = f.wanted(i + k);
    st.at_col = col;  // erasing leaves the cursor where it was
    return blanks;
}

// The character of cell i, the cursor at terminal column col, and the same one again after it
// by repeating it where the terminal repeats that character and that is shorter: how many
// cells were written. A repeat stops short of the terminal's last column: terminals disagree on
// where one that ends there leaves the cursor.
int write_character(std::string &o, Shown &st, const Segment &g, int i, int col, const Frame &f) {
    const Layout &l = f.l;
    const Cell want = f.wanted(i);
    const std::string &glyph = (*l.glyphs)[want.ch];
    int same = 1;
    while (i + same < g.end && f.wanted(i + same).ch == want.ch && col + same < l.cols - 2) ++same;
    o += glyph;
    int written = 1;
    const bool repeats = l.repeat == Repeat::Every || (l.repeat == Repeat::Ascii && glyph.size() == 1);
    if (repeats && same > 1 && csi(same - 1, 'b').size() < std::size_t(same - 1) * glyph.size()) {
        o += csi(same - 1, 'b');
        written = same;
    }
    for (int k = 0; k < written; ++k) st.cells[std::size_t(i + k)] = f.wanted(i + k);
    const int after = l.left + (i + written - 1) % kScreenWidth + 1;
    st.at_col = after < l.cols ? after : -1;  // no autowrap: the last column holds it
    return written;
}

// The cells of segment g from cell `from` (its first, or one before it on its row), the
// cursor moved to each where it is not there already.
void write_cells(std::string &o, Shown &st, const Segment &g, int from, const Frame &f) {
    const Layout &l = f.l;
    const int row = l.top + g.first / kScreenWidth;
    for (int i = from; i < g.end;) {
        const int col = l.left + i % kScreenWidth;
        if (row != st.at_row || col != st.at_col) append_move(o, st.at_col, st.at_row, col, row);
        st.at_row = row;
        if (const int erased = erase_blanks(o, st, g, i, col, f)) {
            i += erased;
            continue;
        }
        i += write_character(o, st, g, i, col, f);
    }
}

// Segment g: its colours, then its cells. Where the cells between the cursor and its first
// could be re-sent as they are wanted, the shorter of the two: the cursor moved over them, or
// them re-sent (a repeat of the character may take them in).
void write_segment(std::string &o, Shown &st, const Segment &g, const Frame &f) {
    set_colours(o, st, g, f.l);
    const int from = bridge_from(st, g, f);
    if (from == g.first) {
        write_cells(o, st, g, g.first, f);
        return;
    }
    std::string moved, bridged;
    Shown after_move = st, after_bridge = st;
    write_cells(moved, after_move, g, g.first, f);
    write_cells(bridged, after_bridge, g, from, f);
    const bool bridge = bridged.size() < moved.size();
    o += bridge ? bridged : moved;
    st = bridge ? after_bridge : after_move;
}

// The bytes of each colour change, by foreground and background (index 0: left as it is).
using SgrSizes = std::array<std::array<std::size_t, 17>, 17>;
SgrSizes sgr_sizes(const Layout &l) {
    SgrSizes sizes{};
    for (int fg = -1; fg < 16; ++fg)
        for (int bg = -1; bg < 16; ++bg) {
            std::string x;
            if (fg >= 0 || bg >= 0) append_sgr(x, l.colours, fg, bg, l.vision);
            sizes[std::size_t(fg + 1)][std::size_t(bg + 1)] = x.size();
        }
    return sizes;
}

// The bytes of cursor move and colour change that bring the terminal from st to segment g.
std::size_t reach(const Shown &st, const Segment &g, const Layout &l, const SgrSizes &sizes) {
    const int row = l.top + g.first / kScreenWidth, col0 = l.left + g.first % kScreenWidth;
    const bool there = row == st.at_row && col0 == st.at_col;
    const std::size_t move = there ? 0 : plan_move(st.at_col, st.at_row, col0, row).size;
    const int fg = g.fg >= 0 && g.fg != st.fg ? g.fg : -1, bg = g.bg != st.bg ? g.bg : -1;
    return move + sizes[std::size_t(fg + 1)][std::size_t(bg + 1)];
}

// The segments in one order (see write_segments): nearest first, or colours first.
void write_in_order(std::string &o, Shown &st, const std::vector<Segment> &segments, bool nearest, const Frame &f,
                    const SgrSizes &sizes) {
    std::vector<bool> written(segments.size(), false);
    std::size_t steady = 0;  // the segments left without a blinking cell
    for (const Segment &g : segments) steady += !g.blinks;
    for (std::size_t left = segments.size(); left > 0; --left) {
        std::size_t next = segments.size();
        std::size_t least = 0;
        for (std::size_t k = 0; k < segments.size(); ++k) {
            if (written[k] || (steady > 0 && segments[k].blinks)) continue;
            const Segment &g = segments[k];
            if (nearest) {
                const std::size_t cost = reach(st, g, f.l, sizes);
                if (next == segments.size() || cost < least) {
                    next = k;
                    least = cost;
                }
                if (cost == 0) break;
            } else {
                if (next == segments.size()) next = k;
                if (g.bg == st.bg && (g.fg < 0 || g.fg == st.fg)) {
                    next = k;
                    break;
                }
            }
        }
        written[next] = true;
        steady -= !segments[next].blinks;
        write_segment(o, st, segments[next], f);
    }
}

// The segments, in the shorter of two orders. Colours first: the segments in the colours in
// force, row by row, then those of the colours the first one left needs, and so on, each
// choice of colours made once and the cursor moving between its segments. Nearest first: each
// time the segment that the fewest bytes of cursor move and colour change reach, which a
// colour change next door can be. In both, segments with a blinking cell come last, so that
// the blink's next step finds the cursor after the cell and its colours in force: a backspace
// and the character.
void write_segments(std::string &out, Shown &s, const std::vector<Segment> &segments, const Frame &f) {
    if (segments.empty()) return;
    const SgrSizes sizes = sgr_sizes(f.l);
    // Nearest first weighs every segment left at each step: a frame of many, a screen written
    // whole, goes colours first alone.
    constexpr std::size_t kMostWeighed = 400;
    if (segments.size() > kMostWeighed) {
        write_in_order(out, s, segments, false, f, sizes);
        return;
    }
    std::string by_colour, by_place;
    Shown colour_state = s, place_state = s;
    write_in_order(by_colour, colour_state, segments, false, f, sizes);
    write_in_order(by_place, place_state, segments, true, f, sizes);
    const bool place = by_place.size() < by_colour.size();
    out += place ? by_place : by_colour;
    s = place ? place_state : colour_state;
}

// The cursor: placed and shaped when shown, hidden otherwise.
void place_cursor(std::string &out, Shown &s, const Cursor &c, const Layout &l) {
    if (c.shape == Shape::Hidden) {
        if (s.visible != 0) out += "\x1b[?25l";
        s.visible = 0;
    } else {
        const int col = l.left + c.col - 1, row = l.top + c.row - 1;
        if (col != s.at_col || row != s.at_row) append_move(out, s.at_col, s.at_row, col, row);
        s.at_col = col;
        s.at_row = row;
        if (s.shape != int(c.shape)) {
            if (l.colours == Colours::Console) out += c.shape == Shape::Low ? "\x1b[?2c" : "\x1b[?5c";
            else out += c.shape == Shape::Low ? "\x1b[3 q" : "\x1b[1 q";
            s.shape = int(c.shape);
        }
        if (s.visible != 1) out += "\x1b[?25h";
        s.visible = 1;
    }
}

}  // namespace

void write_frame(std::string &out, Shown &s, const std::uint8_t *img, bool blink_on, const Cursor &c, const Layout &l) {
    const Frame f{img, blink_on, l};
    // The frame opens a synchronized update; the end drops it where it is not needed.
    const std::size_t start = out.size();
    const bool known = s.valid;
    out += "\x1b[?2026h";
    const std::size_t body = out.size();
    // Nothing is known of the terminal: clear it, borders included, and write every cell.
    // Otherwise rows whose cells moved a column go first.
    if (!known) {
        out += "\x1b[0m\x1b[2J";
        s.fg = s.bg = -1;
        s.at_col = s.at_row = -1;
        s.cells.fill(kUnknown);
    } else {
        shift_rows(out, s, f);
    }
    // The changed cells; where the screen is all one blank colour, the clear does for them.
    int runs = 0;
    std::vector<Segment> segments = changed_segments(s, f, runs);
    if (!segments.empty() && clear_in_one_colour(out, s, f)) segments.clear();
    write_segments(out, s, segments, f);
    // Cells outside a terminal too small for the screen count as written.
    if (l.left + kScreenWidth > l.cols || l.top + kScreenHeight > l.rows)
        for (int i = 0; i < kScreenCells; ++i)
            if (!f.inside(i)) s.cells[std::size_t(i)] = f.wanted(i);
    s.valid = true;
    place_cursor(out, s, c, l);
    // Only a frame that could be seen half drawn goes inside one synchronized update: one of
    // one run cannot, nor one so short that it reaches the terminal in a single read.
    if (out.size() == body) out.resize(start);
    else if (known && (runs < 2 || out.size() - body <= kSmallFrame)) out.erase(start, body - start);
    else out += "\x1b[?2026l";
}

}  // namespace term
