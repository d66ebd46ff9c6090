// The frame writer: screen images as terminal output, read back through a terminal emulator.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/cp866.h"
#include "platform/terminal/colour_policy.h"
#include "platform/terminal/frame_writer.h"
#include "platform/terminal_vterm.h"
#include "platform/vga.h"

namespace {

using term::Colours;

// Every character and every attribute on one screen: cell i holds byte i % 256 on attribute
// (i * 7) % 256, so that each attribute meets many characters.
void every_cell(std::uint8_t *img) {
    for (int i = 0; i < 2000; ++i) {
        img[2 * i] = std::uint8_t(i % 256);
        img[2 * i + 1] = std::uint8_t(i * 7 % 256);
    }
}

bool blank(std::uint8_t ch) { return ch == 0x00 || ch == 0x20 || ch == 0xFF; }

// The emulator shows img at (left, top) as a PC screen would, with blinking cells in the
// given phase: characters, and colours in exact VGA RGB.
::testing::AssertionResult shows(const vt::Emulator &e, const std::uint8_t *img, int left, int top, bool blink_on) {
    for (int i = 0; i < 2000; ++i) {
        const int col = left + i % 80, row = top + i / 80;
        const std::uint8_t ch = img[2 * i], attr = img[2 * i + 1];
        const bool hidden = (attr & 0x80) && !blink_on;
        const char32_t want = hidden ? U' ' : cp866::to_unicode[ch];
        const auto c = e.cell(col, row);
        const char32_t got = c.ch == 0 ? U' ' : c.ch;
        const std::uint32_t bg = vga::rgb[attr >> 4 & 7], fg = vga::rgb[attr & 15];
        if (got != want || c.bg != bg || (!hidden && !blank(ch) && c.fg != fg)) {
            char buf[200];
            std::snprintf(buf, sizeof buf,
                          "cell %d,%d (byte %02X attr %02X): shows U+%04X fg %06X bg %06X, "
                          "wanted U+%04X fg %06X bg %06X",
                          i % 80 + 1, i / 80 + 1, ch, attr, unsigned(got), c.fg, c.bg, unsigned(want), fg, bg);
            return ::testing::AssertionFailure() << buf;
        }
    }
    return ::testing::AssertionSuccess();
}

struct Writer {
    term::Glyphs glyphs = term::glyphs_for("UTF-8");
    term::Layout layout;
    term::Shown shown;
    term::Cursor cursor;
    Writer(int cols, int rows) {
        layout.glyphs = &glyphs;
        layout.cols = cols;
        layout.rows = rows;
        layout.left = (cols - 80) / 2;
        layout.top = (rows - 25) / 2;
    }
    std::string frame(const std::uint8_t *img, bool blink_on = true) {
        std::string out;
        term::write_frame(out, shown, img, blink_on, cursor, layout);
        return out;
    }
};

TEST(TerminalFrame, EveryCharacterAndColourShowsExactly) {
    std::uint8_t img[4000];
    every_cell(img);
    vt::Emulator e(25, 80);
    Writer w(80, 25);
    e.feed(w.frame(img));
    EXPECT_TRUE(shows(e, img, 0, 0, true));
}

TEST(TerminalFrame, LargerTerminalShowsTheScreenCentred) {
    std::uint8_t img[4000];
    every_cell(img);
    vt::Emulator e(31, 100);
    Writer w(100, 31);
    e.feed(w.frame(img));
    EXPECT_TRUE(shows(e, img, 10, 3, true));
    EXPECT_EQ(e.cell(9, 3).ch, 0u);  // the border stays empty
    EXPECT_EQ(e.cell(90, 3).ch, 0u);
}

TEST(TerminalFrame, BlinkingCellsAlternateAndOnlyTheyAreRewritten) {
    std::uint8_t img[4000];
    for (int i = 0; i < 4000; i += 2) {
        img[i] = 'x';
        img[i + 1] = 0x1E;
    }
    img[2 * 205] = 'B';
    img[2 * 205 + 1] = 0xCE;  // yellow on red, blinking
    img[2 * 1500] = 0xDB;
    img[2 * 1500 + 1] = 0x9F;
    vt::Emulator e(25, 80);
    Writer w(80, 25);
    e.feed(w.frame(img, true));
    ASSERT_TRUE(shows(e, img, 0, 0, true));

    const std::string off = w.frame(img, false);
    e.feed(off);
    EXPECT_TRUE(shows(e, img, 0, 0, false));
    EXPECT_EQ(e.cell(205 % 80, 205 / 80).bg, vga::rgb[4]);
    EXPECT_LT(off.size(), 200u) << "two blinking cells";
    const std::string on = w.frame(img, true);
    e.feed(on);
    EXPECT_TRUE(shows(e, img, 0, 0, true));
    std::printf("bytes for a blink step of two cells: %zu, %zu\n", off.size(), on.size());
    EXPECT_EQ(w.frame(img, true), "") << "nothing changed, nothing written";
}

// An idle screen's blink costs a backspace and the character a step, the marker written last
// in the frame that moved it, its colours left in force; in the last column the cursor goes
// back to it instead.
TEST(TerminalFrame, TheIdleBlinkIsABackspaceAndTheCharacter) {
    for (const int marker : {1000, 1039, 1079}) {
        SCOPED_TRACE("the marker in column " + std::to_string(marker % 80 + 1));
        std::uint8_t img[4000];
        every_cell(img);
        for (int i = 0; i < 2000; ++i) img[2 * i + 1] &= 0x7F;
        vt::Emulator e(25, 80);
        Writer w(80, 25);
        e.feed(w.frame(img));
        img[2 * 520] = 'a';
        img[2 * marker] = 'X';
        img[2 * marker + 1] = 0x9E;  // yellow on blue, blinking
        e.feed(w.frame(img));
        for (const bool blink_on : {false, true, false, true}) {
            const std::string step = w.frame(img, blink_on);
            e.feed(step);
            EXPECT_TRUE(shows(e, img, 0, 0, blink_on));
            if (marker % 80 != 79) {
                EXPECT_EQ(step, blink_on ? "\bX" : "\b ");
            } else {
                EXPECT_EQ(step, blink_on ? "\x1b[80GX" : "\x1b[80G ");
            }
        }
    }
}

TEST(TerminalFrame, TwoCellChangeStaysSmallInTrueColour) {
    std::uint8_t img[4000];
    every_cell(img);
    vt::Emulator e(25, 80);
    Writer w(80, 25);
    e.feed(w.frame(img));
    // A marker step: one cell loses the marker, one far away gets it, both in new colours.
    img[2 * 333] = 0x20;
    img[2 * 333 + 1] = 0x17;
    img[2 * 1777] = 0x10;
    img[2 * 1777 + 1] = 0x7F;
    const std::string step = w.frame(img);
    e.feed(step);
    EXPECT_TRUE(shows(e, img, 0, 0, true));
    std::printf("bytes for a two-cell change in true colour: %zu\n", step.size());
    EXPECT_LT(step.size(), 200u);
}

// Whether the bytes hold a control sequence ESC [ n final with a number n.
bool sends(const std::string &out, char final) {
    for (std::size_t i = out.find("\x1b["); i != std::string::npos; i = out.find("\x1b[", i + 1)) {
        std::size_t j = i + 2;
        while (j < out.size() && out[j] >= '0' && out[j] <= '9') ++j;
        if (j < out.size() && out[j] == final && j > i + 2) return true;
    }
    return false;
}
// Cells erased (ECH, or EL to the row's end); a character repeated (REP).
bool erases(const std::string &out) { return sends(out, 'X') || out.find("\x1b[K") != std::string::npos; }
bool repeats(const std::string &out) { return sends(out, 'b'); }
// A REP right after a character of more than one byte, which tmux does not repeat.
bool repeats_after_multibyte(const std::string &out) {
    for (std::size_t i = out.find("\x1b["); i != std::string::npos; i = out.find("\x1b[", i + 1)) {
        std::size_t j = i + 2;
        while (j < out.size() && out[j] >= '0' && out[j] <= '9') ++j;
        if (j < out.size() && out[j] == 'b' && i > 0 && static_cast<unsigned char>(out[i - 1]) >= 0x80) return true;
    }
    return false;
}

// Frames of many shapes, each read back through the emulator: the shortest cursor moves, the
// cells written across short gaps, blanks erased where the terminal erases in the colours in
// force, in a terminal of the screen's size and in a bigger one.
TEST(TerminalFrame, ShortMovesAndErasesDrawTheSameScreen) {
    struct Change {
        const char *what;
        int first, count;  // cells first .. first + count - 1
        std::uint8_t ch, attr;
        std::uint8_t head = 0, tail = 0;  // other characters in the first and last cells
        int moved = 0;                    // 1: the cells take the image's cells a column left of them; -1: right
        int rows = 1;                     // the same change on this many rows from the first's down
    };
    const Change changes[] = {
        {"one cell", 85, 1, 'a', 0x1E},
        {"the cell after it", 86, 1, 'b', 0x1E},
        {"a cell two further on", 89, 1, 'c', 0x1E},
        {"a cell back on the row", 81, 1, 'd', 0x1E},
        {"the row's first cell", 80, 1, 'e', 0x2F},
        {"the same column, rows down", 880, 1, 'f', 0x2F},
        {"a long run of blanks", 400, 60, ' ', 0x40},
        {"blanks to the row's end", 1230, 50, ' ', 0x30},
        {"blanks inside a run of letters", 1600, 40, ' ', 0x10, 'L', 'L'},
        {"a whole row of blanks", 1920, 80, ' ', 0x00},
        {"the last cell", 1999, 1, 'z', 0x4E},
        {"the first cell", 0, 1, 'y', 0x4E},
        {"blanks over the blanks, another colour", 410, 30, ' ', 0x60},
        {"blinking blanks", 500, 20, 'q', 0xC0},
        {"one character many times", 700, 30, '=', 0x1F},
        {"a box line", 1000, 40, 0xCD, 0x1F},
        {"a box line to its corner in the last column", 1050, 70, 0xCD, 0x1E, 0xCB, 0xBB},
        {"a row's cells moved a column right", 1205, 30, 0, 0, 0, 0, 1},
        {"a row's cells moved a column left", 1285, 30, 0, 0, 0, 0, -1},
        {"a window's rows moved right", 165, 40, 0, 0, 0, 0, 1, 6},
        {"a window's rows moved left to the first column", 400, 50, 0, 0, 0, 0, -1, 4},
        {"rows moved right to the last column", 152, 8, 0, 0, 0, 0, 1, 2},
    };
    using term::Repeat;
    struct Setup {
        int cols, rows;
        bool erase;
        Repeat repeat;
        bool shift;
    };
    const char *const repeat_names[] = {"", ", repeating one-byte characters", ", repeating every character"};
    for (const Setup &setup : {Setup{80, 25, true, Repeat::Every, true}, Setup{80, 25, false, Repeat::None, false},
                               Setup{80, 25, true, Repeat::Ascii, false}, Setup{100, 31, true, Repeat::None, true},
                               Setup{100, 31, false, Repeat::Every, false}}) {
        SCOPED_TRACE(std::to_string(setup.cols) + " x " + std::to_string(setup.rows) +
                     (setup.erase ? ", erasing" : ", no erasing") + repeat_names[int(setup.repeat)] +
                     (setup.shift ? ", inserting and deleting" : ""));
        std::uint8_t img[4000];
        every_cell(img);
        vt::Emulator e(setup.rows, setup.cols);
        Writer w(setup.cols, setup.rows);
        w.layout.erase = setup.erase;
        w.layout.repeat = setup.repeat;
        w.layout.shift = setup.shift;
        const int left = (setup.cols - 80) / 2, top = (setup.rows - 25) / 2;
        e.feed(w.frame(img));
        ASSERT_TRUE(shows(e, img, left, top, true));
        for (const Change &c : changes) {
            for (int r = 0; r < c.rows; ++r) {
                const int first = c.first + 80 * r, end = first + c.count;
                if (c.moved != 0) {
                    std::uint8_t was[4000];
                    std::memcpy(was, img, sizeof was);
                    for (int i = first; i < end; ++i) {
                        img[2 * i] = was[2 * (i - c.moved)];
                        img[2 * i + 1] = was[2 * (i - c.moved) + 1];
                    }
                    continue;
                }
                for (int i = first; i < end; ++i) {
                    img[2 * i] = i == first && c.head ? c.head : i == end - 1 && c.tail ? c.tail : c.ch;
                    img[2 * i + 1] = c.attr;
                }
            }
            for (const bool blink_on : {false, true}) {
                const std::string out = w.frame(img, blink_on);
                e.feed(out);
                EXPECT_TRUE(shows(e, img, left, top, blink_on)) << c.what;
                // Moved cells are moved by the terminal where it can, not written again.
                if (c.moved != 0 && !blink_on) {
                    EXPECT_EQ(out.find("\x1b[P") != std::string::npos, setup.shift) << c.what;
                }
                // A long run of blanks is erased, not written, where the terminal allows it.
                if (c.ch == ' ' && c.count >= 30 && !blink_on) {
                    EXPECT_EQ(erases(out), setup.erase) << c.what;
                }
                // A long run of one character is repeated where the terminal repeats that
                // character: a box line only where it repeats every one.
                const bool one_byte = c.ch < 0x80;
                if (c.moved == 0 && c.ch != ' ' && c.count >= 30 && !blink_on) {
                    EXPECT_EQ(repeats(out), setup.repeat == Repeat::Every || (setup.repeat == Repeat::Ascii && one_byte))
                        << c.what;
                }
                if (setup.repeat != Repeat::Every) {
                    EXPECT_FALSE(repeats_after_multibyte(out)) << c.what;
                }
            }
        }
    }
}

// A screen all one blank colour is cleared in that colour, and what follows is drawn in the
// colours the clear left in force: a screen of letters on red, a blank black one, then one
// red cell on it.
TEST(TerminalFrame, TheFrameAfterAOneColourClearKeepsItsColours) {
    std::uint8_t img[4000];
    vt::Emulator e(25, 80);
    Writer w(80, 25);
    w.layout.erase = true;
    const auto fill = [&img](std::uint8_t ch, std::uint8_t attr) {
        for (int i = 0; i < 2000; ++i) {
            img[2 * i] = ch;
            img[2 * i + 1] = attr;
        }
    };
    fill('R', 0x4F);
    e.feed(w.frame(img));
    ASSERT_TRUE(shows(e, img, 0, 0, true)) << "the red screen";
    fill(' ', 0x00);
    const std::string black = w.frame(img);
    e.feed(black);
    ASSERT_TRUE(shows(e, img, 0, 0, true)) << "the black screen";
    EXPECT_NE(black.find("\x1b[2J"), std::string::npos) << "cleared, not written cell by cell";
    img[2 * 1000] = 'R';
    img[2 * 1000 + 1] = 0x4F;  // white on red
    e.feed(w.frame(img));
    EXPECT_TRUE(shows(e, img, 0, 0, true)) << "one red cell on the black screen";
}

// Only a frame that could be seen half drawn goes inside the synchronized update: not one of
// one run, nor a short one; a longer one of more runs does.
TEST(TerminalFrame, OnlyFramesThatCouldTearAreSynchronized) {
    std::uint8_t img[4000];
    every_cell(img);
    Writer w(80, 25);
    EXPECT_EQ(w.frame(img).rfind("\x1b[?2026h", 0), 0u) << "the first frame";
    for (int i = 80; i < 160; ++i) img[2 * i] = '!';  // the whole of row 2
    EXPECT_EQ(w.frame(img).find("\x1b[?2026"), std::string::npos) << "one long run";
    img[2 * 100] = 'y';
    img[2 * 900] = 'y';
    EXPECT_EQ(w.frame(img).find("\x1b[?2026"), std::string::npos) << "two cells";
    for (int i = 0; i < 2000; i += 2) img[2 * i] = 'z';
    const std::string many = w.frame(img);
    EXPECT_EQ(many.rfind("\x1b[?2026h", 0), 0u) << "every other cell";
    EXPECT_EQ(many.substr(many.size() - 8), "\x1b[?2026l");
}

// Only Esc and the cursor's own moves back (CR, BS) among the control bytes.
TEST(TerminalFrame, NoControlByteButEscapeInAnyMode) {
    std::uint8_t img[4000];
    every_cell(img);
    for (Colours mode : {Colours::True, Colours::X256, Colours::Ansi16, Colours::Console}) {
        for (const char *codeset : {"UTF-8", "ANSI_X3.4-1968", "KOI8-R", "ISO-8859-1"}) {
            Writer w(80, 25);
            w.glyphs = term::glyphs_for(codeset);
            w.layout.colours = mode;
            w.cursor = {term::Shape::High, 5, 7};
            std::string out = w.frame(img, true) + w.frame(img, false);
            for (const char ch : out) {
                const std::uint8_t b = std::uint8_t(ch);
                ASSERT_TRUE(b >= 0x20 || b == 0x1B || b == '\r' || b == '\b')
                    << "byte " << int(b) << " in mode " << int(mode) << ", codeset " << codeset;
            }
        }
    }
}

TEST(TerminalFrame, TheColourModeFollowsTheTerminalsSigns) {
    // Terminfo entries as the database has them.
    terminfo::Entry none;  // a type the database does not know
    terminfo::Entry x256{.found = true, .cursor = true, .colors = 256};
    terminfo::Entry x16{.found = true, .cursor = true, .colors = 16};
    terminfo::Entry x8{.found = true, .cursor = true, .colors = 8};
    terminfo::Entry direct{.found = true, .cursor = true, .colors = 0x1000000, .direct = true};
    terminfo::Entry screen{.found = true, .cursor = true, .colors = 256};
    struct Case {
        const char *term, *colorterm;
        bool screen;  // inside GNU screen: STY, a screen TERM outside tmux, or its answer
        terminfo::Entry info;
        bool answered;  // the terminal said it keeps 24-bit colour
        Colours mode;
        bool probe;         // the terminal is asked
        bool tmux = false;  // inside tmux: TMUX, or its answer
    };
    const Case cases[] = {
        {"xterm-256color", "truecolor", false, x256, false, Colours::True, false},
        {"xterm-256color", "24bit", false, x256, false, Colours::True, false},
        {"xterm-256color", nullptr, false, x256, false, Colours::X256, true},
        {"xterm-256color", nullptr, false, x256, true, Colours::True, true},    // xterm, VTE, Konsole, kitty answer
        {"xterm-direct", nullptr, false, direct, false, Colours::True, false},  // RGB, Tc or setrgbf
        {"xterm-16color", nullptr, false, x16, false, Colours::Ansi16, true},
        {"xterm", nullptr, false, x8, false, Colours::Ansi16, true},
        {"st-256color", nullptr, false, x256, false, Colours::True, false},  // st answers nothing
        {"st", nullptr, false, x8, false, Colours::True, false},
        {"alacritty", nullptr, false, x256, false, Colours::True, false},  // nor does alacritty
        {"tmux-256color", "", false, x256, false, Colours::True, false, true},
        {"xterm-256color", nullptr, false, x256, false, Colours::True, false, true},  // tmux's TERM set by hand
        {"xterm", nullptr, false, x8, false, Colours::True, false, true},
        {"screen-256color", nullptr, false, screen, false, Colours::True, false, true},
        {"screen-256color", "truecolor", true, screen, false, Colours::X256, false},  // GNU screen 4
        {"screen-256color", nullptr, true, screen, true, Colours::X256, false},       // the outer terminal's answer
        {"xterm-256color", "truecolor", true, x256, false, Colours::X256, false},
        {"st-256color", nullptr, true, x256, false, Colours::X256, false},
        {"screen", nullptr, true, x8, false, Colours::Ansi16, false},
        {"screen-direct", nullptr, true, direct, false, Colours::True, false},
        {"linux", "truecolor", false, x8, false, Colours::Console, false},
        {"vt100", nullptr, false, none, false, Colours::Ansi16, true},
        {"xterm-unknown", nullptr, false, none, false, Colours::X256, true},
        {"xterm-kitty", "truecolor", false, none, false, Colours::True, false},
        {nullptr, nullptr, false, none, false, Colours::Ansi16, true},
    };
    for (const Case &c : cases) {
        term::ColourSigns s{c.term, c.colorterm, c.screen, c.info, c.answered};
        s.in_tmux = c.tmux;
        const std::string what = std::string(c.term ? c.term : "(no TERM)") +
                                 " COLORTERM=" + (c.colorterm ? c.colorterm : "(unset)") + (c.screen ? " in screen" : "") +
                                 (c.tmux ? " in tmux" : "") + (c.answered ? ", answered" : "");
        EXPECT_EQ(term::colours_for(s), c.mode) << what;
        // The probe's answer is only sought where it can change the mode.
        if (!c.answered) {
            EXPECT_EQ(term::worth_probing(s), c.probe) << what;
        }
    }
}

TEST(TerminalFrame, GnuScreenIsToldFromTmux) {
    struct Case {
        const char *sty, *term, *tmux;
        bool screen;
    };
    const Case cases[] = {
        {"1234.pts-0.host", "screen.xterm-256color", nullptr, true},
        {"1234.pts-0.host", "xterm-256color", nullptr, true},            // TERM set by hand inside screen
        {nullptr, "screen-256color", nullptr, true},                     // ssh from inside screen: no STY
        {nullptr, "screen-256color", "/tmp/tmux-0/default,1,0", false},  // tmux's default TERM
        {nullptr, "tmux-256color", "/tmp/tmux-0/default,1,0", false},
        {nullptr, "xterm-256color", nullptr, false},
        {"", "xterm-256color", nullptr, false},
        {nullptr, nullptr, nullptr, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(term::in_gnu_screen(c.sty, c.term, c.tmux), c.screen)
            << (c.sty ? c.sty : "no STY") << ", " << (c.term ? c.term : "no TERM") << ", " << (c.tmux ? "TMUX" : "no TMUX");
}

TEST(TerminalFrame, ColourModesNameTheRightColours) {
    EXPECT_EQ(term::ansi_of(1), 4);  // blue
    EXPECT_EQ(term::ansi_of(4), 1);  // red
    EXPECT_EQ(term::ansi_of(6), 3);  // brown: ANSI yellow
    EXPECT_EQ(term::ansi_of(9), 12);
    EXPECT_EQ(term::ansi_of(14), 11);
    EXPECT_EQ(term::xterm256_of(1), 19);    // 0000AA: 0000AF
    EXPECT_EQ(term::xterm256_of(6), 130);   // AA5500: AF5F00
    EXPECT_EQ(term::xterm256_of(15), 231);  // FFFFFF
}

// Yellow on red in each colour mode, as normal vision sees it and as a deuteranope does:
// FFFA61 on 6B5E00, exactly in 24-bit colour, else the nearest the mode has (the xterm colours
// 227 and 58, yellow on brown of the sixteen). A vision changes the colours only: the frame
// draws the same cells.
TEST(TerminalFrame, EachColourModeSendsTheColoursTheVisionSees) {
    std::uint8_t img[4000] = {};
    img[0] = 'A';
    img[1] = 0x4E;  // yellow on red
    struct Case {
        Colours mode;
        vision::Kind vision;
        const char *sgr;
    };
    using vision::Kind;
    // clang-format off
    const Case cases[] = {
        {Colours::True,    Kind::Normal, "\x1b[38;2;255;255;85;48;2;170;0;0m"},
        {Colours::X256,    Kind::Normal, "\x1b[38;5;227;48;5;124m"},
        {Colours::Ansi16,  Kind::Normal, "\x1b[93;41m"},
        {Colours::Console, Kind::Normal, "\x1b[1;33;41m"},
        {Colours::True,    Kind::Deutan, "\x1b[38;2;255;250;97;48;2;107;94;0m"},
        {Colours::X256,    Kind::Deutan, "\x1b[38;5;227;48;5;58m"},
        {Colours::Ansi16,  Kind::Deutan, "\x1b[93;43m"},
        {Colours::Console, Kind::Deutan, "\x1b[1;33;43m"},
    };
    // clang-format on
    for (const Case &c : cases) {
        const std::string what = "mode " + std::to_string(int(c.mode)) + ", " + vision::word(c.vision);
        Writer w(80, 25);
        w.layout.colours = c.mode;
        w.layout.vision = c.vision;
        const std::string out = w.frame(img);
        EXPECT_NE(out.find(c.sgr), std::string::npos) << what;
        Writer plain(80, 25);
        plain.layout.colours = c.mode;
        vt::Emulator seen(25, 80), normal(25, 80);
        seen.feed(out);
        normal.feed(plain.frame(img));
        for (int row = 0; row < 25; ++row)
            EXPECT_EQ(seen.row_text(row), normal.row_text(row)) << what << ", row " << row + 1;
    }
}

TEST(TerminalFrame, CodesetsWithoutTheCharactersGetStandIns) {
    const term::Glyphs ascii = term::glyphs_for("ANSI_X3.4-1968");
    EXPECT_EQ(ascii[0xC9], "+");  // ╔
    EXPECT_EQ(ascii[0xCD], "-");  // ═
    EXPECT_EQ(ascii[0xBA], "|");  // ║
    EXPECT_EQ(ascii[0xDB], "#");  // █
    // The arrows point where theirs do; the shades are three characters of their own.
    EXPECT_EQ(ascii[0x11], "<");  // ◄
    EXPECT_EQ(ascii[0x10], ">");  // ►
    EXPECT_EQ(ascii[0x1E], "^");  // ▲
    EXPECT_EQ(ascii[0x1F], "v");  // ▼
    EXPECT_EQ(ascii[0xB0], ".");  // ░
    EXPECT_EQ(ascii[0xB1], ":");  // ▒
    EXPECT_EQ(ascii[0xB2], "%");  // ▓
    EXPECT_EQ(ascii['A'], "A");
    EXPECT_EQ(ascii[0x00], " ");
    const term::Glyphs koi8 = term::glyphs_for("KOI8-R");
    EXPECT_EQ(koi8[0xA4], "\xC4");  // д
    const term::Glyphs utf8 = term::glyphs_for("UTF-8");
    EXPECT_EQ(utf8[0xC9], "\xE2\x95\x94");
    EXPECT_EQ(utf8[0x00], " ");
    EXPECT_EQ(utf8[0x10], "\xE2\x96\xBA");  // ►, not a control byte
}

// Russian texts where the character set has no Cyrillic: ISO 9, a letter for a letter, its
// diacritics where the character set has them.
TEST(TerminalFrame, CyrillicIsTransliteratedWhereTheCodesetHasNone) {
    struct Case {
        const char *codeset;
        const char *text;   // UTF-8, every character in code page 866
        const char *shown;  // in the codeset's bytes
    };
    const Case cases[] = {
        {"ANSI_X3.4-1968", "основной экран", "osnovnoj ekran"},
        {"ANSI_X3.4-1968", "Жёлтый щит, юла, ящик, съезд, мышь", "Zeltyj sit, ula, asik, s\"ezd, mys'"},
        {"ISO-8859-1", "Жёлтый щит, юла, ящик, эхо", "Z\xEBltyj sit, \xFBla, \xE2sik, \xE8ho"},
        {"ANSI_X3.4-1968", "меню = рамка", "menu = ramka"},
        {"KOI8-R", "рамка", "\xD2\xC1\xCD\xCB\xC1"},  // a Cyrillic character set keeps Cyrillic
    };
    for (const Case &c : cases) {
        const term::Glyphs g = term::glyphs_for(c.codeset);
        std::string shown;
        const std::string text = c.text;
        for (std::size_t i = 0; i < text.size();)
            shown += g[std::size_t(cp866::from_unicode(cp866::next_utf8(text.data(), text.size(), i)))];
        EXPECT_EQ(shown, c.shown) << c.codeset << ": " << c.text;
    }
}

TEST(TerminalFrame, CursorIsPlacedShapedAndHidden) {
    std::uint8_t img[4000] = {};
    vt::Emulator e(25, 80);
    Writer w(80, 25);
    w.cursor = {term::Shape::Low, 12, 5};
    e.feed(w.frame(img));
    EXPECT_TRUE(e.cursor_visible);
    EXPECT_EQ(e.cursor_shape, VTERM_PROP_CURSORSHAPE_UNDERLINE);
    EXPECT_EQ(e.cursor().col, 11);
    EXPECT_EQ(e.cursor().row, 4);
    w.cursor = {term::Shape::High, 3, 20};
    e.feed(w.frame(img));
    EXPECT_EQ(e.cursor_shape, VTERM_PROP_CURSORSHAPE_BLOCK);
    EXPECT_EQ(e.cursor().col, 2);
    EXPECT_EQ(e.cursor().row, 19);
    w.cursor.shape = term::Shape::Hidden;
    e.feed(w.frame(img));
    EXPECT_FALSE(e.cursor_visible);
}

}  // namespace
