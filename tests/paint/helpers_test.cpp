// The painting helpers shared by the demo windows.
#include <gtest/gtest.h>

#include "common/colours.h"
#include "paint/paint.h"
#include "support/demo.h"
#include "support/screen.h"
#include "wnd/wnd.h"

namespace {

class Helpers : public ::testing::Test {
protected:
    vt::DemoTables tables;
    vt::Machine m;
};

TEST_F(Helpers, TitleReplacesOnlyTheFrameUnderIt) {
    // 16 x 7
    WP[3].x0 = 2;
    WP[3].y0 = 4;
    WP[3].x1 = 17;
    WP[3].y1 = 10;
    W[3] = CreatWindow(2, 4, 17, 10, 0, 0, 0);
    // The order matters, as each step draws over the one before: filling, frame, then the texts. "
    // Menu " has 6 of 16 columns and leaves 5 on each side; the caption's 14 characters just fit
    // between the side lines.
    SetWnd(3, '.', CM[1], GM[1]);
    Frame(3, DoubleFrame, CM[4], GM[4]);
    Title(3, CM[5], GM[5], " Menu ");
    Subscr(3, CM[6], GM[6], "   Subscript  ");
    // clang-format off
    EXPECT_TRUE(vt::window_matches(W[3], {
        {"╔════ Menu ════╗", "║..............║", "║..............║", "║..............║",
         "║..............║", "║   Subscript  ║", "╚══════════════╝"},
        {"fffffttttttfffff", "f..............f", "f..............f", "f..............f",
         "f..............f", "fccccccccccccccf", "ffffffffffffffff"},
        vt::entries({{'f', 4}, {'t', 5}, {'c', 6}, {'.', 1}})}));
    // clang-format on
}

TEST_F(Helpers, CentringPutsTheOddColumnOnTheRight) {
    W[13] = CreatWindow(WP[13].x0, WP[13].y0, WP[13].x1, WP[13].y1, 0, 0, 0);  // 27 wide
    SetWnd(13, ' ', 7, 0);
    Title(13, 7, 0, " Help ");
    EXPECT_EQ(wnd_mass[W[13]][10 * 2], ' ');
    // 27 - 6 leaves 21 columns, 10 on the left and 11 on the right. This check decides it: rounded
    // the other way, offset 11 would hold the leading blank.
    EXPECT_EQ(wnd_mass[W[13]][11 * 2], 'H') << "\" Help \" starts at column 11";
}

TEST_F(Helpers, AWindowThatWasNeverCreatedDrawsNothing) {
    std::uint8_t saved[4000];
    for (int i = 0; i < 4000; ++i) saved[i] = wnd_mass[0][i];
    // The helpers take a demo index and find the window through W, where 0 is also the number of
    // the DOS screen.
    W[5] = 0;
    SetWnd(5, 'x', 1, 1);
    Frame(5, DoubleFrame, 1, 1);
    Title(5, 1, 1, "t");
    Subscr(5, 1, 1, "s");
    for (int i = 0; i < 4000; ++i) ASSERT_EQ(saved[i], wnd_mass[0][i]);
}

}  // namespace
