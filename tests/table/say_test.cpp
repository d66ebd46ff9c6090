// Message boxes and framed boxes.
#include <gtest/gtest.h>

#include <string>

#include "control/control.h"
#include "support/screen.h"
#include "table/table.h"
#include "wnd/wnd.h"

namespace {

TEST(Say, TheSaveQuestionCoversColumns14To66OnRows12To14) {
    vt::Machine m;
    const char *q = " Do You Want to Save New Pallet? ( Y to Confirm ).";
    // The last argument 1 leaves the box open and returns its window number; with 0, as in later
    // tests, Say waits and returns the key. The text has 50 characters and the box is 3 columns
    // wider, 53.
    const int num = Say(12, 0, 7, 0, q, 0, 0, 0, 1);
    ASSERT_NE(num, 0);
    EXPECT_EQ((std::vector<int>{w[num].x0, w[num].y0, w[num].x1, w[num].y1}), (std::vector<int>{14, 12, 66, 14}));
    // clang-format off
    EXPECT_TRUE(vt::screen_matches(m.b.screen, 13, 11, {
        {"                                                       ",
         " ╔═══════════════════════════════════════════════════╗ ",
         " ║ Do You Want to Save New Pallet? ( Y to Confirm ). ║ ",
         " ╚═══════════════════════════════════════════════════╝ ",
         "                                                       "},
        {"kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk",
         "kgggggggggggggggggggggggggggggggggggggggggggggggggggggk",
         "kgggggggggggggggggggggggggggggggggggggggggggggggggggggk",
         "kgggggggggggggggggggggggggggggggggggggggggggggggggggggk",
         "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk"},
        {{'g', 0x07}, {'k', 0x00}}}));
    // clang-format on
}

TEST(Say, GeometryOfOddTextsAndBlankRows) {
    vt::Machine m;
    const std::string odd(49, 'o');
    // 49 characters give 52 columns: the left edge stays at 14 as for 50 characters, and the right
    // edge moves in to 65.
    const int a = Say(5, 0, 7, 0, odd.c_str(), 0, 0, 0, 1);
    EXPECT_EQ((std::vector<int>{w[a].x0, w[a].x1}), (std::vector<int>{14, 65}));
    // The second argument adds that many blank rows above and below the text, here making 5 rows;
    // two characters give 2 + 3 = 5 columns.
    const int b = Say(15, 1, 7, 0, "hi", 0, 0, 0, 1);
    EXPECT_TRUE(vt::window_matches(b, {{"╔═══╗", "║   ║", "║hi ║", "║   ║", "╚═══╝"}}));
}

TEST(Say, WaitsForAKeyThroughTheKeySourceAndClosesTheBox) {
    vt::Machine m;
    // Queued before the call, so that the wait finds a key at once; its code must come back
    // unchanged.
    m.b.keys.push_back({0x1579, false, false});
    EXPECT_EQ(Say(12, 0, 7, 0, " question ", 0, 0, 0, 0), 0x1579);
    // Entry 0 is the saved DOS screen, so -1 in entry 1 means that no other window is listed.
    EXPECT_EQ(wnd_list[1], -1);
    EXPECT_EQ(w[1].act, 0);
}

TEST(Say, ABoxThatCannotBeMadeShowsNothingAndWaitsForNothing) {
    vt::Machine m;
    // With the 3 extra columns this needs 81, one more than the screen has.
    const std::string too_long(78, 'l');
    // Taken after the machine is set up, so that a difference can come from the Say calls alone.
    const unsigned writes = m.b.screen_writes;
    // This key is bait: a box that waited would take it from the queue.
    m.b.keys.push_back({0x1579, false, false});
    EXPECT_EQ(Say(12, 0, 7, 0, too_long.c_str(), 0, 0, 0, 0), 0);
    // Three rows from row 24 would reach row 26 on a screen of 25.
    EXPECT_EQ(Say(24, 0, 7, 0, "too low", 0, 0, 0, 0), 0);
    EXPECT_EQ(m.b.keys.size(), 1u) << "no key was read";
    EXPECT_EQ(m.b.screen_writes, writes);
    EXPECT_EQ(wnd_list[1], -1);
}

// The box is 27 columns by 5 rows, filled with '.' in 0x07; the frame is 0x1E, the title 0x4F and
// the caption 0x70. A tx of 0 centres the title, another value is its starting column; sy is how
// many rows above the bottom one the caption stands.
TABLE box(const char *frame, const char *title, std::int16_t tx, std::int16_t sy, const char *caption) {
    return TABLE{10, 5, 36, 9, 0, 0, 0, '.', 7, 0, frame, 14, 1, tx, title, 15, 4, sy, caption, 0, 7};
}

TEST(Table, CentresWithTheExtraColumnOnTheLeft) {
    vt::Machine m;
    // The title leaves 27 - 12 = 15 columns, split 8 on the left and 7 on the right; the caption
    // leaves 24, split evenly.
    const int n = Table(box(DoubleFrame, "twelve chars", 0, 1, "cap"));
    ASSERT_NE(n, 0);
    // clang-format off
    EXPECT_TRUE(vt::window_matches(n, {
        {"╔═══════twelve chars══════╗", "║.........................║", "║.........................║",
         "║           cap           ║", "╚═════════════════════════╝"},
        {"ffffffffttttttttttttfffffff", "f.........................f", "f.........................f",
         "fcccccccccccccccccccccccccf", "fffffffffffffffffffffffffff"},
        {{'f', 0x1E}, {'t', 0x4F}, {'c', 0x70}, {'.', 0x07}}}));
    // clang-format on
}

TEST(Table, CaptionOnTheBottomRow) {
    {
        vt::Machine m;
        // An empty frame string draws no border, so the fill reaches the edges and the caption has
        // the bottom row to itself.
        const int n = Table(box("", "", 0, 0, "cap"));
        EXPECT_TRUE(vt::window_matches(
            n, {{"...........................", "...........................", "...........................",
                 "...........................", "            cap            "},
                {},
                {}}));
        // Row 4 from 0, first column, attribute byte: a cell well left of the caption's text.
        EXPECT_EQ(wnd_mass[n][(4 * 27) * 2 + 1], 0x70) << "the whole bottom row takes the caption's colours";
    }
    {
        vt::Machine m;
        // Column 5 counts from 1 at the corner, so three frame characters stand between the corner
        // and the title.
        const int n = Table(box(DoubleFrame, "title", 5, 0, "cap"));
        EXPECT_TRUE(vt::window_matches(
            n, {{"╔═══title═════════════════╗", "║.........................║", "║.........................║",
                 "║.........................║", "╚═══════════cap═══════════╝"}}));
    }
}

TEST(Table, ABoxOffTheScreenIsNotMade) {
    vt::Machine m;
    TABLE t = box(DoubleFrame, "t", 0, 0, "");
    // One column past the right edge; the box is otherwise the one that the tests above can open.
    t.x1 = 81;
    EXPECT_EQ(Table(t), 0);
    EXPECT_EQ(wnd_list[1], -1);
}

}  // namespace
