// The demo screen: building it, repainting after a colour change, raising and moving windows.
// The other painters' pictures do not matter here; what a window shows is checked through
// cells that a repaint rewrites, the stacking order, the shadows and the registry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <set>
#include <vector>

#include "common/colours.h"
#include "main/edit.h"
#include "main/main.h"
#include "paint/paint.h"
#include "support/demo.h"
#include "support/screen.h"
#include "wnd/wnd.h"

namespace {

class Registry : public ::testing::Test {
protected:
    vt::DemoTables tables;
    vt::Machine m;
};

int top() { return vt::stacking().back(); }

// Marks the top-left cell of every demo window, so that a repaint shows as a lost mark.
void mark_all() {
    for (int i = 0; i < kDemoWindows; ++i) WString(W[i], 1, 1, 15, 7, "\x01");
}

std::set<int> repainted() {
    std::set<int> out;
    for (int i = 0; i < kDemoWindows; ++i)
        if (wnd_mass[W[i]][0] != 0x01) out.insert(i);
    return out;
}

TEST_F(Registry, CreatMainListsTheDemoWindowsInIndexOrderUnderTheInfoBarAndTheGrid) {
    // As the editing loop builds its screen: the info bar and the grid come after.
    CreatMain();
    CreatSelector();
    std::vector<int> want = {0};
    for (int i = 0; i < kDemoWindows; ++i) want.push_back(W[i]);
    want.push_back(InfoW);
    want.push_back(SelW);
    EXPECT_EQ(vt::stacking(), want);
    EXPECT_EQ(O_TOP, 16);
    for (int i = 0; i < kDemoWindows; ++i) {
        ASSERT_NE(W[i], 0) << i;
        EXPECT_EQ(w[W[i]].shadow, WP[i].shd) << i;
        // Every demo window carries entry 7's colours as its shadow colours.
        EXPECT_EQ(w[W[i]].scol, CM[7]) << i;
        EXPECT_EQ(w[W[i]].sgnd, GM[7]) << i;
    }
    // The last composition shows the grid over the demo windows.
    EXPECT_EQ(m.b.screen[((24 - 1) * 80 + 80 - 1) * 2], '*');
}

TEST_F(Registry, RedrawRepaintsExactlyTheWindowsThatUseTheEntry) {
    struct Case {
        int entry;
        std::set<int> windows;
    };
    const Case cases[] = {
        {0, {0}},  {1, {1, 3}}, {5, {1, 3}}, {6, {1, 3}}, {9, {4}},   {10, {2}},
        {11, {5}}, {16, {8}},   {21, {10}},  {29, {13}},  {35, {14}}, {39, {16}},
    };
    CreatMain();
    for (const Case &c : cases) {
        mark_all();
        Redraw(c.entry);
        EXPECT_EQ(repainted(), c.windows) << "entry " << c.entry;
    }
}

TEST_F(Registry, EntrySevenResetsTheFiveShadowsAndRepaintsNothing) {
    CreatMain();
    mark_all();
    CM[7] = 13;
    GM[7] = 2;
    const unsigned writes = m.b.screen_writes;
    Redraw(7);
    EXPECT_TRUE(repainted().empty());
    const std::set<int> shadowed = {2, 3, 6, 7, 8};
    for (int i = 0; i < kDemoWindows; ++i) {
        const bool s = shadowed.count(i) == 1;
        EXPECT_EQ(w[W[i]].scol, s ? 13 : 7) << i;
        EXPECT_EQ(w[W[i]].sgnd, s ? 2 : 0) << i;
        EXPECT_EQ(w[W[i]].shadow, s ? 1 : 0) << i;
    }
    EXPECT_GT(m.b.screen_writes, writes) << "the new shadows are shown at once";
}

TEST_F(Registry, SelObjectRaisesTheMovableWindowsThatUseTheEntry) {
    struct Case {
        int entry;
        int raised;
    };  // -1: nothing is raised
    const Case cases[] = {
        {0, -1}, {7, -1}, {1, 3},  {6, 3},   {8, -1},  {9, -1},  {11, -1}, {21, -1}, {10, 2},  {12, 6},
        {13, 7}, {14, 8}, {20, 9}, {22, 11}, {27, 12}, {28, 13}, {30, 14}, {38, 15}, {39, -1},  // window 16 is O_TOP already
                                                                                                // and is not raised again
    };
    for (const Case &c : cases) {
        InitWindows();
        ResetRegistry();
        CreatMain();
        const std::vector<int> before = vt::stacking();
        SelObject(c.entry);
        if (c.raised < 0) {
            EXPECT_EQ(vt::stacking(), before) << "entry " << c.entry;
            EXPECT_EQ(O_TOP, 16) << "entry " << c.entry;
        } else {
            EXPECT_EQ(top(), W[c.raised]) << "entry " << c.entry;
            EXPECT_EQ(O_TOP, c.raised) << "entry " << c.entry;
            EXPECT_EQ(vt::stacking().size(), before.size()) << "entry " << c.entry;
        }
    }
}

TEST_F(Registry, SteppingToAnEntryOfTheTopWindowKeepsTheOrder) {
    CreatMain();
    SelObject(1);
    const std::vector<int> raised = vt::stacking();
    SelObject(2);
    EXPECT_EQ(vt::stacking(), raised);
    SelObject(8);  // only fixed windows use it
    EXPECT_EQ(vt::stacking(), raised);
    EXPECT_EQ(O_TOP, 3);
}

TEST_F(Registry, DigitKeysMoveTheTopWindowWithinRowsFourToTwentyThree) {
    struct Case {
        int window;
        int (*move)();
        int times;
        int x0, y0;  // where the window ends
    };
    const Case cases[] = {
        {3, WindowUp, 1, 2, 4},                                      // the pull-down menu's top is on row 4 already
        {3, WindowDown, 20, 2, 17},                                  // its bottom stops on row 23
        {3, WindowLeft, 5, 1, 4},                                    // column 1
        {14, WindowDown, 1, 1, 11},                                  // the selector window's bottom is on row 23 already
        {14, WindowUp, 10, 1, 4},     {13, WindowRight, 10, 54, 4},  // right edge stops on column 80
        {16, WindowRight, 1, 21, 17},
    };
    for (const Case &c : cases) {
        InitWindows();
        ResetRegistry();
        CreatMain();
        O_TOP = c.window;
        const int wd = WP[c.window].x1 - WP[c.window].x0, ht = WP[c.window].y1 - WP[c.window].y0;
        for (int k = 0; k < c.times; ++k) c.move();
        const AllWindows &d = WP[c.window];
        const wnd &r = w[W[c.window]];
        EXPECT_EQ(d.x0, c.x0) << "window " << c.window;
        EXPECT_EQ(d.y0, c.y0) << "window " << c.window;
        EXPECT_EQ(d.x1 - d.x0, wd) << "window " << c.window;
        EXPECT_EQ(d.y1 - d.y0, ht) << "window " << c.window;
        // The window and its descriptor stay in the same place.
        EXPECT_EQ(r.x0, d.x0);
        EXPECT_EQ(r.y0, d.y0);
        EXPECT_EQ(r.x1, d.x1);
        EXPECT_EQ(r.y1, d.y1);
    }
}

TEST_F(Registry, AFixedWindowNeverMoves) {
    CreatMain();
    O_TOP = 4;
    WindowUp();
    WindowRight();
    EXPECT_EQ(WP[4].x0, 1);
    EXPECT_EQ(WP[4].y0, 25);
    EXPECT_EQ(w[W[4]].x0, 1);
    EXPECT_EQ(w[W[4]].y0, 25);
}

TEST_F(Registry, AMovedWindowIsRepaintedAtItsNewPlace) {
    CreatMain();
    SelObject(1);
    for (int k = 0; k < 5; ++k) WindowDown();
    for (int k = 0; k < 3; ++k) WindowRight();
    CM[4] = 12;
    GM[4] = 3;
    Redraw(4);
    VewScreen();
    const std::map<char, std::uint8_t> legend = vt::entries({{'f', 4}, {'?', 0}});
    // clang-format off
    EXPECT_TRUE(vt::screen_matches(m.b.screen, 5, 9, {
        {"╔══════════════╗", "║", "║", "║", "║", "║", "╚══════════════╝"},
        {"ffffffffffffffff", "f", "f", "f", "f", "f", "ffffffffffffffff"}, legend}));
    // clang-format on
}

TEST_F(Registry, ARaisedWindowCoversTheGrid) {
    CreatMain();
    SelObject(38);  // the process window first: the comparison window is O_TOP at the start
    SelObject(39);
    for (int k = 0; k < 30; ++k) WindowRight();
    for (int k = 0; k < 5; ++k) WindowDown();
    EXPECT_EQ(WP[16].x1, 80);
    EXPECT_EQ(WP[16].y1, 23);
    EXPECT_EQ(mapwnd[(20 - 1) * 80 + (70 - 1)], W[16]);
    EXPECT_EQ(top(), W[16]);
}

// With a full window table some demo windows cannot be created. The DOS screen, window 0,
// must then stay as it was saved, and never take the place of a missing window.
TEST_F(Registry, MissingWindowsLeaveTheDosScreenAlone) {
    for (int k = 0; k < 90; ++k) ASSERT_NE(CreatWindow(1, 1, 1, 1, 0, 0, 0), 0);
    std::uint8_t saved[4000];
    std::memcpy(saved, wnd_mass[0], sizeof saved);
    CreatMain();
    ASSERT_EQ(W[8], 99);
    ASSERT_EQ(W[9], 0);
    ASSERT_EQ(SelW, 0);
    ASSERT_EQ(InfoW, 0);
    Redraw(39);
    Redraw(7);
    SelObject(39);
    EXPECT_EQ(O_TOP, 16);
    WindowRight();
    WindowUp();
    EXPECT_EQ(WP[16].x0, 20);
    EXPECT_EQ(WP[16].y0, 17);
    SelObject(17);  // window 9, missing
    EXPECT_EQ(O_TOP, 16);
    EXPECT_EQ(std::memcmp(saved, wnd_mass[0], sizeof saved), 0);
    const std::vector<int> order = vt::stacking();
    ASSERT_EQ(order.size(), 10u);
    EXPECT_EQ(order[0], 0);
    EXPECT_EQ(std::count(order.begin(), order.end(), 0), 1) << "window 0 only at the bottom";
}

}  // namespace

