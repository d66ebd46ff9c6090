// Frames, rules, shadows and formatted output.
#include <gtest/gtest.h>

#include "support/screen.h"
#include "wnd/wnd.h"

namespace {

// Makes the dotted canvas that the tests draw on. It is created but not listed, so drawing on it
// can be checked cell by cell through window_matches before anything is composed. The fill is
// colour 7 on 0, which is why untouched cells are expected as 0x07.
int blank_window(int width, int height) {
    const int n = CreatWindow(1, 1, width, height, 0, 0, 0);
    SetWindow(n, 1, 1, width, height, '.', 7, 0);
    return n;
}

TEST(MakeFrame, DrawsEdgesThenCornersAndComposes) {
    vt::Machine m;
    const int n = blank_window(10, 4);
    // Read after the fill, so only what AddWindow and MakeFrame write is counted.
    const unsigned writes = m.b.screen_writes;
    AddWindow(n);
    EXPECT_EQ(MakeFrame(n, 1, 1, 10, 4, DoubleFrame, 14, 1), 1);
    EXPECT_EQ(m.b.screen_writes, writes + 2) << "AddWindow and MakeFrame compose once each";
    EXPECT_TRUE(vt::window_matches(n, {{"╔════════╗", "║........║", "║........║", "╚════════╝"},
                                       {"ffffffffff", "f........f", "f........f", "ffffffffff"},
                                       {{'f', 0x1E}, {'.', 0x07}}}));
}

// When a frame is one cell wide or high, its corners fall on the same cells and the last one drawn
// wins. The three pictures together fix the order as ╔, ╚, ╝, ╗: changing it in MakeFrame changes
// at least one of them.
TEST(MakeFrame, NarrowFramesShowTheLaterWrites) {
    struct Case {
        int x0, y0, x1, y1;
        std::vector<std::string> picture;
    };
    const Case cases[] = {
        {2, 2, 2, 2, {"....", ".╗..", "...."}},  // one cell: the top-right corner
        {2, 1, 2, 3, {".╗..", ".║..", ".╝.."}},  // one column wide
        {1, 2, 4, 2, {"....", "╚══╗", "...."}},  // one row high
    };
    for (const Case &c : cases) {
        vt::Machine m;
        const int n = blank_window(4, 3);
        MakeFrame(n, c.x0, c.y0, c.x1, c.y1, DoubleFrame, 7, 0);
        EXPECT_TRUE(vt::window_matches(n, {c.picture}));
    }
}

TEST(InsertLine, RulesWithTeeEnds) {
    struct Case {
        int x0, y0, x1, y1;
        const char *shp;
        std::vector<std::string> picture;
    };
    // A rule of a single cell draws nothing, yet still returns 1. The last case passes a rectangle
    // instead of a line: the rule runs along row y0 from column 2 to 6, and y1 is ignored.
    const Case cases[] = {
        {1, 3, 10, 3, AcrossDouble, {"..........", "..........", "╟────────╢", "..........", "..........", ".........."}},
        {5, 1, 5, 6, DownDouble, {"....╤.....", "....│.....", "....│.....", "....│.....", "....│.....", "....╧....."}},
        {5, 2, 5, 2, DownDouble, {"..........", "..........", "..........", "..........", "..........", ".........."}},
        {2, 2, 6, 5, AcrossDouble, {"..........", ".╟───╢....", "..........", "..........", "..........", ".........."}},
    };
    for (const Case &c : cases) {
        vt::Machine m;
        const int n = blank_window(10, 6);
        EXPECT_EQ(InsertLine(n, c.x0, c.y0, c.x1, c.y1, c.shp, 7, 0), 1);
        EXPECT_TRUE(vt::window_matches(n, {c.picture}));
    }
}

TEST(SetShadow, CapsAtThreeAndShowsOnlyAtTheNextComposition) {
    vt::Machine m;
    const int n = blank_window(10, 4);
    AddWindow(n);
    const unsigned writes = m.b.screen_writes;
    EXPECT_EQ(SetShadow(n, 9, 4, 0), 1);
    EXPECT_EQ(w[n].shadow, 3);
    // SetShadow changes the window's record only, so the cell below keeps its black attribute
    // until VewScreen runs.
    EXPECT_EQ(m.b.screen_writes, writes);
    EXPECT_EQ(m.b.screen[(4 * 80 + 3) * 2 + 1], 0x00);
    VewScreen();
    EXPECT_EQ(m.b.screen[(4 * 80 + 3) * 2 + 1], 0x04) << "row 5, column 4 lies in the shadow";
}

TEST(Wprintf, FormatsAndCutsAtTheEdge) {
    vt::Machine m;
    const int n = blank_window(8, 2);
    // Seven cells remain from column 2, so "n=42 long text" is cut to "n=42 lo". Colour 15 on 4
    // gives the attribute 4 * 16 + 15 = 0x4F.
    Wprintf(n, 2, 1, 15, 4, "n=%d %s", 42, "long text");
    Wprintf(n, 1, 3, 15, 4, "%s", "below");
    // The two copies format to 600 characters, of which the window's eight columns keep eight.
    std::string very_long(300, 'L');
    Wprintf(n, 1, 2, 15, 4, "%s%s", very_long.c_str(), very_long.c_str());
    EXPECT_TRUE(vt::window_matches(n, {{".n=42 lo", "LLLLLLLL"}, {".ttttttt", "tttttttt"}, {{'t', 0x4F}, {'.', 0x07}}}));
}

TEST(Wputch, StopsAtTheRightEdge) {
    vt::Machine m;
    const int n = blank_window(2, 1);
    EXPECT_EQ(Wputch(n, 'a', 7, 0), 1);
    EXPECT_EQ(Wputch(n, 'b', 7, 0), 1);
    // The cursor stops at column 2 instead of moving past the edge, so 'c' replaces 'b' and the
    // call still succeeds.
    EXPECT_EQ(Wputch(n, 'c', 7, 0), 1);
    EXPECT_TRUE(vt::window_matches(n, {{"ac"}}));
    EXPECT_EQ(w[n].cx, 2);
    SetCursor(n, 1, 2, 0);
    EXPECT_EQ(Wputch(n, 'd', 7, 0), 0) << "the cursor row lies below the window";
}

TEST(WiString, CopiesCellsUpToTheEdge) {
    vt::Machine m;
    const int n = blank_window(10, 1);
    // One literal per cell ends each hex escape before the next letter. Written as one string,
    // "\x1eb" would take the 'b' as another hex digit.
    const char cells[] =
        "a\x1e"
        "b\x1e"
        "c\x1e"
        "d\x1e"
        "e\x1e"
        "f\x1e"
        "g\x1e"
        "h\x1e"
        "i\x1e"
        "j\x1e";
    // Columns 7 to 10 take four of the ten cells. Starting at column 11 also returns 1 but writes
    // nothing, while a row below the window returns 0.
    EXPECT_EQ(WiString(n, 7, 1, 10, cells), 1);
    EXPECT_EQ(WiString(n, 11, 1, 10, cells), 1);
    EXPECT_EQ(WiString(n, 1, 2, 10, cells), 0);
    EXPECT_TRUE(vt::window_matches(n, {{"......abcd"}, {"......yyyy"}, {{'y', 0x1E}, {'.', 0x07}}}));
}

TEST(Recolour, KeepsTheCharacters) {
    vt::Machine m;
    const int n = blank_window(4, 2);
    RedrawCell(n, 1, 1, 14, 5);
    // Covers columns 2 to 3 of both rows with 1 on 2, which is 0x21. The cell recoloured before it
    // has 14 on 5, which is 0x5E.
    RedrawArray(n, 2, 1, 3, 2, 1, 2);
    EXPECT_TRUE(vt::window_matches(n, {{"....", "...."}, {"mbb.", ".bb."}, {{'m', 0x5E}, {'b', 0x21}, {'.', 0x07}}}));
}

}  // namespace
