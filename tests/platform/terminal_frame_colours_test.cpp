// The colours the frame writer leaves on a terminal, read back as the terminal holds them: the
// index of one of the sixteen colours where a terminal has no more, and the terminal's own
// default around a screen smaller than the terminal.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/colour_vision.h"
#include "platform/terminal/frame_writer.h"
#include "platform/terminal_vterm.h"

namespace {

using term::Colours;
using vision::Kind;

struct Writer {
    term::Glyphs glyphs = term::glyphs_for("UTF-8");
    term::Layout layout;
    term::Shown shown;
    term::Cursor cursor;
    Writer(int cols, int rows, Colours mode) {
        layout.glyphs = &glyphs;
        layout.colours = mode;
        layout.cols = cols;
        layout.rows = rows;
        layout.left = (cols - 80) / 2;
        layout.top = (rows - 25) / 2;
    }
    std::string frame(const std::uint8_t *img) {
        std::string out;
        term::write_frame(out, shown, img, true, cursor, layout);
        return out;
    }
};

// The ANSI index (0-15) of each VGA colour number: ANSI has red in bit 0, VGA blue.
constexpr int kAnsiOf[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

// The VGA colour that shows each of the sixteen on a terminal of sixteen colours, as each
// vision sees it: as a foreground any of the sixteen, as a background one of the first eight.
// Worked out apart from the program: the nearest by sRGB distance to the colour the published
// matrices give (the colour-vision tests hold a sample of those), and for achromatopsia to
// the grey of the colour's luminance, among the greys alone (black, dark grey, grey, white): a
// brown background, nearer to some greys than black or grey is, would show colour where none is
// seen.
struct Seen {
    Kind kind;
    int fg[16];
    int bg[8];
};
// clang-format off
constexpr Seen kSeenIn16[] = {
    {Kind::Protan,   {0, 1, 6, 7, 8, 1, 6, 7, 8, 9, 14, 15, 8, 9, 14, 15},    {0, 1, 6, 7, 0, 1, 6, 7}},
    {Kind::Deutan,   {0, 1, 6, 7, 6, 8, 6, 7, 8, 9, 14, 15, 7, 7, 14, 15},    {0, 1, 6, 7, 6, 3, 6, 7}},
    {Kind::Tritan,   {0, 8, 3, 3, 4, 5, 12, 7, 8, 3, 11, 11, 12, 12, 15, 15}, {0, 1, 3, 3, 4, 5, 6, 7}},
    {Kind::Achromat, {0, 8, 7, 7, 8, 8, 8, 7, 8, 8, 15, 15, 7, 7, 15, 15},    {0, 0, 7, 7, 0, 7, 7, 7}},
};
// clang-format on

// Every foreground on every background nibble, one "X" each in cells 0-255: a background of
// 8-15 shows as its low three bits (blinking, here in the phase that shows the character).
TEST(TerminalFrameColours, EachColourUnderEachVisionIsSentAsTheSixteenColourCodeItShowsBy) {
    std::uint8_t img[4000] = {};
    for (int i = 0; i < 256; ++i) {
        img[2 * i] = 'X';
        img[2 * i + 1] = std::uint8_t(i);
    }
    for (const Colours mode : {Colours::Ansi16, Colours::Console})
        for (const Seen &s : kSeenIn16) {
            Writer w(80, 25, mode);
            w.layout.vision = s.kind;
            vt::Emulator e(25, 80);
            e.feed(w.frame(img));
            for (int i = 0; i < 256; ++i) {
                const int fg = i & 15, bg = i >> 4;
                const VTermScreenCell c = e.held_cell(i % 80, i / 80);
                const int want_fg = kAnsiOf[s.fg[fg]], want_bg = kAnsiOf[s.bg[bg & 7]];
                const bool console = mode == Colours::Console;
                const std::string what = std::string(console ? "console" : "16 colours") + ", " + vision::word(s.kind) +
                                         ", colour " + std::to_string(fg) + " on " + std::to_string(bg);
                ASSERT_TRUE(VTERM_COLOR_IS_INDEXED(&c.fg) && VTERM_COLOR_IS_INDEXED(&c.bg)) << what;
                // The Linux console shows a bright foreground as bold on one of the first eight.
                EXPECT_EQ(c.fg.indexed.idx, console ? want_fg & 7 : want_fg) << what << ": the foreground";
                EXPECT_EQ(c.attrs.bold != 0, console && want_fg >= 8) << what << ": bold";
                EXPECT_EQ(c.bg.indexed.idx, want_bg) << what << ": the background";
            }
        }
}

// The first cell outside the screen that shows more than the terminal's own background; ""
// when none does.
std::string margin_not_plain(const vt::Emulator &e, const term::Layout &l) {
    for (int row = 0; row < e.rows(); ++row)
        for (int col = 0; col < e.cols(); ++col) {
            if (col >= l.left && col < l.left + 80 && row >= l.top && row < l.top + 25) continue;
            const VTermScreenCell c = e.held_cell(col, row);
            if (c.chars[0] != 0 || !VTERM_COLOR_IS_DEFAULT_BG(&c.bg) || c.attrs.reverse)
                return "terminal cell " + std::to_string(col) + "," + std::to_string(row);
        }
    return "";
}

// Every cell of img in one attribute.
void fill(std::uint8_t *img, std::uint8_t ch, std::uint8_t attr) {
    for (int i = 0; i < 2000; ++i) img[2 * i] = ch, img[2 * i + 1] = attr;
}

// A window of text on rows 3-12, 40 columns from column from + 1, and blanks of its colour
// after it to the end of each of its rows.
void window(std::uint8_t *img, int from, std::uint8_t attr) {
    const char *text = "The quick brown fox jumps over the lazy dog, 0123456789";
    for (int row = 2; row < 12; ++row)
        for (int col = from; col < 80; ++col) {
            const int i = row * 80 + col, k = col - from + row;
            img[2 * i] = col < from + 40 ? std::uint8_t(text[k % 55]) : ' ';
            img[2 * i + 1] = attr;
        }
}

// A screen smaller than the terminal stands centred in it, and what lies around it keeps the
// terminal's own background through every way the writer has of changing cells: the clear of
// a first frame and of one after a resize, blanks erased to a row's end or for a count, cells
// repeated, rows shifted a column, each after colours that the terminal would erase in.
TEST(TerminalFrameColours, TheCellsAroundAScreenKeepTheTerminalsOwnBackground) {
    struct Size {
        int cols, rows;
    };
    for (const Colours mode : {Colours::True, Colours::Ansi16})
        for (const Size size : {Size{81, 25}, Size{100, 31}, Size{101, 26}}) {
            Writer w(size.cols, size.rows, mode);
            w.layout.erase = w.layout.shift = true;
            w.layout.repeat = term::Repeat::Every;
            vt::Emulator e(size.rows, size.cols);
            std::uint8_t img[4000];
            const auto step = [&](const char *what) {
                e.feed(w.frame(img));
                const std::string at = std::to_string(size.cols) + " x " + std::to_string(size.rows) + ", mode " +
                                       std::to_string(int(mode)) + ", " + what;
                EXPECT_EQ(margin_not_plain(e, w.layout), "") << at;
                // The screen itself as a first frame without erasing draws it: an erased cell is
                // a blank, whose foreground nobody sees.
                Writer fresh(size.cols, size.rows, mode);
                vt::Emulator whole(size.rows, size.cols);
                whole.feed(fresh.frame(img));
                for (int i = 0; i < 2000; ++i) {
                    const int col = w.layout.left + i % 80, row = w.layout.top + i / 80;
                    vt::Emulator::Cell got = e.cell(col, row), want = whole.cell(col, row);
                    for (vt::Emulator::Cell *c : {&got, &want})
                        if (c->ch == 0 || c->ch == U' ') c->ch = U' ', c->fg = 0;
                    ASSERT_EQ(got, want) << at << ", screen cell " << i % 80 + 1 << "," << i / 80 + 1;
                }
            };
            fill(img, ' ', 0x17);
            step("blanks on blue");
            window(img, 20, 0x4E);
            step("a window whose rows end in blanks");
            fill(img, ' ', 0x17);
            window(img, 19, 0x4E);
            step("the window a column left");
            fill(img, ' ', 0x17);
            window(img, 20, 0x4E);
            step("and back");
            fill(img, '=', 0x3F);
            step("a screen of one character, repeated");
            w.shown.valid = false;
            fill(img, ' ', 0x60);
            step("after a resize, blanks on brown");
        }
}

}  // namespace
