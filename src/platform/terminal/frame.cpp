#include "platform/terminal/frame.h"

#include <cstring>
#include <iconv.h>
#include <vector>

#include "platform/changed_runs.h"
#include "platform/cp866.h"
#include "platform/vga.h"

namespace term {

namespace {

constexpr std::size_t kSmallFrame = 1024;  // bytes

std::uint32_t xterm_rgb(int i) {
    if (i >= 232) {
        const std::uint32_t g = 8 + 10 * (i - 232);
        return g << 16 | g << 8 | g;
    }
    constexpr std::uint32_t level[6] = {0, 95, 135, 175, 215, 255};
    const int c = i - 16;
    return level[c / 36] << 16 | level[c / 6 % 6] << 8 | level[c % 6];
}

long distance(std::uint32_t a, std::uint32_t b) {
    long d = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const long x = long(a >> shift & 0xFF) - long(b >> shift & 0xFF);
        d += x * x;
    }
    return d;
}

// The xterm colour of 16-255 nearest to rgb; 0-15 are left out, as terminals' themes change them.
int nearest_xterm(std::uint32_t rgb) {
    int best = 16;
    for (int i = 17; i < 256; ++i)
        if (distance(xterm_rgb(i), rgb) < distance(xterm_rgb(best), rgb)) best = i;
    return best;
}

void append_number(std::string &out, unsigned n) { out += std::to_string(n); }

void append_rgb(std::string &out, std::uint32_t rgb) {
    append_number(out, rgb >> 16 & 0xFF);
    out += ';';
    append_number(out, rgb >> 8 & 0xFF);
    out += ';';
    append_number(out, rgb & 0xFF);
}

// The colours a vision sees in place of the sixteen, and the nearest of them that each colour
// mode can send: an xterm colour of 16-255, a foreground of 0-15, a background of 0-7.
struct SeenColours {
    std::array<std::uint32_t, 16> rgb;
    std::array<int, 16> x256, fg16, bg8;
};

int nearest_vga(std::uint32_t rgb, int count) {
    int best = 0;
    for (int v = 1; v < count; ++v)
        if (distance(vga::rgb[std::size_t(v)], rgb) < distance(vga::rgb[std::size_t(best)], rgb)) best = v;
    return best;
}

const SeenColours &seen_colours(vision::Kind k) {
    static const auto tables = [] {
        std::array<SeenColours, vision::kSimulated.size() + 1> t{};
        for (std::size_t n = 0; n < t.size(); ++n) {
            t[n].rgb = vision::vga_seen(vision::Kind(n));
            for (std::size_t v = 0; v < 16; ++v) {
                t[n].x256[v] = nearest_xterm(t[n].rgb[v]);
                t[n].fg16[v] = nearest_vga(t[n].rgb[v], 16);
                t[n].bg8[v] = nearest_vga(t[n].rgb[v], 8);
            }
        }
        return t;
    }();
    return tables[std::size_t(k)];
}

// The SGR parameters of one VGA colour (0-15) as this mode sends it, a foreground or a
// background (0-7), as vision `seen` sees it: the one place where a VGA colour becomes the
// colour the terminal is sent. A simulated vision's colours go exactly in 24-bit colour, else
// as the nearest the terminal has.
void append_colour(std::string &out, Colours mode, int vga, bool background, vision::Kind seen) {
    if (seen != vision::Kind::Normal) {
        const SeenColours &s = seen_colours(seen);
        const std::size_t v = std::size_t(vga);
        switch (mode) {
        case Colours::True:
            out += background ? "48;2;" : "38;2;";
            append_rgb(out, s.rgb[v]);
            return;
        case Colours::X256:
            out += background ? "48;5;" : "38;5;";
            append_number(out, unsigned(s.x256[v]));
            return;
        case Colours::Ansi16:
        case Colours::Console:
            vga = background ? s.bg8[v] : s.fg16[v];
            break;
        }
    }
    switch (mode) {
    case Colours::True:
        out += background ? "48;2;" : "38;2;";
        append_rgb(out, vga::rgb[vga]);
        return;
    case Colours::X256:
        out += background ? "48;5;" : "38;5;";
        append_number(out, xterm256_of(vga));
        return;
    case Colours::Ansi16:
    case Colours::Console: {
        const int a = ansi_of(vga);
        if (background) append_number(out, 40 + a);
        else if (mode == Colours::Ansi16) append_number(out, a < 8 ? 30 + a : 90 + a - 8);
        else {
            out += a < 8 ? "22;" : "1;";  // the console shows bright foregrounds through bold
            append_number(out, 30 + (a & 7));
        }
        return;
    }
    }
}

// The SGR sequence that selects foreground fg (0-15) and/or background bg (0-7); -1: leave it.
void append_sgr(std::string &out, Colours mode, int fg, int bg, vision::Kind seen = vision::Kind::Normal) {
    out += "\x1b[";
    if (fg >= 0) append_colour(out, mode, fg, false, seen);
    if (fg >= 0 && bg >= 0) out += ';';
    if (bg >= 0) append_colour(out, mode, bg, true, seen);
    out += 'm';
}

// ESC [ n final, with n left out where it is the default of 1.
std::string csi(int n, char final) {
    return n == 1 ? std::string("\x1b[") + final : "\x1b[" + std::to_string(n) + final;
}

// The number of decimal digits of n (1 or more).
std::size_t digits(int n) {
    std::size_t d = 1;
    for (; n >= 10; n /= 10) ++d;
    return d;
}

// The bytes of csi(n, final).
std::size_t csi_size(int n) { return n == 1 ? 3 : 3 + digits(n); }

// How the cursor goes from where s has it to the 0-based terminal cell (col, row): the shortest
// of the moves that are sure from what is known of where it stands. A move to another row and
// column is one absolute move (CUP), or a move up or down (CUU, CUD, VPA) followed by one along
// the row (CR, BS, CUF, CUB, CHA). `size` is its bytes; planned apart from written, so that the
// order of the segments can weigh moves without writing them.
struct Move {
    enum Along { Stay, Return, Back, Forward, Backward, Column };
    enum Across { Same, Up, Down, Row, Absolute };
    Across across = Absolute;
    Along along = Stay;
    std::size_t size = 0;
};
Move plan_move(const Shown &s, int col, int row) {
    Move best;
    best.size = row == 0 && col == 0 ? 3 : 3 + digits(row + 1) + (col > 0 ? 1 + digits(col + 1) : 0);
    // Along the row, from where the cursor stands in it (its column -1: unknown).
    const int from = s.at_col;
    Move::Along along = Move::Stay;
    std::size_t along_size = 0;
    if (from != col) {
        along = Move::Column;
        along_size = csi_size(col + 1);
        const auto consider = [&](Move::Along a, std::size_t n) {
            if (n < along_size) {
                along = a;
                along_size = n;
            }
        };
        if (col == 0) consider(Move::Return, 1);
        if (from >= 0 && col > from) consider(Move::Forward, csi_size(col - from));
        if (from >= 0 && col < from) consider(Move::Backward, csi_size(from - col));
        // A backspace a column, from a column the cursor is known to stand in: not from the
        // last, where terminals disagree on what one does after a character written there.
        if (from >= 0 && col < from && from - col <= 2) consider(Move::Back, std::size_t(from - col));
    }
    Move relative;
    relative.along = along;
    if (s.at_row == row) {
        relative.across = Move::Same;
        relative.size = along_size;
    } else if (s.at_row >= 0) {
        relative.across = row > s.at_row ? Move::Down : Move::Up;
        relative.size = csi_size(row > s.at_row ? row - s.at_row : s.at_row - row);
        if (csi_size(row + 1) < relative.size) {
            relative.across = Move::Row;
            relative.size = csi_size(row + 1);
        }
        relative.size += along_size;
    }
    if (relative.across != Move::Absolute && relative.size > 0 && relative.size < best.size) best = relative;
    return best;
}

// Moves the terminal's cursor from where s has it to the 0-based terminal cell (col, row), as
// plan_move plans it.
void append_move(std::string &out, const Shown &s, int col, int row) {
    const Move m = plan_move(s, col, row);
    switch (m.across) {
    case Move::Absolute:
        out += "\x1b[";
        if (row > 0 || col > 0) out += std::to_string(row + 1);
        if (col > 0) out += ';' + std::to_string(col + 1);
        out += 'H';
        return;
    case Move::Same: break;
    case Move::Up: out += csi(s.at_row - row, 'A'); break;
    case Move::Down: out += csi(row - s.at_row, 'B'); break;
    case Move::Row: out += csi(row + 1, 'd'); break;
    }
    switch (m.along) {
    case Move::Stay: break;
    case Move::Return: out += '\r'; break;
    case Move::Back: out.append(std::size_t(s.at_col - col), '\b'); break;
    case Move::Forward: out += csi(col - s.at_col, 'C'); break;
    case Move::Backward: out += csi(s.at_col - col, 'D'); break;
    case Move::Column: out += csi(col + 1, 'G'); break;
    }
}

// A cell shows no foreground: a blank.
bool blank(const Cell &c) { return c.ch == 0x20 || c.ch == 0x00 || c.ch == 0xFF; }

// Erasing needs a cell the terminal's erase makes: a space on the background in force.
bool erasable(const Cell &c) { return c.ch == 0x20 || c.ch == 0x00; }

// A plain ASCII character that stands in for c where the codeset has none: the arrows point
// the same way, and the three shades stay three, lighter to darker, so that a half-filled
// progress bar still shows where it stands.
char stand_in(char32_t c) {
    if (c < 0x7F && c >= 0x20) return char(c);
    if (c == U'\u2500' || c == U'\u2550') return '-';
    if (c == U'\u2502' || c == U'\u2551') return '|';
    if (c >= U'\u2500' && c <= U'\u257F') return '+';
    if (c == U'\u25C4' || c == U'\u2190') return '<';  // ◄ ←
    if (c == U'\u25BA' || c == U'\u2192') return '>';  // ► →
    if (c == U'\u25B2' || c == U'\u2191') return '^';  // ▲ ↑
    if (c == U'\u25BC' || c == U'\u2193') return 'v';  // ▼ ↓
    if (c == U'\u2591') return '.';                     // ░
    if (c == U'\u2592') return ':';                     // ▒
    if (c == U'\u2593') return '%';                     // ▓
    if ((c >= U'\u2580' && c <= U'\u259F') || c == U'\u25A0') return '#';
    if (c == U'\u00A0') return ' ';
    return '?';
}

// The Cyrillic letters of code page 866 in Latin letters, where the character set has no
// Cyrillic: ISO 9, one letter for one letter, so that every cell keeps its column. Where the
// character set lacks the letter with its diacritic, its plain ASCII letter stands in.
struct Latin {
    char32_t iso9;
    char ascii;
};
Latin latin_of(char32_t c) {
    static const std::u32string cyrillic =
        U"АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯЄЇЎабвгдеёжзийклмнопрстуфхцчшщъыьэюяєїў";
    static const std::u32string iso9 =
        U"ABVGDEËŽZIJKLMNOPRSTUFHCČŠŜʺYʹÈÛÂÊÏǓabvgdeëžzijklmnoprstufhcčšŝʺyʹèûâêïǔ";
    static const std::string ascii = "ABVGDEEZZIJKLMNOPRSTUFHCCSS\"Y'EUAEIUabvgdeezzijklmnoprstufhccss\"y'euaeiu";
    const std::size_t i = cyrillic.find(c);
    if (i == std::u32string::npos) return {0, 0};
    return {iso9[i], ascii[i]};
}

bool printable(const std::string &s) {
    for (unsigned char b : s)
        if (b < 0x20 || b == 0x7F) return false;
    return !s.empty();
}

}  // namespace

