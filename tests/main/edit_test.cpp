// The editing loop, run in-process on the virtual platform: each run starts the program from
// scratch, types its keys and stops where the program waits for the next one. What is checked
// is the selector grid, the info bar, the colour table, the registry and the stacking order;
// the screen itself where it shows one of these.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "common/colours.h"
#include "main/edit.h"
#include "main/main.h"
#include "paint/paint.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "render/runner.h"
#include "support/screen.h"
#include "wnd/wnd.h"

namespace {

using namespace keys;

int digit(char c) { return *keys::for_char(char32_t(c)); }

std::vector<int> times(int n, int key) { return std::vector<int>(std::size_t(n), key); }

// Runs of keys one after the other.
std::vector<int> seq(std::initializer_list<std::vector<int>> parts) {
    std::vector<int> out;
    for (const std::vector<int> &p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

class Loop : public ::testing::Test {
protected:
    void TearDown() override {
        platform::select_backend(&b);
        CloseAllWindows();
        platform::select_backend(nullptr);
        ResetProgramState();
    }
    // Runs the program with the built-in palette (the colour file named does not exist).
    render::RunResult run(const std::vector<int> &codes) {
        for (int c : codes) b.keys.push_back({c});
        return render::run_virtual(b, vegu_main, {"/nonexistent/vegu.col"});
    }
    platform::VirtualBackend b;
};

// The selector grid as the user sees it: "*" on every pair in the pair's own colours, the
// foreground of its column on the background of its row, and the marker "X" on the current
// pair in the colours named beside each picture.
struct Grid {
    std::vector<std::string> rows;  // 8 rows of 16 cells
    std::uint8_t marker;            // the marker's attribute
};

// The marker white on blinking blue: entry 0's pair at the start.
// clang-format off
const Grid kWhiteOnBlue = {{
    "****************",
    "***************X",
    "****************",
    "****************",
    "****************",
    "****************",
    "****************",
    "****************",
}, 0x9F};

// The marker black on blinking blue.
const Grid kBlackOnBlue = {{
    "****************",
    "X***************",
    "****************",
    "****************",
    "****************",
    "****************",
    "****************",
    "****************",
}, 0x90};

// The marker yellow on blinking blue.
const Grid kYellowOnBlue = {{
    "****************",
    "**************X*",
    "****************",
    "****************",
    "****************",
    "****************",
    "****************",
    "****************",
}, 0x9E};

// The marker white on blinking black.
const Grid kWhiteOnBlack = {{
    "***************X",
    "****************",
    "****************",
    "****************",
    "****************",
    "****************",
    "****************",
    "****************",
}, 0x8F};

// The marker white on blinking light grey.
const Grid kWhiteOnGrey = {{
    "****************",
    "****************",
    "****************",
    "****************",
    "****************",
    "****************",
    "****************",
    "***************X",
}, 0xFF};

// The marker black on blinking light grey.
const Grid kBlackOnGrey = {{
    "****************",
    "****************",
    "****************",
    "****************",
    "****************",
    "****************",
    "****************",
    "X***************",
}, 0xF0};

// The marker black on blinking green.
const Grid kBlackOnGreen = {{
    "****************",
    "****************",
    "X***************",
    "****************",
    "****************",
    "****************",
    "****************",
    "****************",
}, 0xA0};

// The marker light blue on blinking red.
const Grid kLightBlueOnRed = {{
    "****************",
    "****************",
    "****************",
    "****************",
    "*********X******",
    "****************",
    "****************",
    "****************",
}, 0xC9};

// The marker light blue on blinking magenta.
const Grid kLightBlueOnMagenta = {{
    "****************",
    "****************",
    "****************",
    "****************",
    "****************",
    "*********X******",
    "****************",
    "****************",
}, 0xD9};

// The marker yellow on blinking magenta.
const Grid kYellowOnMagenta = {{
    "****************",
    "****************",
    "****************",
    "****************",
    "****************",
    "**************X*",
    "****************",
    "****************",
}, 0xDE};
// clang-format on

// The grid's cells, `stride` cells to a row, against the picture.
::testing::AssertionResult grid_matches(const std::uint8_t *cells, int stride, const Grid &g) {
    vt::Picture p{g.rows, {}, {{'X', g.marker}}};
    for (std::string row : g.rows) {
        for (char &c : row)
            if (c != 'X') c = '?';
        p.colours.push_back(row);
    }
    if (auto r = vt::cells_match(cells, stride, p); !r) return r;
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 16; ++col) {
            const std::uint8_t attr = cells[(row * stride + col) * 2 + 1];
            if (g.rows[std::size_t(row)][std::size_t(col)] == '*' && attr != row * 16 + col)
                return ::testing::AssertionFailure() << "the star on column " << col << " of row " << row << " shows 0x"
                                                     << std::hex << int(attr) << ", not its own pair";
        }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult grid_shows(const Grid &g) {
    if (SelW == 0) return ::testing::AssertionFailure() << "no grid";
    return grid_matches(wnd_mass[SelW], 16, g);
}

// The info bar's text without its trailing blanks; every cell light grey on black.
std::string info_bar() {
    if (InfoW == 0) return "(no info bar)";
    for (int x = 0; x < 65; ++x)
        if (wnd_mass[InfoW][x * 2 + 1] != 0x07) return "(cell " + std::to_string(x + 1) + " not 7 on 0)";
    std::string t = vt::row_text(wnd_mass[InfoW], 65);
    return t.substr(0, t.find_last_not_of(' ') + 1);
}

std::string screen_row(const std::uint8_t *screen, int x, int y, int n) {
    return vt::row_text(screen + ((y - 1) * 80 + (x - 1)) * 2, n);
}

std::uint8_t screen_attr(const std::uint8_t *screen, int x, int y) { return screen[((y - 1) * 80 + (x - 1)) * 2 + 1]; }

// The finished start screen, as the headless runner leaves it when no key is typed.
TEST(StartScreen, InfoBarAndGridWithTheMarkerOfEntryZero) {
    vt::TempDir d;
    const vt::Render r = vt::render({"--dir", d.path(), "--free-memory", "524288", "--raw", d.file("start.bin")});
    EXPECT_EQ(r.output, "stopped: waiting for a key\n");
    const std::string raw = d.read("start.bin");
    ASSERT_EQ(raw.size(), 4000u);
    const auto *s = reinterpret_cast<const std::uint8_t *>(raw.data());
    std::string bar = "цвет 0 :  основной экран";
    bar += std::string(64 - 24, ' ');
    EXPECT_TRUE(vt::screen_matches(s, 1, 24, {{bar}, {std::string(64, 'g')}, {{'g', 0x07}}}));
    // The grid at columns 65-80, rows 17-24.
    EXPECT_TRUE(grid_matches(s + ((17 - 1) * 80 + 65 - 1) * 2, 80, kWhiteOnBlue));
    EXPECT_EQ(screen_row(s, 2, 1, 18), "Free Memory 524288");
}

TEST_F(Loop, ArrowsMoveTheMarkerWithWrapAroundAndStoreNothing) {
    struct Case {
        std::vector<int> keys;
        const Grid &grid;
    };
    const Case cases[] = {
        {{}, kWhiteOnBlue},
        {{Right}, kBlackOnBlue},
        {{Left}, kYellowOnBlue},
        {{Up, Up}, kWhiteOnGrey},
        {times(7, Down), kWhiteOnBlack},
        {{Left, Left, Right}, kYellowOnBlue},
        {{digit('6'), digit('8')}, kWhiteOnBlue},  // digit keys move a window, not the marker
        {{F1, Up}, kWhiteOnBlue},                  // the key after F1 only closes the help box
    };
    for (const Case &c : cases) {
        b.keys.clear();
        const render::RunResult r = run(c.keys);
        EXPECT_TRUE(r.stopped);
        EXPECT_TRUE(grid_shows(c.grid)) << "after " << c.keys.size() << " keys";
        EXPECT_EQ(CM[0], 15);
        EXPECT_EQ(GM[0], 1);
    }
}

TEST_F(Loop, InfoBarNamesTheCurrentEntry) {
    struct Case {
        std::vector<int> keys;
        const char *text;
        const Grid &grid;
    };
    const Case cases[] = {
        {{}, "цвет 0 :  основной экран", kWhiteOnBlue},
        {{PgUp}, "цвет 0 :  основной экран", kWhiteOnBlue},  // no wrap-around to entry 39
        {{PgDn}, "цвет 1 :  меню = пассивный текст", kWhiteOnBlue},
        {times(12, PgDn), "цвет 12 :  цвет  нестрогого предупреждения", kYellowOnBlue},
        {times(39, PgDn), "цвет 39 :  Diff : поле, рамка, текст", kBlackOnGrey},
        {times(40, PgDn), "цвет 39 :  Diff : поле, рамка, текст", kBlackOnGrey},  // nor back to 0
        {seq({times(40, PgDn), {PgUp}}), "цвет 38 :  Process : поле, рамка, текст", kBlackOnGrey},
    };
    for (const Case &c : cases) {
        b.keys.clear();
        EXPECT_TRUE(run(c.keys).stopped);
        EXPECT_EQ(info_bar(), c.text);
        EXPECT_TRUE(grid_shows(c.grid)) << c.text;
    }
}

TEST_F(Loop, BeforeAnyStepTheDigitKeysMoveTheComparisonWindow) {
    run({digit('6'), digit('8')});
    EXPECT_EQ(O_TOP, 16);
    EXPECT_EQ(WP[16].x0, 21);
    EXPECT_EQ(WP[16].y0, 16);
    EXPECT_EQ(w[W[16]].x0, 21);
    EXPECT_EQ(w[W[16]].y0, 16);
}

TEST_F(Loop, PgDnRaisesThePullDownMenuAboveTheGridAndTheDigitKeysMoveIt) {
    run({PgDn, digit('2'), digit('2'), digit('6')});
    EXPECT_EQ(O_TOP, 3);
    const std::vector<int> order = vt::stacking();
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(order[order.size() - 1], W[3]);
    EXPECT_EQ(order[order.size() - 2], SelW);
    EXPECT_EQ(order[order.size() - 3], InfoW);
    EXPECT_EQ(WP[3].x0, 3);
    EXPECT_EQ(WP[3].y0, 6);
    EXPECT_EQ(WP[3].x1, 18);
    EXPECT_EQ(WP[3].y1, 12);
    EXPECT_EQ(w[W[3]].x0, 3);
    EXPECT_EQ(w[W[3]].y0, 6);
    EXPECT_EQ(mapwnd[(6 - 1) * 80 + (3 - 1)], W[3]) << "shown at its new place";
    EXPECT_EQ(WP[16].x0, 20) << "the comparison window stays";
}

// Each step raises the movable windows of the new entry unless one of them is the window the
// digit keys move already; the windows end stacked in the order of their last raise.
TEST_F(Loop, AWalkThroughTheEntriesStacksTheWindowsInTheOrderOfTheirLastRaise) {
    const int info = -1, grid = -2;  // the info bar and the grid, in the expected orders
    struct Case {
        std::vector<int> keys;
        std::vector<int> order;  // from the bottom up
        int top;                 // O_TOP
    };
    const Case cases[] = {
        // No step yet: index order, the info bar and the grid on top.
        {{}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, info, grid}, 16},
        // Up to 39: every movable window raised once, 16 last, as it is no longer O_TOP by then.
        {times(39, PgDn), {0, 1, 4, 5, 10, info, grid, 3, 2, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16}, 16},
        // And back down to 1: 3 is raised at 6 and not again at 1.
        {seq({times(39, PgDn), times(38, PgUp)}), {0, 1, 4, 5, 10, info, grid, 16, 15, 14, 13, 12, 11, 9, 8, 7, 6, 2, 3}, 3},
        // Down to 0 and 7 raises nothing more; 8 and 9 raise nothing either.
        {seq({times(10, PgDn), times(10, PgUp), times(9, PgDn)}),
         {0, 1, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, info, grid, 2, 3},
         3},
    };
    for (const Case &c : cases) {
        b.keys.clear();
        EXPECT_TRUE(run(c.keys).stopped);
        std::vector<int> want = {0};  // the saved DOS screen stays at the bottom
        for (int k : c.order) want.push_back(k == info ? InfoW : k == grid ? SelW : W[k]);
        EXPECT_EQ(vt::stacking(), want) << c.keys.size() << " keys";
        EXPECT_EQ(O_TOP, c.top) << c.keys.size() << " keys";
    }
}

TEST_F(Loop, DigitKeysStopAtTheLimits) {
    struct Case {
        std::vector<int> keys;
        int window, x0, y0;
    };
    const Case cases[] = {
        {{PgDn, digit('8')}, 3, 2, 4},                     // the menu's top is on row 4
        {seq({{PgDn}, times(14, digit('2'))}), 3, 2, 17},  // its bottom stops on row 23
        {seq({{PgDn}, times(3, digit('4'))}), 3, 1, 4},
        {seq({times(30, PgDn), {digit('2'), digit('4')}}), 14, 1, 11},
        {seq({times(30, PgDn), {digit('8')}}), 14, 1, 10},
        {seq({times(30, PgDn), times(70, digit('6'))}), 14, 64, 11},
    };
    for (const Case &c : cases) {
        b.keys.clear();
        EXPECT_TRUE(run(c.keys).stopped);
        EXPECT_EQ(O_TOP, c.window);
        EXPECT_EQ(WP[c.window].x0, c.x0) << "window " << c.window << " after " << c.keys.size() << " keys";
        EXPECT_EQ(WP[c.window].y0, c.y0) << "window " << c.window << " after " << c.keys.size() << " keys";
        EXPECT_EQ(w[W[c.window]].x0, c.x0);
        EXPECT_EQ(w[W[c.window]].y0, c.y0);
    }
}

// A digit key leaves the marker alone: when its window cannot move, the screen is not
// composed again.
TEST_F(Loop, ARefusedDigitKeyComposesNothing) {
    run({PgDn});
    const unsigned before = b.screen_writes;
    b = platform::VirtualBackend();
    run({PgDn, digit('8')});
    EXPECT_EQ(b.screen_writes, before);
}

TEST_F(Loop, EnterStoresThePairAndRecoloursBothMenus) {
    // Entry 1: white on blue, to black on green.
    run({PgDn, Right, Down, Enter});
    EXPECT_EQ(CM[1], 0);
    EXPECT_EQ(GM[1], 2);
    EXPECT_EQ(info_bar(), "цвет 1 :  меню = пассивный текст");
    EXPECT_TRUE(grid_shows(kBlackOnGreen));
    // The blank interiors of both menus, in their buffers and on the screen.
    EXPECT_EQ(wnd_mass[W[1]][(80 + 1) * 2 + 1], 0x20);
    EXPECT_EQ(wnd_mass[W[3]][(4 * 16 + 1) * 2 + 1], 0x20);
    EXPECT_EQ(screen_attr(b.screen, 2, 2), 0x20);
    EXPECT_EQ(screen_attr(b.screen, 3, 8), 0x20);
}

TEST_F(Loop, EscUndoesEveryEnterSinceTheEntryBecameCurrent) {
    const std::uint8_t shade = std::uint8_t("▒"_866[0]);
    run({Right, Enter, Down, Enter});
    EXPECT_EQ(CM[0], 0);
    EXPECT_EQ(GM[0], 2);
    EXPECT_EQ(wnd_mass[W[0]][0], shade);
    EXPECT_EQ(wnd_mass[W[0]][1], 0x20) << "the background is repainted after Enter";
    EXPECT_TRUE(grid_shows(kBlackOnGreen));

    b.keys.clear();
    run({Right, Enter, Down, Enter, Esc});
    EXPECT_EQ(CM[0], 15);
    EXPECT_EQ(GM[0], 1);
    EXPECT_EQ(wnd_mass[W[0]][1], 0x1F) << "the background is repainted after Esc";
    EXPECT_TRUE(grid_shows(kWhiteOnBlue));
}

// The pair Esc puts back is the one of the entry just made current, by PgUp as by PgDn, not
// the one of the entry left. Entries 1, 2 and 3 differ in both colours: white on blue, yellow
// on magenta, black on blue.
TEST_F(Loop, EscAfterPagingPutsBackThePairOfTheNewEntry) {
    struct Case {
        std::vector<int> keys;
        int entry;
        const Grid &grid;
    };
    const Case cases[] = {
        {{PgDn, PgDn, PgUp, Esc}, 1, kWhiteOnBlue},
        {{PgDn, PgDn, PgUp, Right, Enter, Esc}, 1, kWhiteOnBlue},
        {{PgDn, PgDn, Esc}, 2, kYellowOnMagenta},
        {{PgDn, PgDn, Left, Enter, Esc}, 2, kYellowOnMagenta},
        {{PgDn, PgDn, PgDn, PgUp, Down, Enter, Esc}, 2, kYellowOnMagenta},
    };
    for (const Case &c : cases) {
        b.keys.clear();
        EXPECT_TRUE(run(c.keys).stopped);
        EXPECT_EQ(CurrentEntry, c.entry) << c.keys.size() << " keys";
        EXPECT_EQ(CM[1], 15) << c.keys.size() << " keys";
        EXPECT_EQ(GM[1], 1) << c.keys.size() << " keys";
        EXPECT_EQ(CM[2], 14) << c.keys.size() << " keys";
        EXPECT_EQ(GM[2], 5) << c.keys.size() << " keys";
        EXPECT_EQ(CM[3], 0) << c.keys.size() << " keys";
        EXPECT_EQ(GM[3], 1) << c.keys.size() << " keys";
        EXPECT_TRUE(grid_shows(c.grid)) << c.keys.size() << " keys";
    }
}

TEST_F(Loop, F1ShowsTheHelpBoxUntilTheNextKey) {
    EXPECT_TRUE(run({F1}).stopped);
    const std::string g(28, 'g');
    // clang-format off
    EXPECT_TRUE(vt::screen_matches(b.screen, 26, 10, {
        {"╔══════════════════════════╗",
         "║Alt-X - выход из программы║",
         "║PgDn  - следующий  цвет   ║",
         "║PgUp  - предыдущий цвет   ║",
         "║                          ║",
         "║   переместить окно:      ║",
         "║                          ║",
         "║   8  - вверх             ║",
         "║   2  - вниз              ║",
         "║   4  - влево             ║",
         "║   6  - вправо            ║",
         "╚══════════════════════════╝"},
        {g, g, g, g, g, g, g, g, g, g, g, g}, {{'g', 0x07}}}));
    // clang-format on

    // Alt-X only closes the box; the program goes on, the box leaves the screen.
    b.keys.clear();
    const render::RunResult r = run({F1, AltX});
    EXPECT_TRUE(r.stopped);
    EXPECT_NE(screen_row(b.screen, 27, 11, 26), "Alt-X - выход из программы");
    const std::vector<int> order = vt::stacking();
    ASSERT_FALSE(order.empty());
    EXPECT_EQ(order[0], 0);
    for (std::size_t k = 1; k < order.size(); ++k)
        EXPECT_TRUE(order[k] == SelW || order[k] == InfoW || std::find(W, W + kDemoWindows, order[k]) != W + kDemoWindows)
            << "window " << order[k] << " is still listed";
    EXPECT_TRUE(grid_shows(kWhiteOnBlue));
}

TEST_F(Loop, EntrySevenRecoloursOnlyTheFiveShadows) {
    // Red on black to magenta on black.
    run(seq({times(7, PgDn), {Right, Enter}}));
    EXPECT_EQ(CM[7], 5);
    EXPECT_EQ(GM[7], 0);
    for (int i = 0; i < kDemoWindows; ++i) {
        const bool shadowed = i == 2 || i == 3 || i == 6 || i == 7 || i == 8;
        EXPECT_EQ(w[W[i]].scol, shadowed ? 5 : 4) << "window " << i;
        EXPECT_EQ(w[W[i]].shadow, shadowed ? 1 : 0) << "window " << i;
    }
    // The pull-down menu, raised at entry 1, casts its new shadow right of its frame.
    EXPECT_EQ(vt::stacking().back(), W[3]);
    EXPECT_EQ(screen_attr(b.screen, 18, 5), 0x05);
}

// A colour file may give a background of 8-15. The marker stands on the row of its low three
// bits; Esc keeps the loaded value, Enter stores the marker's row.
TEST(LoadedBackground, MarkerOnTheLowBitsRow) {
    struct Case {
        std::vector<int> keys;
        int gnd;  // in the table afterwards
        const Grid &grid;
    };
    const Case cases[] = {
        {{}, 12, kLightBlueOnRed},          {{Esc}, 12, kLightBlueOnRed},
        {{Enter}, 4, kLightBlueOnRed},      {{Down, Enter}, 5, kLightBlueOnMagenta},
        {{Down, Esc}, 12, kLightBlueOnRed},
    };
    for (const Case &c : cases) {
        ResetProgramState();
        vt::Machine m;
        CM[0] = 9;
        GM[0] = 12;
        for (int k : c.keys) m.b.keys.push_back({k});
        EXPECT_THROW(EditPallett(), platform::ScriptEnd);
        EXPECT_EQ(GM[0], c.gnd) << c.keys.size() << " keys";
        EXPECT_EQ(CM[0], 9);
        EXPECT_TRUE(grid_shows(c.grid)) << c.keys.size() << " keys";
        ResetProgramState();
    }
}

// With the window table full after the demo windows, the grid, the info bar and the help box
// cannot be created. The loop goes on without them and never draws into the saved DOS screen;
// F1 then takes no key.
TEST(FullWindowTable, ControlWorksWithoutGridInfoBarAndHelpBox) {
    ResetProgramState();
    vt::Machine m;
    for (int k = 0; k < kWindows - 1 - kDemoWindows; ++k) ASSERT_NE(CreatWindow(1, 1, 1, 1, 0, 0, 0), 0);
    std::uint8_t saved[4000];
    std::memcpy(saved, wnd_mass[0], sizeof saved);
    CreatMain();
    ASSERT_EQ(W[16], kWindows - 1);
    ASSERT_EQ(SelW, 0);
    ASSERT_EQ(InfoW, 0);
    for (int c : {Right, F1, Enter}) m.b.keys.push_back({c});
    EXPECT_EQ(Control(0), Enter);
    EXPECT_EQ(CM[0], 0);
    EXPECT_EQ(GM[0], 1);
    EXPECT_EQ(std::memcmp(saved, wnd_mass[0], sizeof saved), 0);
    ResetProgramState();
}

TEST_F(Loop, AltXEndsThroughTheSaveQuestion) {
    const render::RunResult r = run({AltX, digit('n')});
    EXPECT_FALSE(r.stopped);
    EXPECT_EQ(r.code, 0);
}

}  // namespace
