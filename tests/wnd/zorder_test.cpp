// Reordering the stack, moving windows and moving blocks of cells.
#include <gtest/gtest.h>

#include <vector>

#include "support/screen.h"
#include "wnd/wnd.h"

namespace {

// Opens windows 1-9 and lists 5 and then 7: the list 0, 5, 7.
void list_0_5_7() {
    // The table starts empty, so window i gets number i, and the tests can name windows by plain
    // numbers. Each is filled with its own digit.
    for (int i = 1; i <= 9; ++i) {
        const int n = CreatWindow(i, 1, i + 1, 2, 0, 0, 0);
        SetWindow(n, 1, 1, 2, 2, char('0' + i), 7, 0);
    }
    AddWindow(5);
    AddWindow(7);
}

TEST(SubWindow, TakesTheTopmostOff) {
    vt::Machine m;
    const unsigned writes = m.b.screen_writes;
    // With only the DOS screen listed there is nothing to take off: the result is 0 and nothing is
    // composed.
    EXPECT_EQ(SubWindow(), 0);
    EXPECT_EQ(m.b.screen_writes, writes);
    list_0_5_7();
    EXPECT_EQ(SubWindow(), 7);
    EXPECT_EQ(vt::stacking(), (std::vector<int>{0, 5}));
    // Taken off the list, but still open and ready to be listed again.
    EXPECT_EQ(w[7].act, 1);
}

TEST(ListOperations, OnTheList_0_5_7) {
    struct Case {
        const char *what;
        // A plain function pointer is enough because the lambdas capture nothing. They run only
        // after the list has been set up.
        int (*op)();
        int result;
        std::vector<int> after;
    };
    // Position 0 belongs to the DOS screen. Position 3 is one past the last window, and
    // InsertWindow refuses it instead of appending. Window 8 is open but not listed, so it cannot
    // be exchanged, while exchanging a window with itself succeeds and changes nothing.
    const Case cases[] = {
        {"InsertWindow(9, 1)", [] { return InsertWindow(9, 1); }, 3, {0, 9, 5, 7}},
        {"InsertWindow(9, 3)", [] { return InsertWindow(9, 3); }, 0, {0, 5, 7}},
        {"InsertWindow(9, 0)", [] { return InsertWindow(9, 0); }, 0, {0, 5, 7}},
        {"ReplaceWindow(9, 2)", [] { return ReplaceWindow(9, 2); }, 1, {0, 5, 9}},
        {"ReplaceWindow(9, 3)", [] { return ReplaceWindow(9, 3); }, 0, {0, 5, 7}},
        {"ExchangeWindows(5, 7)", [] { return ExchangeWindows(5, 7); }, 1, {0, 7, 5}},
        {"ExchangeWindows(5, 8)", [] { return ExchangeWindows(5, 8); }, 0, {0, 5, 7}},
        {"ExchangeWindows(5, 5)", [] { return ExchangeWindows(5, 5); }, 1, {0, 5, 7}},
        {"RemoveWindow(5)", [] { return RemoveWindow(5); }, 1, {0, 7}},
    };
    for (const Case &c : cases) {
        // A new machine for each case keeps one operation's changes out of the next.
        vt::Machine m;
        list_0_5_7();
        EXPECT_EQ(c.op(), c.result) << c.what;
        EXPECT_EQ(vt::stacking(), c.after) << c.what;
    }
    vt::Machine m;
    list_0_5_7();
    ReplaceWindow(9, 2);
    EXPECT_EQ(w[7].act, 1) << "the replaced window stays open";
}

TEST(InsertWindow, RefusedWhenTheListIsFull) {
    vt::Machine m;
    for (int i = 1; i <= 99; ++i) {
        CreatWindow(1, 1, 1, 1, 0, 0, 0);
        AddWindow(i);
    }
    // All 99 places are taken, so there is no room to move the others up.
    EXPECT_EQ(InsertWindow(5, 1), 0);
    EXPECT_EQ(RemoveWindow(1), 1);
    // Windows 2 to 99 each moved down one place, which frees the last.
    EXPECT_EQ(wnd_list[99], -1);
    EXPECT_EQ(wnd_list[98], 99);
}

TEST(MoveWindow, OnlyWhereTheWholeWindowFits) {
    struct Case {
        int x, y;
        bool ok;
    };
    // A window of 10 x 5 at 71,21 ends exactly at 80,25, and one step further either way is
    // refused. Its shadow of 1 would fall off the screen there, so the shadow does not count
    // towards the fit.
    const Case cases[] = {{71, 21, true}, {72, 21, false}, {71, 22, false}, {0, 5, false}, {5, 0, false}, {1, 1, true}};
    for (const Case &c : cases) {
        vt::Machine m;
        const int n = CreatWindow(20, 10, 29, 14, 1, 0, 0);  // 10 x 5
        EXPECT_EQ(MoveWindow(n, c.x, c.y), c.ok ? 1 : 0) << c.x << "," << c.y;
        if (c.ok)
            EXPECT_EQ((std::vector<int>{w[n].x0, w[n].y0, w[n].x1, w[n].y1}),
                      (std::vector<int>{c.x, c.y, c.x + 9, c.y + 4}));
        else EXPECT_EQ((std::vector<int>{w[n].x0, w[n].y0, w[n].x1, w[n].y1}), (std::vector<int>{20, 10, 29, 14}));
    }
}

TEST(RollWindow, ScrollsUpThroughASeparateArea) {
    vt::Machine m;
    const int n = CreatWindow(1, 1, 3, 3, 0, 0, 0);
    WString(n, 1, 1, 7, 0, "abc");
    WString(n, 1, 2, 7, 0, "def");
    WString(n, 1, 3, 7, 0, "ghi");
    // Copies rows 2 and 3 to the corner 1,1. The row left behind is not blanked, so "ghi" appears
    // twice.
    EXPECT_EQ(RollWindow(n, 1, 2, 3, 3, 1, 1), 1);
    EXPECT_TRUE(vt::window_matches(n, {{"def", "ghi", "ghi"}}));
    // Moves columns 1 and 2 one to the right, over part of themselves. Copying in place from the
    // left would turn "def" into "ddd"; reading the whole block first gives "dde".
    EXPECT_EQ(RollWindow(n, 1, 1, 2, 3, 2, 1), 1);
    EXPECT_TRUE(vt::window_matches(n, {{"dde", "ggh", "ggh"}}));
}

TEST(DosScreen, ViewAndSave) {
    using C = platform::VirtualBackend::Cursor;
    vt::Machine m;
    // Put on the screen before InitWindows, which keeps the screen it finds as the DOS screen.
    m.b.screen[0] = 'D';
    InitWindows();
    const int n = CreatWindow(1, 1, 80, 25, 0, 0, 0);
    SetWindow(n, 1, 1, 80, 25, 'w', 7, 0);
    AddWindow(n);
    EXPECT_EQ(m.b.screen[0], 'w');
    ViewDosScreen();
    EXPECT_EQ(m.b.screen[0], 'D');
    EXPECT_EQ(m.b.cursor_shape(), C::Low);
    EXPECT_EQ(std::make_pair(m.b.cursor_col, m.b.cursor_row), std::make_pair(1, 25));
    VewScreen();
    EXPECT_EQ(m.b.cursor_shape(), C::Hidden);

    // Output written over the shown DOS screen becomes the screen given back at the end.
    ViewDosScreen();
    m.b.screen[2] = 'S';
    SaveDosScreen();
    EXPECT_EQ(m.b.screen[0], 'w');
    CloseAllWindows();
    EXPECT_EQ(m.b.screen[0], 'D');
    EXPECT_EQ(m.b.screen[2], 'S');
    InitWindows();
}

TEST(DosScreen, SaveWithNothingListedLeavesTheScreen) {
    vt::Machine m;
    // Byte 10 is the character in column 6 of the first row. It must reach buffer 0 although no
    // composition follows.
    m.b.screen[10] = 'K';
    const unsigned writes = m.b.screen_writes;
    SaveDosScreen();
    EXPECT_EQ(wnd_mass[0][10], 'K');
    EXPECT_EQ(m.b.screen_writes, writes);
}

}  // namespace
