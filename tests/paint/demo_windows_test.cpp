// The demo windows of the dialogs, panels and tools: each painted alone, as the program
// creates it, and compared with its picture. Every colour entry has its own attribute, so
// the letter rows tell which entry painted each cell.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "common/colours.h"
#include "paint/paint.h"
#include "platform/cp866.h"
#include "support/demo.h"
#include "support/screen.h"
#include "wnd/wnd.h"

namespace {

// Not a colour entry: the progress bar's black on the background of entry 38.
constexpr int kBar = -1;

// One window and its expected picture. The rows of chars are UTF-8, where a box-drawing character
// takes three bytes, while colours holds one ASCII letter for each cell, so the two line up by
// cell and not by byte.
struct Case {
    const char *name;
    // Index into WP and W, which is not the position in the array below: Prc is demo window 15 but
    // element 9.
    int index;
    std::vector<std::string> chars;
    std::vector<std::string> colours;
    std::map<char, int> legend;  // letter to colour entry, or kBar
};

// Names the case in gtest's messages in place of its bytes.
void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

// clang-format off
const Case cases[] = {
    {"Inp", 2,
     {"╔═══════════════════════╗",
      "║1234567 - Input String ║",
      "╚═══════════════════════╝"},
     {"iiiiiiiiiiiiiiiiiiiiiiiii",
      "iiiiiiiiiiiiiiiiiiiiiiiii",
      "iiiiiiiiiiiiiiiiiiiiiiiii"},
     {{'i', 10}}},
    {"War", 6,
     {"╔═════════════════╗",
      "║  It's Warning...║",
      "╚═════════════════╝"},
     {"mmmmmmmmmmmmmmmmmmm",
      "mmmmmmmmmmmmmmmmmmm",
      "mmmmmmmmmmmmmmmmmmm"},
     {{'m', 12}}},
    {"Err", 7,
     {"╔═════════════════╗",
      "║  Hard Error !!! ║",
      "╚═════════════════╝"},
     {"sssssssssssssssssss",
      "sssssssssssssssssss",
      "sssssssssssssssssss"},
     {{'s', 13}}},
    {"Fln", 8,
     {"╔══════════════════════╗",
      "║ File Name: vegu.col  ║",
      "╚══════════════════════╝"},
     {"ffffffffffffffffffffffff",
      "fppppppppppppnnnnnnnnfff",
      "ffffffffffffffffffffffff"},
     {{'f', 14}, {'p', 15}, {'n', 16}}},
    {"Dir", 9,
     {R"(╔C:\VEGU\CHROMSET═══════════════════════════╗)",
      "║                                           ║",
      R"(║..\        SELECTED.FLN    NOT--SEL.FLN    ║)",
      "║                                           ║",
      "║                                           ║",
      "║                                           ║",
      "║                                           ║",
      "║                                           ║",
      "║                                           ║",
      "║          Select Files Or Hit ESC          ║",
      "╚═══════════════════════════════════════════╝"},
     {"fttttttttttttttttffffffffffffffffffffffffffff",
      "fffffffffffffffffffffffffffffffffffffffffffff",
      "ffffffffffffssssssssssssfffffffffffffffffffff",
      "fffffffffffffffffffffffffffffffffffffffffffff",
      "fffffffffffffffffffffffffffffffffffffffffffff",
      "fffffffffffffffffffffffffffffffffffffffffffff",
      "fffffffffffffffffffffffffffffffffffffffffffff",
      "fffffffffffffffffffffffffffffffffffffffffffff",
      "fffffffffffffffffffffffffffffffffffffffffffff",
      "fcccccccccccccccccccccccccccccccccccccccccccf",
      "fffffffffffffffffffffffffffffffffffffffffffff"},
     {{'f', 17}, {'t', 18}, {'c', 19}, {'s', 20}}},
    {"Inf", 11,
     {"┌────── Breaf Info ───────┐",
      "│Device     │ VEGU/?      │",
      "│Chip       │ 27512       │",
      "│Voltage    │ 1000 V      │",
      "│Prog. Mode │ FAST!       │",
      "│Inversion: │             │",
      "│Address    │ NO          │",
      "│Data       │ NO          │",
      "└─────────────────────────┘"},
     {"fffffffttttttttttttffffffff",
      "fffffffffffffffffffffffffff",
      "fffffffffffffffffffffffffff",
      "fffffffffffffffffffffffffff",
      "fffffffffffffffffffffffffff",
      "fffffffffffffffffffffffffff",
      "fffffffffffffffffffffffffff",
      "fffffffffffffffffffffffffff",
      "fffffffffffffffffffffffffff"},
     {{'f', 23}, {'t', 22}}},
    {"Edt", 12,
     {"┌──────────┬───── Editor ────────────────┐",
      "│  Address │          Data               │",
      "├──────────┼─────────────────────────────┤",
      "│     00   │   01 02 03 04 05 06 08 09 10│",
      "│     08   │   11 11 22 33 44 55 12 44 55│",
      "│     0f   │   BL OC K0 BL OC K0 BL OC K0│",
      "│     10   │   02 33 ee ee d1 aa ea 00 12│",
      "└──────────┴─────────────────────────────┘"},
     {"fffffffffffffffffttttttttfffffffffffffffff",
      "ffffffffffffffffffffffffffffffffffffffffff",
      "ffffffffffffffffffffffffffffffffffffffffff",
      "ffffffddfffffffddddddddddddddddddddddddddf",
      "ffffffddfffffffddddddddddddddddddddddddddf",
      "ffffffbbfffffffbbbbbbbbbbbbbbbbbbbbbbbbbbf",
      "ffffffddfffffffddddddddddddddddddddddddddf",
      "ffffffffffffffffffffffffffffffffffffffffff"},
     {{'f', 24}, {'t', 25}, {'d', 26}, {'b', 27}}},
    {"Hlp", 13,
     {"╔═════════ Help ══════════╗",
      "║F1   - this help screen  ║",
      "║Esc  - back to the menu  ║",
      "║                         ║",
      "║F1   - this help screen  ║",
      "║Esc  - back to the menu  ║",
      "║                         ║",
      "║F1   - this help screen  ║",
      "║Esc  - back to the menu  ║",
      "╚═════════════════════════╝"},
     {"ffffffffffttttttfffffffffff",
      "fffffffffffffffffffffffffff",
      "fffffffffffffffffffffffffff",
      "fffffffffffffffffffffffffff",
      "fffffffffffffffffffffffffff",
      "fffffffffffffffffffffffffff",
      "fffffffffffffffffffffffffff",
      "fffffffffffffffffffffffffff",
      "fffffffffffffffffffffffffff",
      "fffffffffffffffffffffffffff"},
     {{'f', 28}, {'t', 29}}},
    {"Stt", 14,
     {"┌─◄ SELECTOR ►──┐",
      "│  ◄  L I N E  ►│",
      "│▲╔══╗══╤══╤══╗ │",
      "│ ║13║00│00│00║ │",
      "│C╚══╝──┼──┼──╢ │",
      "│ ║00│00│00│00║ │",
      "│H╟──┼──┼──┼──╢ │",
      "│ ║00│00│NO│NO║ │",
      "│I╟──┼──┼──┼──╢ │",
      "│ ║00│00│NO│NO║ │",
      "│P╚══╧══╧══╧══╝ │",
      "│ Chip 1, Line 1│",
      "└'+'- Add───────┘"},
     {"ffttttttttttttfff",
      "fffgggggggggggggf",
      "fggggggggggggggff",
      "ffgssgaagaagaagff",
      "fggggggggggggggff",
      "ffgaagaagaagaagff",
      "fggggggggggggggff",
      "ffgaagaagppgppgff",
      "fggggggggggggggff",
      "ffgaagaagppgppgff",
      "fggggggggggggggff",
      "ffggggggggggggggf",
      "fttttttttffffffff"},
     {{'f', 30}, {'t', 31}, {'g', 32}, {'a', 33}, {'p', 34}, {'s', 35}}},
    {"Prc", 15,
     {"┌────Process...────┐",
      "│                  │",
      "│ First Address 00 │",
      "│ Last  Address ff │",
      "│                  │",
      "│ ┌──────────────┐ │",
      "│ │███████░░░░░░░│ │",
      "│ └──────────────┘ │",
      "│                  │",
      "│   ESC-to Abort   │",
      "└──────────────────┘"},
     {"fffffttttttttttfffff",
      "ffffffffffffffffffff",
      "ffffffffffffffffffff",
      "ffffffffffffffffffff",
      "ffffffffffffffffffff",
      "ffbbbbbbbbbbbbbbbbff",
      "ffbbbbbbbbbbbbbbbbff",
      "ffbbbbbbbbbbbbbbbbff",
      "ffffffffffffffffffff",
      "fccccccccccccccccccf",
      "ffffffffffffffffffff"},
     {{'f', 38}, {'t', 36}, {'c', 37}, {'b', kBar}}},
    {"Dif", 16,
     {"╔═══════════════╤═══════════════╗",
      "║ Address in the│ Data in the   ║",
      "╟──────┬────────┼──────┬────────╢",
      "║ Chip │ Volume │ Chip │ Volume ║",
      "╟──────┼────────┼──────┼────────╢",
      "║ 16   │ 10     │ ee   │ e1     ║",
      "╚══════╧════════╧══════╧════════╝"},
     {"fffffffffffffffffffffffffffffffff",
      "fffffffffffffffffffffffffffffffff",
      "fffffffffffffffffffffffffffffffff",
      "fffffffffffffffffffffffffffffffff",
      "fffffffffffffffffffffffffffffffff",
      "fffffffffffffffffffffffffffffffff",
      "fffffffffffffffffffffffffffffffff"},
     {{'f', 39}}},
};
// clang-format on

// The picture of a case in the colours the palette holds now.
vt::Picture picture(const Case &c) {
    // Only real entry numbers go to vt::entries. kBar is -1 and names no entry of the palette, so
    // it is held back here and its attribute is added to the finished legend further down.
    std::map<char, int> entries;
    for (const auto &[letter, entry] : c.legend)
        if (entry != kBar) entries[letter] = entry;
    vt::Picture p{c.chars, c.colours, vt::entries(entries)};
    // An attribute byte keeps the background in its high four bits and the foreground in the low
    // four, so the background times 16 leaves the foreground at 0, black. With GM[38] at 9 this
    // gives 144, or 0x90.
    for (const auto &[letter, entry] : c.legend)
        if (entry == kBar) p.legend[letter] = std::uint8_t(static_cast<unsigned char>(GM[38]) * 16);
    return p;
}

// Both corners belong to the window, hence the added 1: columns 2 to 17 are 16 wide.
int width(int index) { return WP[index].x1 - WP[index].x0 + 1; }
int height(int index) { return WP[index].y1 - WP[index].y0 + 1; }

// Counts characters and not bytes: next_utf8 moves i past one whole character at each call, and n
// goes up once with it. The top row of War is 57 bytes long but gives 19, the number of cells it
// covers.
std::size_t characters(const std::string &utf8) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < utf8.size(); ++n) cp866::next_utf8(utf8.data(), utf8.size(), i);
    return n;
}