namespace {
// Outside GNU screen and tmux: the terminal keeps 24-bit colour.
bool says_direct(const ColourSigns &s) {
    const std::string ct = s.colorterm ? s.colorterm : "", t = s.term ? s.term : "";
    const bool named = t == "st" || t.rfind("st-", 0) == 0 || t == "alacritty";
    return s.answered_direct || s.info.direct || ct == "truecolor" || ct == "24bit" || named;
}
}  // namespace

bool in_gnu_screen(const char *sty, const char *term, const char *tmux) {
    if (sty && *sty) return true;
    const std::string t = term ? term : "";
    return t.rfind("screen", 0) == 0 && !(tmux && *tmux);
}

Colours colours_for(const ColourSigns &s) {
    const std::string t = s.term ? s.term : "";
    if (t == "linux") return Colours::Console;
    if (s.in_screen ? s.info.direct : s.in_tmux || says_direct(s)) return Colours::True;
    if (s.info.found && s.info.colors > 0) return s.info.colors >= 256 ? Colours::X256 : Colours::Ansi16;
    if (t.find("256") != std::string::npos || t.rfind("xterm", 0) == 0) return Colours::X256;
    return Colours::Ansi16;
}

bool worth_probing(const ColourSigns &s) {
    const std::string t = s.term ? s.term : "";
    return t != "linux" && !s.in_screen && !s.in_tmux && !says_direct(s);
}

