#include "platform/terminal/sgr.h"

#include <array>
#include <cstdint>

#include "platform/vga.h"

namespace term {

namespace {

std::uint32_t xterm_rgb(int i) {
    if (i >= 232) {
        const std::uint32_t g = std::uint32_t(8 + 10 * (i - 232));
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

bool grey(std::uint32_t rgb) { return (rgb >> 16 & 0xFF) == (rgb & 0xFF) && (rgb >> 8 & 0xFF) == (rgb & 0xFF); }

// The nearest of the first `count` VGA colours, or of the greys among them: without colour
// vision a grey alone may stand for a colour, where a brown is nearer to some greys.
int nearest_vga(std::uint32_t rgb, int count, bool greys_only) {
    int best = -1;
    for (int v = 0; v < count; ++v) {
        if (greys_only && !grey(vga::rgb[std::size_t(v)])) continue;
        if (best < 0 || distance(vga::rgb[std::size_t(v)], rgb) < distance(vga::rgb[std::size_t(best)], rgb)) best = v;
    }
    return best;
}

const SeenColours &seen_colours(vision::Kind k) {
    static const auto tables = [] {
        std::array<SeenColours, vision::kSimulated.size() + 1> t{};
        for (std::size_t n = 0; n < t.size(); ++n) {
            t[n].rgb = vision::vga_seen(vision::Kind(n));
            const bool greys_only = vision::Kind(n) == vision::Kind::Achromat;
            for (std::size_t v = 0; v < 16; ++v) {
                t[n].x256[v] = nearest_xterm(t[n].rgb[v]);
                t[n].fg16[v] = nearest_vga(t[n].rgb[v], 16, greys_only);
                t[n].bg8[v] = nearest_vga(t[n].rgb[v], 8, greys_only);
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
        case Colours::Console: vga = background ? s.bg8[v] : s.fg16[v]; break;
        }
    }
    switch (mode) {
    case Colours::True:
        out += background ? "48;2;" : "38;2;";
        append_rgb(out, vga::rgb[std::size_t(vga)]);
        return;
    case Colours::X256:
        out += background ? "48;5;" : "38;5;";
        append_number(out, unsigned(xterm256_of(vga)));
        return;
    case Colours::Ansi16:
    case Colours::Console: {
        const unsigned a = unsigned(ansi_of(vga));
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

}  // namespace

void append_sgr(std::string &out, Colours mode, int fg, int bg, vision::Kind seen) {
    out += "\x1b[";
    if (fg >= 0) append_colour(out, mode, fg, false, seen);
    if (fg >= 0 && bg >= 0) out += ';';
    if (bg >= 0) append_colour(out, mode, bg, true, seen);
    out += 'm';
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

std::string colour_sgr(Colours mode, int fg, int bg) {
    std::string out;
    append_sgr(out, mode, fg, bg);
    return out;
}

std::string pair_sgr(Colours mode, int fg, int bg) {
    const std::uint8_t attr = vga::attribute(unsigned(fg), unsigned(bg));
    std::string out = vga::blinks(attr) ? "\x1b[0;5m" : "\x1b[0m";
    append_sgr(out, mode, vga::foreground(attr), vga::background(attr));
    return out;
}

}  // namespace term
