// The ready palettes, each held to what it promises, measured with the contrast and the
// simulation of colour vision that `vegu-colour --check` uses.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "common/colours.h"
#include "common/palettes.h"
#include "paint/paint.h"
#include "platform/colour_vision.h"
#include "platform/vga.h"

namespace {

using vision::Kind;
using Pairs = std::array<Pair, SIZE>;

// The table as the palette leaves it; the table is put back as at start.
Pairs pairs_of(const char *name) {
    const Palette *p = PaletteNamed(name);
    EXPECT_NE(p, nullptr) << name;
    Pairs out{};
    if (!p) return out;
    UsePalette(*p);
    for (int i = 0; i < SIZE; ++i) out[std::size_t(i)] = {CM[i], GM[i]};
    ResetColours();
    return out;
}

double seen_contrast(Pair p, Kind k) {
    return vision::contrast(vision::seen(vga::rgb[std::size_t(p.col)], k),
                            vision::seen(vga::rgb[std::size_t(p.gnd & 7)], k));
}

std::string entry(int e) { return "entry " + std::to_string(e) + ": "; }

// Every text at `least` or more as each of the visions sees it.
void text_at_least(const Pairs &p, double least, std::initializer_list<Kind> visions, std::vector<std::string> &broken) {
    for (int e = 0; e < SIZE; ++e)
        for (const Kind k : visions)
            if (ShownAsText(e) && seen_contrast(p[std::size_t(e)], k) < least)
                broken.push_back(entry(e) + std::to_string(seen_contrast(p[std::size_t(e)], k)) + ":1 with " +
                                 vision::condition(k));
}

// CIE 1976 L*a*b* of an sRGB colour (D65), for how far apart two colours look.
std::array<double, 3> lab(std::uint32_t rgb) {
    auto linear = [](unsigned v) {
        const double c = v / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const double r = linear(rgb >> 16 & 0xFF), g = linear(rgb >> 8 & 0xFF), b = linear(rgb & 0xFF);
    const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047, y = 0.2126 * r + 0.7152 * g + 0.0722 * b,
                 z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
    auto f = [](double t) { return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}
double delta_e(std::uint32_t a, std::uint32_t b) {
    const auto p = lab(a), q = lab(b);
    return std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]);
}

// The ordinary text of VEGU's windows: the directory list, the information panel, the help.
constexpr int kOrdinary[] = {17, 23, 28};
// Two windows told apart at a glance: their backgrounds as the vision sees them at least
// 20 apart in CIE76 (a just noticeable difference is about 2).
bool backgrounds_apart(Pair a, Pair b, Kind k) {
    return delta_e(vision::seen(vga::rgb[std::size_t(a.gnd)], k), vision::seen(vga::rgb[std::size_t(b.gnd)], k)) >= 20;
}

// What a monochrome display makes of an attribute: black on black or black on light grey
// (hidden, inverse), blue on black underlined, everything else plain; bit 3 bright.
enum class Mono { Hidden, Inverse, Plain, Bright, Underlined, BrightUnderlined };
Mono mono_style(Pair p) {
    const int fg = p.col & 7;
    if (fg == 0) return p.gnd == 7 ? Mono::Inverse : p.gnd == 0 ? Mono::Hidden : Mono::Plain;
    if (fg == 1 && p.gnd == 0) return p.col & 8 ? Mono::BrightUnderlined : Mono::Underlined;
    return p.col & 8 ? Mono::Bright : Mono::Plain;
}

// What each palette promises, said as the ways it can be broken.
std::vector<std::string> broken(const std::string &promise, const Pairs &p) {
    std::vector<std::string> out;
    if (promise == "bw") {
        // Black, light grey, dark grey and white only, every text readable (3:1).
        for (int e = 0; e < SIZE; ++e)
            for (const int c : {int(p[std::size_t(e)].col), int(p[std::size_t(e)].gnd)})
                if (c != 0 && c != 7 && c != 8 && c != 15) out.push_back(entry(e) + ColourNames[c]);
        text_at_least(p, 3, {Kind::Normal}, out);
    }
    if (promise == "mono") {
        // On a monochrome display every text shows, in a style it has; on a colour display it
        // reads at 3:1; the warnings stand apart from the ordinary text and from each other.
        for (int e = 0; e < SIZE; ++e) {
            const Mono s = mono_style(p[std::size_t(e)]);
            if (ShownAsText(e) && (s == Mono::Hidden || s == Mono::Underlined))
                out.push_back(entry(e) + (s == Mono::Hidden ? "hidden" : "unreadable in colour"));
        }
        text_at_least(p, 3, {Kind::Normal}, out);
        for (const int w : {12, 13})
            for (const int o : kOrdinary)
                if (mono_style(p[std::size_t(w)]) == mono_style(p[std::size_t(o)]))
                    out.push_back(entry(w) + "styled as entry " + std::to_string(o));
        if (mono_style(p[12]) == mono_style(p[13])) out.push_back("the warnings styled alike");
    }
    if (promise == "contrast") {
        // Every text at 7:1; entries that the built-in palette tells apart within one demo
        // window (the shadow aside) stay apart.
        text_at_least(p, 7, {Kind::Normal}, out);
        ResetRegistry();
        ResetColours();
        for (const AllWindows &d : WP)
            for (int a = 0; d.cs[a] >= 0; ++a)
                for (int b = a + 1; d.cs[b] >= 0; ++b) {
                    const int x = d.cs[a], y = d.cs[b];
                    const bool apart_built_in = CM[x] != CM[y] || GM[x] != GM[y];
                    const Pair px = p[std::size_t(x)], py = p[std::size_t(y)];
                    if (x != 7 && y != 7 && apart_built_in && px.col == py.col && px.gnd == py.gnd)
                        out.push_back("entries " + std::to_string(x) + " and " + std::to_string(y) + " alike");
                }
    }
    if (promise == "safe") {
        // Every text at 4.5:1 for normal eyes and the three dichromacies; the warnings apart from
        // the ordinary text and from each other for each of them.
        text_at_least(p, 4.5, {Kind::Normal, Kind::Protan, Kind::Deutan, Kind::Tritan}, out);
        for (const Kind k : {Kind::Normal, Kind::Protan, Kind::Deutan, Kind::Tritan}) {
            for (const int w : {12, 13})
                for (const int o : kOrdinary)
                    if (!backgrounds_apart(p[std::size_t(w)], p[std::size_t(o)], k))
                        out.push_back(entry(w) + "like entry " + std::to_string(o) + " with " + vision::condition(k));
            if (!backgrounds_apart(p[12], p[13], k))
                out.push_back(std::string("the warnings alike with ") + vision::condition(k));
        }
    }
    return out;
}

std::string listed(const std::vector<std::string> &v) {
    std::string s;
    for (const std::string &x : v) s += "\n  " + x;
    return s;
}

TEST(Palettes, EachKeepsItsPromise) {
    for (const char *name : {"bw", "mono", "contrast", "safe"}) {
        const std::vector<std::string> b = broken(name, pairs_of(name));
        EXPECT_TRUE(b.empty()) << name << ":" << listed(b);
    }
}

// The promises are not empty words: the built-in palette breaks each of them, where it is
// known to (black on blue for closed menu items; the warnings on the ordinary blue, yellow
// text near white to a tritanope; red on light grey below 4.5:1 for a deuteranope).
TEST(Palettes, TheBuiltInPaletteBreaksTheirPromises) {
    const Pairs builtin = pairs_of("builtin");
    for (const char *name : {"bw", "mono", "contrast", "safe"}) EXPECT_FALSE(broken(name, builtin).empty()) << name;
    const std::string safe = listed(broken("safe", builtin));
    for (const char *part : {"entry 3: ", "entry 33: ", "entry 12: like entry 23 with tritanopia"})
        EXPECT_NE(safe.find(part), std::string::npos) << part << " in" << safe;
}

// Every palette is one the selector could have set (backgrounds 0-7), and nothing in it
// vanishes: no text in its own background, and the progress bar, drawn black on entry 38's
// background, never on black.
TEST(Palettes, EveryPaletteIsOneTheSelectorCanSet) {
    for (const Palette &pal : Palettes) {
        const Pairs p = pairs_of(pal.name);
        for (int e = 0; e < SIZE; ++e) {
            EXPECT_TRUE(p[std::size_t(e)].col >= 0 && p[std::size_t(e)].col <= 15) << pal.name << " " << e;
            EXPECT_TRUE(p[std::size_t(e)].gnd >= 0 && p[std::size_t(e)].gnd <= 7) << pal.name << " " << e;
            EXPECT_NE(p[std::size_t(e)].col, p[std::size_t(e)].gnd) << pal.name << " " << e;
        }
        EXPECT_NE(p[38].gnd, 0) << pal.name;
    }
    EXPECT_EQ(PaletteNamed("nosuch"), nullptr);
}

}  // namespace