int xterm256_of(int vga) {
    // Found once for each of the sixteen colours.
    static const std::array<int, 16> nearest = [] {
        std::array<int, 16> t{};
        for (int v = 0; v < 16; ++v) t[std::size_t(v)] = nearest_xterm(vga::rgb[std::size_t(v)]);
        return t;
    }();
    return nearest[std::size_t(vga & 15)];
}

Glyphs glyphs_for(const char *codeset) {
    Glyphs g;
    const bool utf8 = codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
    iconv_t cd = utf8 ? iconv_t(-1) : iconv_open(codeset ? codeset : "ASCII", "UTF-8");
    // The character in the codeset, or nothing where it has none.
    auto convert = [&](char32_t c) {
        std::string u;
        cp866::append_utf8(u, c);
        if (utf8 || cd == iconv_t(-1)) return utf8 ? u : std::string();
        char in[8], outbuf[16];
        std::memcpy(in, u.data(), u.size());
        char *ip = in, *op = outbuf;
        std::size_t il = u.size(), ol = sizeof outbuf;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        const bool ok = iconv(cd, &ip, &il, &op, &ol) != std::size_t(-1) && il == 0;
        return ok ? std::string(outbuf, op) : std::string();
    };
    for (int b = 0; b < 256; ++b) {
        const char32_t c = cp866::to_unicode[b];
        g[b] = convert(c);
        if (printable(g[b])) continue;
        if (const Latin l = latin_of(c); l.ascii) {
            g[b] = convert(l.iso9);
            if (!printable(g[b])) g[b] = std::string(1, l.ascii);
            continue;
        }
        g[b] = std::string(1, stand_in(c));
    }
    if (cd != iconv_t(-1)) iconv_close(cd);
    return g;
}