// gtest builds a new object of this class for every test and every case, so tables and m are
// constructed afresh each time, tables first, and destroyed in the reverse order.
class DemoWindow : public ::testing::TestWithParam<Case> {
protected:
    vt::DemoTables tables;
    vt::Machine m;
};

// A picture compares only the cells it names: each must cover the window exactly.
TEST_P(DemoWindow, PictureCoversTheWholeWindow) {
    const Case &c = GetParam();
    // The two row counts must agree before the loop starts, since it indexes colours by the rows
    // of chars. ASSERT ends the test here, where EXPECT would go on and could read past the end.
    ASSERT_EQ(int(c.chars.size()), height(c.index));
    ASSERT_EQ(c.colours.size(), c.chars.size());
    for (std::size_t r = 0; r < c.chars.size(); ++r) {
        EXPECT_EQ(int(characters(c.chars[r])), width(c.index)) << "row " << r + 1;
        // Colour letters are one byte each, so size() is already the number of cells.
        EXPECT_EQ(int(c.colours[r].size()), width(c.index)) << "colour row " << r + 1;
    }
}

TEST_P(DemoWindow, PaintsItsPicture) {
    const Case &c = GetParam();
    // The comparison takes the window number that paint_demo_window returns, not the demo index;
    // the two are different numberings, joined by W.
    EXPECT_TRUE(vt::window_matches(vt::paint_demo_window(c.index), picture(c)));
}

