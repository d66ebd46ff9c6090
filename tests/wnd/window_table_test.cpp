// The window table, listing and the composition.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <set>
#include <utility>

#include "support/screen.h"
#include "wnd/wnd.h"

namespace {

using Cell = std::pair<int, int>;  // column, row

// Takes 1-based positions. A cell is two bytes, the character and then its attribute, so column 4
// of row 5 is read at (4 * 80 + 3) * 2 + 1 = 647.
std::uint8_t attr_at(const platform::VirtualBackend &b, int col, int row) {
    return b.screen[((row - 1) * 80 + (col - 1)) * 2 + 1];
}

// A listed window filled with 'x' in white on blue, with the given shadow in red on black.
int shown_window(int x0, int y0, int x1, int y1, int shd) {
    // The shadow comes out as attribute 0x04 and the body as 0x1F, so a test can tell them apart
    // by the attribute alone. SetWindow counts from the window's own corner, hence the width and
    // height instead of screen columns and rows. AddWindow also composes, so the window is on the
    // screen on return.
    const int n = CreatWindow(x0, y0, x1, y1, shd, 4, 0);
    SetWindow(n, 1, 1, x1 - x0 + 1, y1 - y0 + 1, 'x', 15, 1);
    AddWindow(n);
    return n;
}

TEST(CreatWindow, RefusesRectanglesOffTheScreen) {
    struct Case {
        int x0, y0, x1, y1;
        bool ok;
    };
    // Each refused case breaks one bound by the smallest step, or puts an end before its start.
    // The two accepted ones are the whole screen and a single cell in its last corner.
    const Case cases[] = {
        {1, 1, 80, 25, true},  {0, 1, 10, 10, false}, {1, 0, 10, 10, false}, {1, 1, 81, 10, false},
        {1, 1, 10, 26, false}, {10, 1, 9, 5, false},  {1, 5, 10, 4, false},  {80, 25, 80, 25, true},
    };
    for (const Case &c : cases) {
        vt::Machine m;
        const int n = CreatWindow(c.x0, c.y0, c.x1, c.y1, 0, 0, 0);
        EXPECT_EQ(n != 0, c.ok) << c.x0 << "," << c.y0 << " - " << c.x1 << "," << c.y1;
        if (!c.ok) {
            // Slot 1 is the one to look at because each case starts with an empty table, where the
            // first window gets number 1.
            EXPECT_EQ(w[1].act, 0) << "a refused window leaves its slot free";
        }
    }
}

TEST(CreatWindow, ShadowIsCappedAtThreeAndNumbersAreReused) {
    vt::Machine m;
    EXPECT_EQ(w[CreatWindow(1, 1, 5, 5, 7, 0, 0)].shadow, 3);
    // Only the upper end is capped: a negative shadow is stored as given, and draws nothing when
    // composed.
    EXPECT_EQ(w[CreatWindow(1, 1, 5, 5, -2, 0, 0)].shadow, -2);
    const int third = CreatWindow(1, 1, 5, 5, 0, 0, 0);
    EXPECT_EQ(third, 3);
    CloseWindow(2);
    EXPECT_EQ(CreatWindow(1, 1, 5, 5, 0, 0, 0), 2) << "the lowest free number comes first";
}

TEST(CreatWindow, NinetyNineWindowsAtMostAndTheDosScreenComesBack) {
    vt::Machine m;
    // The letter repeats every 26 cells and the attribute every 256, so a pair would first recur
    // after 3328 cells. All 2000 cells therefore differ, and a picture given back shifted or in
    // part cannot compare equal.
    for (int i = 0; i < 4000; i += 2) {
        m.b.screen[i] = std::uint8_t('A' + (i / 2) % 26);
        m.b.screen[i + 1] = std::uint8_t(i / 2);
    }
    std::uint8_t before[4000];
    std::memcpy(before, m.b.screen, 4000);
    // Must follow the fill: what the screen holds at this call is what CloseAllWindows puts back.
    InitWindows();
    // Uses up every number and every place in the list at once, so the next two calls meet a full
    // table and a full list.
    for (int i = 1; i <= 99; ++i) ASSERT_EQ(shown_window(1, 1, 80, 25, 0), i);
    EXPECT_EQ(CreatWindow(1, 1, 2, 2, 0, 0, 0), 0);
    EXPECT_EQ(AddWindow(99), 0) << "a listed window cannot be listed past position 99";
    CloseAllWindows();
    EXPECT_EQ(std::memcmp(before, m.b.screen, 4000), 0);
    InitWindows();
}

TEST(WString, CutsAtTheRightEdgeAndNeverWrapsOrWritesBelow) {
    vt::Machine m;
    const int n = CreatWindow(11, 6, 15, 7, 0, 0, 0);  // 5 x 2
    SetWindow(n, 1, 1, 5, 2, '.', 7, 0);
    // Columns 3 to 5 take "abc" and the rest is dropped. A start right of the window also returns
    // 1 without writing, but a row below it returns 0.
    EXPECT_EQ(WString(n, 3, 1, 7, 0, "abcdef"), 1);
    EXPECT_EQ(WString(n, 1, 3, 7, 0, "below"), 0);
    EXPECT_EQ(WString(n, 6, 2, 7, 0, "right"), 1);
    // X and Y fall on columns -1 and 0, so only Z lands, in column 1.
    EXPECT_EQ(WString(n, -1, 2, 7, 0, "XYZ"), 1) << "cells left of the window are passed over";
    EXPECT_TRUE(vt::window_matches(n, {{"..abc", "Z...."}}));
}

TEST(VewScreen, ShadowIsClippedAtTheScreenEdges) {
    struct Case {
        const char *what;
        int x0, y0, x1, y1, shd;
        std::set<Cell> shadow;
    };
    // Both ends of each range are included, as in the rectangles given to CreatWindow.
    auto band = [](int c0, int c1, int r0, int r1) {
        std::set<Cell> s;
        for (int c = c0; c <= c1; ++c)
            for (int r = r0; r <= r1; ++r) s.insert({c, r});
        return s;
    };
    // Window 70-79 by 5-10 with a shadow of 2: of the strip at its right only column 80 is on the
    // screen, in rows 7 to 12, and the strip below fills rows 11 and 12. The part of the shadow
    // under the window itself is hidden and so not listed.
    std::set<Cell> right_edge = band(80, 80, 7, 12);
    for (const Cell &c : band(71, 79, 11, 12)) right_edge.insert(c);
    // A window touching an edge loses the strip on that side, and in the corner both strips are
    // lost.
    const Case cases[] = {
        {"one column left of the right edge", 70, 5, 79, 10, 2, right_edge},
        {"against the right edge", 61, 5, 80, 10, 1, band(61, 80, 11, 11)},
        {"in the bottom-right corner", 61, 20, 80, 25, 2, {}},
        {"against the bottom edge", 10, 21, 20, 25, 1, band(21, 21, 21, 25)},
        {"no shadow below 1", 10, 5, 20, 10, -1, {}},
    };
    for (const Case &c : cases) {
        vt::Machine m;
        shown_window(c.x0, c.y0, c.x1, c.y1, c.shd);
        std::set<Cell> got;
        for (int row = 1; row <= 25; ++row)
            for (int col = 1; col <= 80; ++col)
                if (attr_at(m.b, col, row) == 0x04) got.insert({col, row});
        EXPECT_EQ(got, c.shadow) << c.what;
    }
}

TEST(VewScreen, UncoveredCellsAreBlackAndTheReadoutTakesTheColoursBeneath) {
    vt::Machine m;
    // Set before the window is listed, because the composition inside AddWindow writes the figure.
    m.b.free = 123456;
    shown_window(1, 1, 10, 3, 0);
    // The readout starts at column 2 of row 1. Its first nine characters lie on the window and
    // take 0x1F; from column 11 on the cells are uncovered, so the text is there but black on
    // black.
    EXPECT_TRUE(vt::screen_matches(m.b.screen, 1, 1,
                                   {{"xFree Memory 123456"}, {"aaaaaaaaaaooooooooo"}, {{'a', 0x1F}, {'o', 0x00}}}));
    EXPECT_EQ(m.b.screen[(4 * 80) * 2], 0) << "character 0 on black below the window";
    EXPECT_EQ(m.b.screen[(4 * 80) * 2 + 1], 0);
}

TEST(VewScreen, WithOnlyTheDosScreenListedTheScreenIsLeftAlone) {
    vt::Machine m;
    const unsigned writes = m.b.screen_writes;
    VewScreen();
    EXPECT_EQ(m.b.screen_writes, writes);
    EXPECT_EQ(m.b.cursor_shape(), platform::VirtualBackend::Cursor::Hidden);
    // Still the blank it started with. A composition would have left character 0 in an uncovered
    // cell.
    EXPECT_EQ(m.b.screen[0], 0x20);
}

TEST(VewScreen, OnlyTheHighestCursorCountsAndOnlyWhereItIsSeen) {
    using C = platform::VirtualBackend::Cursor;
    vt::Machine m;
    const int low = shown_window(10, 5, 20, 8, 0);
    // Column 3 of a window whose left edge is column 10 is screen column 12. SetCursor only
    // records the position and kind, and the next composition moves the real cursor. Kind 0 is no
    // cursor, 1 is Low and 2 is High.
    SetCursor(low, 3, 1, 1);
    VewScreen();
    EXPECT_EQ(m.b.cursor_shape(), C::Low);
    EXPECT_EQ(std::make_pair(m.b.cursor_col, m.b.cursor_row), std::make_pair(12, 5));
    SetCursor(low, 3, 1, 2);
    VewScreen();
    EXPECT_EQ(m.b.cursor_shape(), C::High);

    // A higher window with a cursor whose cell is covered by a window above it: no cursor at
    // all, though the lower one's cell can be seen.
    const int high = shown_window(40, 5, 50, 8, 0);
    // Takes effect when the next window is listed, since AddWindow composes. That window covers
    // columns 40 and 41 of row 5, and so this cursor's cell at 40,5.
    SetCursor(high, 1, 1, 1);
    shown_window(40, 5, 41, 5, 0);
    EXPECT_EQ(m.b.cursor_shape(), C::Hidden);

    // With no cursor in this window the search goes on down to the lower one, whose kind is still
    // 2.
    SetCursor(high, 1, 1, 0);
    VewScreen();
    EXPECT_EQ(m.b.cursor_shape(), C::High) << "the lower window's cursor counts again";
    SetCursor(low, 3, 1, 0);
    VewScreen();
    EXPECT_EQ(m.b.cursor_shape(), C::Hidden);
}

// Each window's body in an attribute of its own (foreground its number on blue), its shadow
// in another (its number on green): the composed screen tells at every cell which window shows
// there and whether as its shadow. ShownAt must say the same.
TEST(ShownAt, SaysWhatTheLastCompositionShowsAtEveryCell) {
    vt::Machine m;
    struct Rect {
        int x0, y0, x1, y1, shd;
    };
    // Overlapping, shadows on other windows and on the empty screen, clipped at the right and
    // bottom edges, a shadow of 3 and none.
    const Rect rects[] = {{1, 2, 40, 12, 1},   {30, 8, 60, 15, 2},  {55, 5, 79, 9, 3},
                          {10, 14, 35, 25, 1}, {70, 20, 80, 24, 1}, {5, 4, 12, 6, 0}};
    int nums[std::size(rects)];
    for (std::size_t k = 0; k < std::size(rects); ++k) {
        const Rect &r = rects[k];
        const int n = nums[k] = CreatWindow(r.x0, r.y0, r.x1, r.y1, r.shd, 0, 2);
        ASSERT_GT(n, 0);
        // The number is known only after CreatWindow returns, so the shadow's foreground is set
        // directly in the record. Window 2 then has the body 0x12 and the shadow 0x22.
        w[n].scol = char(n);
        // The rectangle is larger than each window, and SetWindow fills just the part inside.
        SetWindow(n, 1, 1, 80, 25, 'x', char(n), 1);
        AddWindow(n);
    }
    // Taking a window off and listing it again puts it on top, so the stacking no longer follows
    // the numbers and ShownAt cannot pass by preferring the highest.
    RemoveWindow(nums[1]);  // raised over the others
    AddWindow(nums[1]);

    const auto check = [&](const char *when) {
        for (int row = 1; row <= 25; ++row)
            for (int col = 1; col <= 80; ++col) {
                const std::uint8_t a = attr_at(m.b, col, row);
                // The low four bits carry the window's number, which is at most 6 here, and the
                // high four tell a body (1) from a shadow (2). Attribute 0 means no window shows
                // in the cell.
                const int want = a == 0 ? 0 : a & 0x0F;
                bool shadow = false;
                EXPECT_EQ(ShownAt(col, row, shadow), want) << when << ", cell " << col << "," << row;
                EXPECT_EQ(shadow, a >> 4 == 2) << when << ", cell " << col << "," << row;
            }
    };
    check("composed");
    // A closed window stays on the screen until the next composition, and so in the answer.
    CloseWindow(nums[1]);
    check("closed, not composed yet");
    VewScreen();
    check("composed again");
    // Starts as true so that the check below proves ShownAt clears it for a position off the
    // screen.
    bool shadow = true;
    EXPECT_EQ(ShownAt(0, 5, shadow), 0);
    EXPECT_FALSE(shadow);
    EXPECT_EQ(ShownAt(81, 5, shadow), 0);
}

TEST(WindowList, RemoveAndCloseAndAdd) {
    vt::Machine m;
    shown_window(1, 1, 5, 5, 0);
    // Windows 2 to 4 are open but not listed. Only 4 is listed later, which leaves 3 for the
    // refused RemoveWindow.
    for (int i = 2; i <= 4; ++i) CreatWindow(1, 1, 5, 5, 0, 0, 0);
    SetWindow(4, 1, 1, 5, 5, 'q', 7, 0);
    AddWindow(4);
    EXPECT_EQ(RemoveWindow(1), 1);
    // The windows above a removed one move down a place, and -1 marks the end of the list.
    EXPECT_EQ(wnd_list[1], 4);
    EXPECT_EQ(wnd_list[2], -1);
    EXPECT_EQ(RemoveWindow(3), 0) << "window 3 is open but not listed";

    EXPECT_EQ(CloseWindow(4), 1);
    EXPECT_EQ(m.b.screen[0], 'q') << "the closed window stays on the screen until the next composition";
    // CloseWindow also took the window out of the list, without composing.
    EXPECT_EQ(wnd_list[1], -1);
    const unsigned writes = m.b.screen_writes;
    EXPECT_EQ(AddWindow(4), 0);
    EXPECT_EQ(m.b.screen_writes, writes) << "a refused AddWindow does not compose";
}

// Window 0 and numbers outside the table are refused by every operation.
TEST(WindowSafety, TheDosScreenAndStrayNumbersAreNeverTouched) {
    vt::Machine m;
    std::uint8_t saved[4000];
    // Buffer 0 holds the DOS screen that is given back at the end, so a stray write would show up
    // there. The comparison in the last line also covers the calls whose results are not checked.
    std::memcpy(saved, wnd_mass[0], 4000);
    shown_window(1, 1, 5, 5, 0);
    // Valid numbers are 1 to 99. -1 and 100 lie just outside, and the others far enough out to
    // reach unrelated memory if used as an index.
    for (int num : {0, -1, 100, 1000, -100000}) {
        EXPECT_EQ(SetWindow(num, 1, 1, 80, 25, 'z', 1, 1), 0) << num;
        EXPECT_EQ(WString(num, 1, 1, 1, 1, "z"), 0) << num;
        EXPECT_EQ(AddWindow(num), 0) << num;
        EXPECT_EQ(RemoveWindow(num), 0) << num;
        EXPECT_EQ(CloseWindow(num), 0) << num;
        EXPECT_EQ(MakeFrame(num, 1, 1, 80, 25, DoubleFrame, 1, 1), 0) << num;
        EXPECT_EQ(InsertLine(num, 1, 1, 80, 1, AcrossDouble, 1, 1), 0) << num;
        EXPECT_EQ(SetShadow(num, 1, 1, 1), 0) << num;
        Wprintf(num, 1, 1, 1, 1, "%s", "z");
        EXPECT_EQ(Wputch(num, 'z', 1, 1), 0) << num;
        EXPECT_EQ(WiString(num, 1, 1, 1, "zz"), 0) << num;
        RedrawCell(num, 1, 1, 1, 1);
        RedrawArray(num, 1, 1, 80, 25, 1, 1);
        // Position 1 and window 1 are both valid here, so the refusal can come only from num. The
        // calls after the loop turn this round, with a valid window and bad positions.
        EXPECT_EQ(InsertWindow(num, 1), 0) << num;
        EXPECT_EQ(ReplaceWindow(num, 1), 0) << num;
        EXPECT_EQ(ExchangeWindows(num, 1), 0) << num;
        EXPECT_EQ(MoveWindow(num, 2, 2), 0) << num;
        EXPECT_EQ(RollWindow(num, 1, 1, 5, 5, 2, 2), 0) << num;
        EXPECT_EQ(SetCursor(num, 1, 1, 1), 0) << num;
    }
    EXPECT_EQ(InsertWindow(1, 0), 0);
    EXPECT_EQ(ReplaceWindow(1, 0), 0);
    EXPECT_EQ(InsertWindow(1, 100), 0);
    EXPECT_EQ(ReplaceWindow(1, -5), 0);
    EXPECT_EQ(wnd_list[0], 0);
    EXPECT_EQ(wnd_list[1], 1);
    EXPECT_EQ(wnd_list[2], -1);
    EXPECT_EQ(std::memcmp(saved, wnd_mass[0], 4000), 0);
}

// Rectangles partly or wholly outside a window write only the cells inside it (run under
// AddressSanitizer, any write outside the buffer fails the test).
TEST(WindowSafety, RectanglesOutsideTheWindowWriteOnlyInside) {
    vt::Machine m;
    const int n = CreatWindow(11, 6, 14, 8, 0, 0, 0);  // 4 x 3
    SetWindow(n, 1, 1, 4, 3, '.', 7, 0);
    // Of this rectangle only columns 1 and 2 of rows 2 and 3 are inside.
    SetWindow(n, -3, 2, 2, 9, 's', 7, 0);
    // Only the right edge, at column 3, crosses the window; the other three edges lie outside it.
    MakeFrame(n, 0, 0, 3, 99, DoubleFrame, 7, 0);
    InsertLine(n, 4, -5, 4, 5, DownDouble, 7, 0);
    RedrawArray(n, -100, -100, 100, 100, 1, 1);
    RedrawCell(n, 5, 1, 2, 2);
    RollWindow(n, -10, -10, 100000, 100000, 3, 2);
    // The four cells go to columns -2 to 1, so only the last one lands.
    WiString(n, -2, 1, 4,
             "a\x07"
             "b\x07"
             "c\x07"
             "d\x07");
    // SetCursor accepts a position outside the window, so Wputch has to check it again before
    // writing.
    EXPECT_EQ(SetCursor(n, 0, 0, 1), 1);
    EXPECT_EQ(Wputch(n, 'p', 7, 0), 0) << "a cursor outside the window writes nothing";
    SUCCEED();
}

}  // namespace
