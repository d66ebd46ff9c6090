#include "platform/terminal/frame.h"

#include <cstring>
#include <iconv.h>
#include <vector>

#include "platform/changed_runs.h"
#include "platform/cp866.h"
#include "platform/vga.h"

namespace term {

namespace {

constexpr std::size_t kSmallFrame = 128;  // bytes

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

void append_number(std::string &out, unsigned n) { out += std::to_string(n); }

void append_rgb(std::string &out, std::uint32_t rgb) {
    append_number(out, rgb >> 16 & 0xFF);
    out += ';';
    append_number(out, rgb >> 8 & 0xFF);
    out += ';';
    append_number(out, rgb & 0xFF);
}

// The SGR parameters that select foreground fg (0-15) and/or background bg (0-7); -1: leave it.
void append_sgr(std::string &out, Colours mode, int fg, int bg) {
    out += "\x1b[";
    bool first = true;
    auto sep = [&] {
        if (!first) out += ';';
        first = false;
    };
    if (fg >= 0) {
        sep();
        switch (mode) {
        case Colours::True: out += "38;2;"; append_rgb(out, vga::rgb[fg]); break;
        case Colours::X256: out += "38;5;"; append_number(out, xterm256_of(fg)); break;
        case Colours::Ansi16: {
            const int a = ansi_of(fg);
            append_number(out, a < 8 ? 30 + a : 90 + a - 8);
            break;
        }
        case Colours::Console: {
            const int a = ansi_of(fg);
            out += a < 8 ? "22;" : "1;";
            append_number(out, 30 + (a & 7));
            break;
        }
        }
    }
    if (bg >= 0) {
        sep();
        switch (mode) {
        case Colours::True: out += "48;2;"; append_rgb(out, vga::rgb[bg]); break;
        case Colours::X256: out += "48;5;"; append_number(out, xterm256_of(bg)); break;
        case Colours::Ansi16:
        case Colours::Console: append_number(out, 40 + ansi_of(bg)); break;
        }
    }
    out += 'm';
}

// ESC [ n final, with n left out where it is the default of 1.
std::string csi(int n, char final) {
    return n == 1 ? std::string("\x1b[") + final : "\x1b[" + std::to_string(n) + final;
}

// Moves the terminal's cursor from where s has it to the 0-based terminal cell (col, row): the
// shortest of the moves that are sure from what is known of where it stands.
void append_move(std::string &out, const Shown &s, int col, int row) {
    std::string best = "\x1b[" + std::to_string(row + 1) + (col == 0 ? "" : ";" + std::to_string(col + 1)) + "H";
    if (row == 0 && col == 0) best = "\x1b[H";
    const auto consider = [&best](std::string m) {
        if (m.size() < best.size()) best = std::move(m);
    };
    if (s.at_row == row) {
        if (col == 0) consider("\r");
        consider(csi(col + 1, 'G'));
        if (s.at_col >= 0 && col > s.at_col) consider(csi(col - s.at_col, 'C'));
        if (s.at_col >= 0 && col < s.at_col) consider(csi(s.at_col - col, 'D'));
    } else if (s.at_row >= 0 && s.at_col == col) {
        consider(row > s.at_row ? csi(row - s.at_row, 'B') : csi(s.at_row - row, 'A'));
        consider(csi(row + 1, 'd'));
    }
    out += best;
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
        for (int v = 0; v < 16; ++v) {
            int best = 16;
            for (int i = 17; i < 256; ++i)
                if (distance(xterm_rgb(i), vga::rgb[v]) < distance(xterm_rgb(best), vga::rgb[v])) best = i;
            t[std::size_t(v)] = best;
        }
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
    bool written = false;
};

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
            if (last && last->end == i && i % 80 != 0 && last->bg == want.bg &&
                (fg < 0 || last->fg < 0 || last->fg == fg)) {
                last->end = i + 1;
                if (last->fg < 0) last->fg = fg;
            } else {
                segments.push_back({i, i + 1, fg, want.bg});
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
            if (s.bg != wanted(0).bg) append_sgr(out, l.colours, -1, wanted(0).bg);
            s.bg = wanted(0).bg;
            out += "\x1b[2J";
            for (int i = 0; i < 2000; ++i) s.cells[i] = wanted(i);
            segments.clear();
        }
    }