// A repaint leaves nothing of what the window held before, and paints the same again.
TEST_P(DemoWindow, RepaintCoversEveryCell) {
    const Case &c = GetParam();
    const int num = vt::paint_demo_window(c.index);
    // Fills the window with a character and colours foreign to the picture, so that a cell the
    // painter skips shows up as a mismatch.
    SetWindow(num, 1, 1, width(c.index), height(c.index), 'x', 15, 7);
    WP[c.index].func(c.index);
    // The first call has to cover the filling; this second one starts from the finished picture,
    // and would show a painter whose result depends on what is already in the window.
    WP[c.index].func(c.index);
    EXPECT_TRUE(vt::window_matches(num, picture(c)));
}

// Moved to the bottom right of the area the movable windows keep to, as the digit keys
// move it, a window repaints the same picture.
TEST_P(DemoWindow, SamePictureAfterAMove) {
    const Case &c = GetParam();
    const int num = vt::paint_demo_window(c.index);
    AllWindows &d = WP[c.index];
    // Puts the right edge on column 80 and the bottom on row 23. Inf, 27 wide and 9 high, goes to
    // column 54, row 15.
    const int x = 80 - width(c.index) + 1, y = 23 - height(c.index) + 1;
    // A window already in that corner would make the test prove nothing. One changed coordinate is
    // enough: Dif stays on row 17 and only its column changes, from 20 to 48.
    ASSERT_TRUE(x != d.x0 || y != d.y0);
    ASSERT_EQ(MoveWindow(num, x, y), 1);
    // The far edge moves before the near one, because the distance is taken from the old x0. For
    // Dif it is 48 - 20 = 28, which brings x1 from 52 to 80; with x0 set first the distance would
    // be 0 and the width would be lost. The same holds for y1 and y0.
    d.x1 += x - d.x0;
    d.x0 = x;
    d.y1 += y - d.y0;
    d.y0 = y;
    // The move may carry the old contents along, so they are wiped: the picture checked below must
    // come from the painter working at the new place.
    SetWindow(num, 1, 1, width(c.index), height(c.index), 'x', 15, 7);
    d.func(c.index);
    EXPECT_TRUE(vt::window_matches(num, picture(c)));
}