namespace {

// The attribute bytes of the virtual screen.
std::vector<std::uint8_t> attributes(const vt::Machine &m) {
    std::vector<std::uint8_t> a;
    for (int i = 0; i < 2000; ++i) a.push_back(m.b.screen[2 * i + 1]);
    return a;
}

// The painters are asked which entry painted each cell. Checked against what the screen does:
// when one entry's colours change and its windows are repainted, the cells that change are
// exactly those said to be painted by it. Once as the demo screen starts, once after windows
// were raised and moved over others.
TEST_F(Registry, EveryCellIsSaidToBePaintedByTheEntryWhoseChangeRecoloursIt) {
    CreatMain();
    CreatSelector();
    for (const bool moved : {false, true}) {
        SCOPED_TRACE(moved ? "after raises and moves" : "as the demo screen starts");
        if (moved) {
            SelObject(14);  // VEGU's selector window, and moved over its neighbours
            for (int k = 0; k < 5; ++k) WindowRight();
            SelObject(2);
            for (int k = 0; k < 3; ++k) WindowDown();
        }
        VewScreen();
        int by[2000];
        for (int i = 0; i < 2000; ++i) by[i] = EntryAt(i % 80 + 1, i / 80 + 1);
        // Asking changes nothing on the screen.
        const std::vector<std::uint8_t> before = attributes(m);
        VewScreen();
        ASSERT_EQ(attributes(m), before);
        for (int e = 0; e < SIZE; ++e) {
            const char col = CM[e], gnd = GM[e];
            CM[e] = char(col ^ 1);
            GM[e] = char(gnd ^ 1);
            Redraw(e);
            if (e != 7) VewScreen();
            const std::vector<std::uint8_t> after = attributes(m);
            for (int i = 0; i < 2000; ++i)
                EXPECT_EQ(after[std::size_t(i)] != before[std::size_t(i)], by[i] == e)
                    << "entry " << e << ", cell " << i % 80 + 1 << "," << i / 80 + 1 << " said to be " << by[i];
            CM[e] = col;
            GM[e] = gnd;
            Redraw(e);
            VewScreen();
            ASSERT_EQ(attributes(m), before) << "entry " << e << " put back";
        }
    }
    // Where no demo window shows (the grid, the info bar), no entry painted the cell.
    EXPECT_EQ(EntryAt(70, 20), -1);
    EXPECT_EQ(EntryAt(10, 24), -1);
    EXPECT_EQ(DemoWindowAt(70, 20), -1);
}

// Redraw repaints a window only for the entries its registry list holds, so a painter that
// reads an entry its list leaves out keeps that entry's old colours on the screen. Each entry's
// colours changed in turn and every demo window painted again: the windows that change are
// exactly those that list the entry. Entry 7, the shadows' colours, is listed by the windows
// that have a shadow; and both menus list all six menu entries, so that stepping to the menu
// title raises the pull-down menu, though only the main menu has a title and only the
// pull-down menu a caption.
TEST_F(Registry, EachWindowListsExactlyTheEntriesItsPainterReads) {
    const std::map<int, std::set<int>> menu_entries_unpainted = {{1, {6}}, {3, {5}}};
    for (int i = 0; i < kDemoWindows; ++i) {
        const int num = vt::paint_demo_window(i);
        ASSERT_NE(num, 0) << i;
        const int bytes = (WP[i].x1 - WP[i].x0 + 1) * (WP[i].y1 - WP[i].y0 + 1) * 2;
        const std::vector<std::uint8_t> as_is(wnd_mass[num], wnd_mass[num] + bytes);
        std::set<int> read;
        for (int e = 0; e < SIZE; ++e) {
            const char col = CM[e], gnd = GM[e];
            CM[e] = char(col ^ 1);
            GM[e] = char(gnd ^ 1);
            WP[i].func(i);
            if (!std::equal(as_is.begin(), as_is.end(), wnd_mass[num])) read.insert(e);
            CM[e] = col;
            GM[e] = gnd;
            WP[i].func(i);
        }
        if (WP[i].shd > 0) read.insert(7);
        if (const auto unpainted = menu_entries_unpainted.find(i); unpainted != menu_entries_unpainted.end())
            read.insert(unpainted->second.begin(), unpainted->second.end());
        std::set<int> listed;
        for (int k = 0; k < 10 && WP[i].cs[k] != -1; ++k) listed.insert(WP[i].cs[k]);
        EXPECT_EQ(listed, read) << "demo window " << i;
    }
}

// Everything the window manager and the registry hold, to show that a question changes none
// of it.
struct Tables {
    std::vector<int> ints;
    std::vector<std::uint8_t> bytes;
    bool operator==(const Tables &) const = default;
};
Tables tables_now(const vt::Machine &m) {
    Tables t;
    for (int e = 0; e < SIZE; ++e) t.ints.insert(t.ints.end(), {CM[e], GM[e]});
    for (const AllWindows &d : WP) {
        t.ints.insert(t.ints.end(), {d.x0, d.y0, d.x1, d.y1, d.shd, d.sw, d.func == WP[0].func});
        t.ints.insert(t.ints.end(), std::begin(d.cs), std::end(d.cs));
    }
    t.ints.insert(t.ints.end(), std::begin(W), std::end(W));
    t.ints.insert(t.ints.end(), {O_TOP, SelW, InfoW, CompositionHeld, int(m.b.screen_writes)});
    for (int n = 0; n < kWindows; ++n) {
        const wnd &r = w[n];
        t.ints.insert(t.ints.end(),
                      {r.act, r.x0, r.y0, r.x1, r.y1, r.shadow, r.scol, r.sgnd, r.cx, r.cy, r.csize, wnd_list[n]});
        if (r.act == 1 && n > 0)
            t.bytes.insert(t.bytes.end(), wnd_mass[n], wnd_mass[n] + (r.x1 - r.x0 + 1) * (r.y1 - r.y0 + 1) * 2);
    }
    t.bytes.insert(t.bytes.end(), std::begin(mapwnd), std::end(mapwnd));
    for (int row = 1; row <= 25; ++row)
        for (int col = 1; col <= 80; ++col) {
            bool shadow = false;
            t.ints.insert(t.ints.end(), {ShownAt(col, row, shadow), shadow});
        }
    t.bytes.insert(t.bytes.end(), m.b.screen, m.b.screen + platform::kScreenBytes);
    return t;
}

// The painters are asked by painting again; the asking leaves every table as it found it, the
// screen unwritten, whichever cell is asked about and whatever lies on top.
TEST_F(Registry, AskingWhichEntryPaintedACellChangesNothing) {
    CreatMain();
    CreatSelector();
    SelObject(14);
    for (int k = 0; k < 3; ++k) WindowRight();
    VewScreen();
    const Tables before = tables_now(m);
    for (int i = 0; i < 2000; ++i) {
        EntryAt(i % 80 + 1, i / 80 + 1);
        DemoWindowAt(i % 80 + 1, i / 80 + 1);
    }
    EXPECT_TRUE(tables_now(m) == before);
    // Asked while the composition is held already, the hold stays.
    CompositionHeld = true;
    EntryAt(40, 12);
    EXPECT_TRUE(CompositionHeld);
    CompositionHeld = false;
}

}  // namespace