Cell shown_cell(std::uint8_t ch, std::uint8_t attr, bool blink_on) {
    const std::uint8_t fg = attr & 0x0F, bg = attr >> 4 & 0x07;
    if ((attr & 0x80) && !blink_on) return {0x20, bg, bg};
    return {ch, fg, bg};
}

namespace {

// Along one row, changed cells that one choice of colours serves: one background, and one
// foreground for all but blanks (fg -1 when every cell is a blank).
struct Segment {
    int first, end;  // cells 0-1999, first to end - 1, on one row
    int fg, bg;
    bool blinks = false;  // it holds a blinking cell
    int hint_fg = -1;     // for blanks alone: the foreground a blinking one shows when it is on
};

}  // namespace

namespace {

// A cell the terminal shows something unknown in: it equals no cell of an image.
constexpr Cell kUnknown{0x00, 0xFF, 0xFF};

// Where a row's cells moved one column, as a moved window's do: moves a stretch of what the
// terminal shows one column left (a cell deleted at its left end, one inserted after its right
// end) or right (deleted after the right end, inserted at the left end), where that is
// cheaper than writing the cells it brings in place. The row's cells past the stretch end where
// they were, the last column's too; the inserted cell is unknown until written.
void shift_row(std::string &out, Shown &s, int row, const std::array<Cell, 80> &want, const Layout &l) {
    Cell *on = &s.cells[std::size_t(row) * 80];
    // What writing a cell costs, roughly: its character and a share of a move or colour change.
    const auto weight = [&l](const Cell &c) { return int((*l.glyphs)[c.ch].size()) + 1; };
    constexpr int kShiftCost = 14;  // the deletion, the insertion and the moves to them
    int best_gain = kShiftCost, best_first = 0, best_last = -1, best_dir = 0;
    for (const int dir : {-1, 1}) {
        // Cells first..last take the shown cell dir columns away (left: the one after them); the
        // most gainful stretch by the largest sum of gains.
        int sum = 0, first = dir < 0 ? 0 : 1;
        for (int i = dir < 0 ? 0 : 1; i < (dir < 0 ? 79 : 80); ++i) {
            const Cell &from = on[i - dir];
            const int gain = (from == want[i] ? weight(want[i]) : 0) - (on[i] == want[i] ? weight(want[i]) : 0);
            if (sum <= 0) {
                sum = 0;
                first = i;
            }
            sum += gain;
            // The cell made unknown: after the stretch going left, before it going right.
            const int lost = dir < 0 ? i + 1 : first - 1;
            const int net = sum - (on[lost] == want[lost] ? weight(want[lost]) : 0);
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
    // Left: delete at the stretch's first cell, insert after its last. Right: delete after the
    // last, insert at the first's left. Deleting first keeps the cells past the stretch whole.
    const int del = best_dir < 0 ? best_first : best_last + 1, ins = best_dir < 0 ? best_last + 1 : best_first - 1;
    append_move(out, s, l.left + del, trow);
    s.at_col = l.left + del;
    s.at_row = trow;
    out += "\x1b[P";
    append_move(out, s, l.left + ins, trow);
    s.at_col = l.left + ins;
    out += "\x1b[@";
    if (best_dir < 0)
        for (int i = best_first; i <= best_last; ++i) on[i] = on[i + 1];
    else
        for (int i = best_last + 1; i > best_first - 1; --i) on[i] = on[i - 1];
    on[ins] = kUnknown;
}

}  // namespace

void write_frame(std::string &out, Shown &s, const std::uint8_t *img, bool blink_on,
                 const Cursor &c, const Layout &l) {
    const std::size_t start = out.size();
    const bool known = s.valid;
    out += "\x1b[?2026h";
    const std::size_t body = out.size();
    if (!known) {
        // Nothing is known of the terminal: clear it, borders included, and write every cell.
        out += "\x1b[0m\x1b[2J";
        s.fg = s.bg = -1;
        s.at_col = s.at_row = -1;
    }
    const auto wanted = [&](int i) { return shown_cell(img[2 * i], img[2 * i + 1], blink_on); };
    const auto changed = [&](int i) { return !known || s.cells[i] != wanted(i); };
    const auto inside = [&](int i) { return l.left + i % 80 < l.cols && l.top + i / 80 < l.rows; };

    // Rows whose cells moved a column: moved by the terminal, where it can and the whole row
    // is on it.
    if (known && l.shift && l.left + 80 <= l.cols)
        for (int row = 0; row < 25 && l.top + row < l.rows; ++row) {
            std::array<Cell, 80> want;
            int differ = 0;
            for (int col = 0; col < 80; ++col) {
                want[std::size_t(col)] = wanted(row * 80 + col);
                differ += want[std::size_t(col)] != s.cells[std::size_t(row) * 80 + col];
            }
            if (differ > 2) shift_row(out, s, row, want, l);
        }

    // The changed cells, row by row, cut where the colours change.
    std::vector<Segment> segments;
    int runs = 0;
    platform::for_each_changed_run(changed, 0, [&](int row, int first, int end) {
        ++runs;
        for (int i = row * 80 + first; i < row * 80 + end; ++i) {
            if (!inside(i)) continue;
            const Cell want = wanted(i);
            const int fg = blank(want) ? -1 : want.fg;
            Segment *last = segments.empty() ? nullptr : &segments.back();
            const bool blinks = img[2 * i + 1] & 0x80;
            const int hint = blinks && !blink_on ? img[2 * i + 1] & 15 : -1;
            if (last && last->end == i && i % 80 != 0 && last->bg == want.bg &&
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

    // The screen all one blank colour is cleared in it, where the terminal clears in colour
    // and the screen fills it.
    const bool fills = l.left == 0 && l.top == 0 && l.cols == 80 && l.rows == 25;
    if (l.erase && fills && !segments.empty()) {
        bool one = true;
        for (int i = 0; i < 2000 && one; ++i) one = erasable(wanted(i)) && wanted(i).bg == wanted(0).bg;
        if (one) {
            if (s.bg != wanted(0).bg) append_sgr(out, l.colours, -1, wanted(0).bg, l.vision);
            s.bg = wanted(0).bg;
            out += "\x1b[2J";
            for (int i = 0; i < 2000; ++i) s.cells[i] = wanted(i);
            segments.clear();
        }
    }

    // Each segment: its colours set where they are not in force, then its cells.
    const bool ends_rows = l.left + 80 == l.cols;  // column 80 is the terminal's last
    // Blanks need no foreground; where their colours are set anyway and a blinking one is
    // among them, the one it shows when on comes with them, for the blink's next step.
    const auto set_colours = [&](std::string &o, Shown &st, const Segment &g) {
        int fg = g.fg >= 0 && g.fg != st.fg ? g.fg : -1;
        const int bg = g.bg != st.bg ? g.bg : -1;
        if (g.fg < 0 && bg >= 0 && g.hint_fg >= 0 && g.hint_fg != st.fg) fg = g.hint_fg;
        if (fg >= 0 || bg >= 0) append_sgr(o, l.colours, fg, bg, l.vision);
        if (fg >= 0) st.fg = fg;
        if (bg >= 0) st.bg = bg;
    };
    const auto write_segment = [&](std::string &o, Shown &st, const Segment &g) {
        set_colours(o, st, g);
        const int row = l.top + g.first / 80, col0 = l.left + g.first % 80;
        // Up to its first cell: a cursor move, or the few cells between where they show in
        // the colours in force (as the terminal shows them now, or as written already).
        if (row == st.at_row && st.at_col >= 0 && col0 > st.at_col && col0 - st.at_col <= 3) {
            std::string gap;
            for (int col = st.at_col; col < col0; ++col) {
                const Cell &on = st.cells[(row - l.top) * 80 + col - l.left];
                if (on.bg != st.bg || (!blank(on) && on.fg != st.fg)) {
                    gap.clear();
                    break;
                }
                gap += (*l.glyphs)[on.ch];
            }
            if (!gap.empty() && gap.size() < csi(col0 - st.at_col, 'C').size()) {
                o += gap;
                st.at_col = col0;
            }
        }
        for (int i = g.first; i < g.end;) {
            const int col = l.left + i % 80;
            if (row != st.at_row || col != st.at_col) append_move(o, st, col, row);
            st.at_row = row;
            // Blanks are erased where the terminal erases in the colours in force (back-colour
            // erase), when that is shorter than writing them.
            int blanks = 0;
            if (l.erase)
                while (i + blanks < g.end && erasable(wanted(i + blanks))) ++blanks;
            const bool to_row_end = ends_rows && i % 80 + blanks == 80;
            const std::string erase = to_row_end ? "\x1b[K" : csi(blanks, 'X');
            const bool more = i + blanks < g.end;  // cells of the segment after them
            const std::size_t erasing = erase.size() + (more ? csi(blanks, 'C').size() : 0);
            const std::size_t writing =  // the blanks written, or a blank and its repeat
                l.repeat && blanks > 1 && col + blanks < l.cols - 2 ? 1 + csi(blanks - 1, 'b').size()
                                                                     : std::size_t(blanks);
            if (blanks > 0 && erasing < writing) {
                o += erase;
                for (int k = 0; k < blanks; ++k) st.cells[i + k] = wanted(i + k);
                st.at_col = col;  // erasing leaves the cursor where it was
                i += blanks;
                continue;
            }
            // A character, and the same one again after it by repeating it where the terminal
            // repeats and that is shorter. Only a one-byte character is repeated: tmux repeats
            // nothing after a character of more bytes (it shows one box line where forty were
            // meant). A repeat stops short of the terminal's last column: terminals disagree on
            // where one that ends there leaves the cursor.
            const Cell want = wanted(i);
            const std::string &glyph = (*l.glyphs)[want.ch];
            int same = 1;
            while (i + same < g.end && wanted(i + same).ch == want.ch && col + same < l.cols - 2) ++same;
            o += glyph;
            int written = 1;
            if (l.repeat && glyph.size() == 1 && same > 1 && csi(same - 1, 'b').size() < std::size_t(same - 1)) {
                o += csi(same - 1, 'b');
                written = same;
            }
            for (int k = 0; k < written; ++k) st.cells[i + k] = wanted(i + k);
            i += written;
            const int after = l.left + (i - 1) % 80 + 1;
            st.at_col = after < l.cols ? after : -1;  // no autowrap: the last column holds it
        }
    };

    // Two orders of the segments, the shorter of them kept. Colours first: the segments in the
    // colours in force, row by row, then those of the colours the first one left needs, and so
    // on, each choice of colours made once and the cursor moving between its segments. Nearest
    // first: each time the segment that the fewest bytes of cursor move and colour change reach,
    // which a colour change next door can be. In both, segments with a blinking cell come last,
    // so that the blink's next step finds the cursor after the cell and its colours in force:
    // a backspace and the character.
    // The bytes of each colour change, by foreground and background (index 0: left as it is).
    std::array<std::array<std::size_t, 17>, 17> sgr_size{};
    for (int fg = -1; fg < 16; ++fg)
        for (int bg = -1; bg < 16; ++bg) {
            std::string x;
            if (fg >= 0 || bg >= 0) append_sgr(x, l.colours, fg, bg, l.vision);
            sgr_size[std::size_t(fg + 1)][std::size_t(bg + 1)] = x.size();
        }
    const auto reach = [&](const Shown &st, const Segment &g) {
        const int row = l.top + g.first / 80, col0 = l.left + g.first % 80;
        const std::size_t move = row != st.at_row || col0 != st.at_col ? plan_move(st, col0, row).size : 0;
        const int fg = g.fg >= 0 && g.fg != st.fg ? g.fg : -1, bg = g.bg != st.bg ? g.bg : -1;
        return move + sgr_size[std::size_t(fg + 1)][std::size_t(bg + 1)];
    };
    const auto in_order = [&](std::string &o, Shown &st, bool nearest) {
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
                    const std::size_t cost = reach(st, g);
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
            write_segment(o, st, segments[next]);
        }
    };
    // Nearest first weighs every segment left at each step: a frame of many, a screen written
    // whole, goes colours first alone.
    constexpr std::size_t kMostWeighed = 400;
    if (segments.size() > kMostWeighed) {
        in_order(out, s, false);
    } else if (!segments.empty()) {
        std::string by_colour, by_place;
        Shown colour_state = s, place_state = s;
        in_order(by_colour, colour_state, false);
        in_order(by_place, place_state, true);
        const bool place = by_place.size() < by_colour.size();
        out += place ? by_place : by_colour;
        s = place ? place_state : colour_state;
    }
    // Cells outside a terminal too small for the screen count as written.
    if (l.left + 80 > l.cols || l.top + 25 > l.rows)
        for (int i = 0; i < 2000; ++i)
            if (l.left + i % 80 >= l.cols || l.top + i / 80 >= l.rows) s.cells[i] = wanted(i);
    s.valid = true;
    // The cursor: placed and shaped when shown, hidden otherwise.
    if (c.shape == Shape::Hidden) {
        if (s.visible != 0) out += "\x1b[?25l";
        s.visible = 0;
    } else {
        const int col = l.left + c.col - 1, row = l.top + c.row - 1;
        if (col != s.at_col || row != s.at_row) append_move(out, s, col, row);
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
    // Only a frame that could be seen half drawn goes inside one synchronized update: one of
    // one run cannot, nor one so short that it reaches the terminal in a single read.
    if (out.size() == body) out.resize(start);
    else if (known && (runs < 2 || out.size() - body <= kSmallFrame)) out.erase(start, body - start);
    else out += "\x1b[?2026l";
}

std::string colour_sgr(Colours mode, int fg, int bg) {
    std::string out;
    append_sgr(out, mode, fg, bg);
    return out;
}

std::string pair_sgr(Colours mode, int fg, int bg) {
    std::string out = bg >= 8 ? "\x1b[0;5m" : "\x1b[0m";
    append_sgr(out, mode, fg, bg & 7);
    return out;
}

}  // namespace term