// With no window made for it, a painter draws nowhere, least of all into the DOS screen.
TEST_P(DemoWindow, DrawsNothingWithoutAWindow) {
    const Case &c = GetParam();
    // 80 x 25 cells of two bytes each, character and attribute, make the 4000 bytes of window 0.
    std::vector<std::uint8_t> dos(wnd_mass[0], wnd_mass[0] + 4000);
    // Zero means that no window was made, but it is also the number of the DOS screen, so a
    // painter that used it unchecked would write there.
    W[c.index] = 0;
    WP[c.index].func(c.index);
    EXPECT_TRUE(std::equal(dos.begin(), dos.end(), wnd_mass[0]));
    // Counts from 1 because window 0 is the DOS screen. An active window here would mean that the
    // painter had made one for itself.
    for (int n = 1; n < kWindows; ++n) EXPECT_FALSE(w[n].act) << "window " << n;
}

// The last argument names each test after its case instead of a running number, so the names in
// cases must be unique and fit for a gtest name: letters and digits only.
INSTANTIATE_TEST_SUITE_P(Painters, DemoWindow, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case> &i) { return std::string(i.param.name); });

// Reuses the fixture for a test that runs once, outside the list of cases. It has no parameter, so
// GetParam() must not be called in it.
class ProgressBar : public DemoWindow {};

// The bar and its box take only the background of entry 38; their foreground is black, also
// under a background of 8-15 from a colour file.
TEST_F(ProgressBar, KeepsBlackOnTheBackgroundOfEntry38) {
    // Picked by its place in the array, so a case inserted before it would shift it; the check of
    // the index catches that.
    const Case &prc = cases[9];
    ASSERT_EQ(prc.index, 15);
    const int num = vt::paint_demo_window(15);
    // The foregrounds differ from black in two of the pairs, to show that the bar does not take
    // them over; the last pair has a background above 7, which sets the top bit of the attribute.
    for (const auto &[col, gnd] : {std::pair{15, 3}, std::pair{0, 6}, std::pair{14, 9}}) {
        CM[38] = char(col);
        GM[38] = char(gnd);
        Prc(15);
        // Row 6, column 4 of a window 20 wide is the top edge of the bar's box: (5 * 20 + 3) * 2 =
        // 206 is its character and 207 its attribute. The expected value is written out here,
        // apart from the legend that picture() builds.
        EXPECT_EQ(wnd_mass[num][((6 - 1) * 20 + (4 - 1)) * 2 + 1], std::uint8_t(gnd * 16))
            << "entry 38 as " << col << " on " << gnd;
        // The picture is built anew in each round, after CM and GM have changed, so the frame is
        // expected in the new colours too.
        EXPECT_TRUE(vt::window_matches(num, picture(prc))) << "entry 38 as " << col << " on " << gnd;
    }
}

}  // namespace
