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

}  // namespace
