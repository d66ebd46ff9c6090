// Lines of text on standard output: colour only on a terminal without NO_COLOR, exact VGA
// colours or the sixteen ANSI ones, blinking for a background of 8-15, and the texts of code
// page 866 in the locale's character set.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/cp866.h"
#include "platform/text/text_out.h"
#include "support/screen.h"

namespace {

using term::Colours;

TEST(TextOut, ColourOnlyOnATerminalWithoutNoColor) {
    const terminfo::Entry x256{.found = true, .cursor = true, .colors = 256};
    const terminfo::Entry direct{.found = true, .cursor = true, .colors = 0x1000000, .direct = true};
    struct Case {
        bool terminal;
        const char *no_color, *term, *colorterm;
        terminfo::Entry info;
        std::optional<Colours> want;
    };
    const Case cases[] = {
        {false, nullptr, "xterm-256color", "truecolor", x256, std::nullopt},  // a pipe or a file
        {true, "1", "xterm-256color", "truecolor", x256, std::nullopt},
        {true, "", "xterm-256color", "truecolor", x256, Colours::True},  // NO_COLOR set but empty
        {true, nullptr, "xterm-256color", "24bit", x256, Colours::True},
        {true, nullptr, "xterm-direct", nullptr, direct, Colours::True},    // terminfo says so
        {true, nullptr, "xterm-256color", nullptr, x256, Colours::Ansi16},  // 256 colours: the sixteen
        {true, nullptr, "linux", nullptr, {}, Colours::Ansi16},
        {true, nullptr, nullptr, nullptr, {}, Colours::Ansi16},
    };
    for (const Case &c : cases) {
        const term::ColourSigns signs{.term = c.term, .colorterm = c.colorterm, .info = c.info};
        const auto got = platform::text_colours(c.terminal, c.no_color, signs);
        EXPECT_EQ(got, c.want) << "terminal " << c.terminal << ", NO_COLOR " << (c.no_color ? c.no_color : "unset")
                               << ", TERM " << (c.term ? c.term : "unset");
    }
}

TEST(TextOut, PaintedInThePairAndBackToTheDefaults) {
    platform::TextOut o;
    o.glyphs = term::glyphs_for("UTF-8");
    struct Case {
        std::optional<Colours> colours;
        int fg, bg;
        std::string want;
    };
    const Case cases[] = {
        {std::nullopt, 14, 1, "тест"},
        {Colours::Ansi16, 14, 1, "\x1b[0m\x1b[93;44mтест\x1b[0m"},    // VGA blue is ANSI 4
        {Colours::Ansi16, 0, 12, "\x1b[0;5m\x1b[30;41mтест\x1b[0m"},  // 8-15: blinking on 4
        {Colours::True, 14, 1, "\x1b[0m\x1b[38;2;255;255;85;48;2;0;0;170mтест\x1b[0m"},
        {Colours::True, 15, 9, "\x1b[0;5m\x1b[38;2;255;255;255;48;2;0;0;170mтест\x1b[0m"},
    };
    for (const Case &c : cases) {
        o.colours = c.colours;
        EXPECT_EQ(vt::printable(platform::painted(o, "тест"_866, c.fg, c.bg)), vt::printable(c.want))
            << c.fg << " on " << c.bg;
    }
}

TEST(TextOut, TextsInTheLocalesCharacterSet) {
    platform::TextOut o;
    o.glyphs = term::glyphs_for("UTF-8");
    EXPECT_EQ(platform::shown(o, "; меню = рамка"_866), "; меню = рамка");
    // A control byte never reaches the terminal: it shows as the PC's glyph for it.
    EXPECT_EQ(platform::shown(o, "A\x1b\r"), "A←♪");
    o.glyphs = term::glyphs_for("ANSI_X3.4-1968");
    EXPECT_EQ(platform::shown(o, "основной экран"_866), "osnovnoj ekran");
}

}  // namespace
