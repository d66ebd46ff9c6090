#include "platform/terminal/frame.h"

#include <cstring>
#include <iconv.h>

#include "platform/changed_runs.h"
#include "platform/cp866.h"
#include "platform/vga.h"

namespace term {

namespace {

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

void append_move(std::string &out, int col, int row) {  // 0-based terminal cell
    out += "\x1b[";
    append_number(out, row + 1);
    out += ';';
    append_number(out, col + 1);
    out += 'H';
}

// A plain ASCII character that stands in for c where the codeset has none.
char stand_in(char32_t c) {
    if (c < 0x7F && c >= 0x20) return char(c);
    if (c == U'\u2500' || c == U'\u2550') return '-';
    if (c == U'\u2502' || c == U'\u2551') return '|';
    if (c >= U'\u2500' && c <= U'\u257F') return '+';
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

Colours colours_for(const char *term, const char *colorterm) {
    const std::string t = term ? term : "", ct = colorterm ? colorterm : "";
    if (t == "linux") return Colours::Console;
    if (ct == "truecolor" || ct == "24bit") return Colours::True;
    if (t.find("256") != std::string::npos || t.rfind("xterm", 0) == 0) return Colours::X256;
    return Colours::Ansi16;
}

int xterm256_of(int vga) {
    int best = 16;
    for (int i = 17; i < 256; ++i)
        if (distance(xterm_rgb(i), vga::rgb[vga]) < distance(xterm_rgb(best), vga::rgb[vga])) best = i;
    return best;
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

void write_frame(std::string &out, Shown &s, const std::uint8_t *img, bool blink_on,
                 const Cursor &c, const Layout &l) {
    const std::size_t start = out.size();
    out += "\x1b[?2026h";
    const std::size_t body = out.size();
    if (!s.valid) {
        // Nothing is known of the terminal: clear it, borders included, and write every cell.
        out += "\x1b[0m\x1b[2J";
        s.fg = s.bg = -1;
        s.at_col = s.at_row = -1;
    }
    const auto wanted = [&](int i) { return shown_cell(img[2 * i], img[2 * i + 1], blink_on); };
    const bool known = s.valid;
    const auto changed = [&](int i) { return !known || s.cells[i] != wanted(i); };
    // Changed cells only: no unchanged cell is sent again.
    platform::for_each_changed_run(changed, 0, [&](int img_row, int first, int end) {
        for (int i = img_row * 80 + first; i < img_row * 80 + end; ++i) {
            const Cell want = wanted(i);
            s.cells[i] = want;
            const int col = l.left + i % 80, row = l.top + i / 80;
            if (col >= l.cols || row >= l.rows) continue;
            if (row != s.at_row || col != s.at_col) append_move(out, col, row);
            const int fg = want.fg != s.fg && want.ch != 0x20 && want.ch != 0x00 && want.ch != 0xFF
                               ? want.fg : -1;  // a blank shows no foreground
            const int bg = want.bg != s.bg ? want.bg : -1;
            if (fg >= 0 || bg >= 0) {
                append_sgr(out, l.colours, fg, bg);
                if (fg >= 0) s.fg = fg;
                if (bg >= 0) s.bg = bg;
            }
            out += (*l.glyphs)[want.ch];
            s.at_row = row;
            s.at_col = col + 1 < l.cols ? col + 1 : -1;  // no autowrap: the last column holds it
        }
    });
    s.valid = true;
    // The cursor: placed and shaped when shown, hidden otherwise.
    if (c.shape == Shape::Hidden) {
        if (s.visible != 0) out += "\x1b[?25l";
        s.visible = 0;
    } else {
        const int col = l.left + c.col - 1, row = l.top + c.row - 1;
        if (col != s.at_col || row != s.at_row) append_move(out, col, row);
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
    if (out.size() == body) out.resize(start);
    else out += "\x1b[?2026l";
}

std::string pair_sgr(Colours mode, int fg, int bg) {
    std::string out = bg >= 8 ? "\x1b[0;5m" : "\x1b[0m";
    append_sgr(out, mode, fg, bg & 7);
    return out;
}

}  // namespace term