    // Segments in the colours in force first, row by row; then the next colours the first
    // segment left needs, and so on: each choice of colours is made once, and the cursor moves
    // between its segments, which costs less than changing colours back and forth.
    const bool ends_rows = l.left + 80 == l.cols;  // column 80 is the terminal's last
    std::size_t left = segments.size();
    while (left > 0) {
        for (const Segment &g : segments)
            if (!g.written) {
                const int fg = g.fg >= 0 && g.fg != s.fg ? g.fg : -1, bg = g.bg != s.bg ? g.bg : -1;
                if (fg >= 0 || bg >= 0) append_sgr(out, l.colours, fg, bg);
                if (fg >= 0) s.fg = fg;
                if (bg >= 0) s.bg = bg;
                break;
            }
        for (Segment &g : segments) {
            if (g.written || g.bg != s.bg || (g.fg >= 0 && g.fg != s.fg)) continue;
            g.written = true;
            --left;
            const int row = l.top + g.first / 80, col0 = l.left + g.first % 80;
            // Up to its first cell: a cursor move, or the few cells between where they show
            // in the colours in force (as the terminal shows them now, or as written already).
            if (row == s.at_row && s.at_col >= 0 && col0 > s.at_col && col0 - s.at_col <= 3) {
                std::string gap;
                for (int col = s.at_col; col < col0; ++col) {
                    const Cell &on = s.cells[(row - l.top) * 80 + col - l.left];
                    if (on.bg != s.bg || (!blank(on) && on.fg != s.fg)) {
                        gap.clear();
                        break;
                    }
                    gap += (*l.glyphs)[on.ch];
                }
                if (!gap.empty() && gap.size() < csi(col0 - s.at_col, 'C').size()) {
                    out += gap;
                    s.at_col = col0;
                }
            }
            for (int i = g.first; i < g.end;) {
                const int col = l.left + i % 80;
                if (row != s.at_row || col != s.at_col) append_move(out, s, col, row);
                s.at_row = row;
                // Blanks are erased where the terminal erases in the colours in force
                // (back-colour erase), when that is shorter than writing them.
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
                    out += erase;
                    for (int k = 0; k < blanks; ++k) s.cells[i + k] = wanted(i + k);
                    s.at_col = col;  // erasing leaves the cursor where it was
                    i += blanks;
                    continue;
                }
                // A character, and the same one again after it by repeating it where the
                // terminal repeats and that is shorter. Only a one-byte character is repeated:
                // tmux repeats nothing after a character of more bytes (it shows one box line
                // where forty were meant). A repeat stops short of the terminal's last column:
                // terminals disagree on where one that ends there leaves the cursor.
                const Cell want = wanted(i);
                const std::string &glyph = (*l.glyphs)[want.ch];
                int same = 1;
                while (i + same < g.end && wanted(i + same).ch == want.ch && col + same < l.cols - 2) ++same;
                out += glyph;
                int written = 1;
                if (l.repeat && glyph.size() == 1 && same > 1 && csi(same - 1, 'b').size() < std::size_t(same - 1)) {
                    out += csi(same - 1, 'b');
                    written = same;
                }
                for (int k = 0; k < written; ++k) s.cells[i + k] = wanted(i + k);
                i += written;
                const int after = l.left + (i - 1) % 80 + 1;
                s.at_col = after < l.cols ? after : -1;  // no autowrap: the last column holds it
            }
        }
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

std::string pair_sgr(Colours mode, int fg, int bg) {
    std::string out = bg >= 8 ? "\x1b[0;5m" : "\x1b[0m";
    append_sgr(out, mode, fg, bg & 7);
    return out;
}

}  // namespace term
