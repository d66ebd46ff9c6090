// The opening and closing screens: the wall of bricks, the title boxes, the tune and the wait.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lable/lable.h"
#include "platform/keys.h"
#include "support/screen.h"
#include "wnd/wnd.h"

namespace {

const std::string RowA = "──┬──┴──┬──┴──┬──┴──┬──┴──┬──┴──┬──┴──┬──┴──┬──┴──┬──┴──┬──┴──┬──┴──┬──┴──┬──┴──";
const std::string RowB = "──┴──┬──┴──┬──┴──┬──┴──┬──┴──┬──┴──┬──┴──┬──┴──┬──┴──┬──┴──┬──┴──┬──┴──┬──┴──┬──";
const std::string Bricks(80, 'b');

bool same_tones(const std::vector<platform::Tone> &got, const std::vector<platform::Tone> &want) {
    if (got.size() != want.size()) return false;
    for (std::size_t i = 0; i < got.size(); ++i)
        if (got[i].at_ms != want[i].at_ms || got[i].hz != want[i].hz) return false;
    return true;
}

std::string tones(const std::vector<platform::Tone> &t) {
    std::string s;
    for (const platform::Tone &x : t) s += std::to_string(x.at_ms) + "ms:" + std::to_string(x.hz) + "Hz ";
    return s;
}

// The tune starts 1 ms after the title box is shown: four tones of 20 ms, then silence.
const std::vector<platform::Tone> Tune = {{1, 1000}, {21, 1300}, {41, 1000}, {61, 1700}, {81, 0}};

// n cells of the wall on screen row y from column x; every brick character is 3 bytes of UTF-8.
std::string bricks(int y, int x, int n) {
    const std::string &row = y % 2 == 1 || y == 25 ? RowA : RowB;
    return row.substr(std::size_t(x - 1) * 3, std::size_t(n) * 3);
}

// The screen with the title box of `rows` rows from row y0 and its texts: the bricks all around
// it, black on red, and the box, white on red. Row 1 from column 20 only: the free-memory
// readout stands before it.
void expect_title_screen(const std::uint8_t *screen, int y0, const std::vector<std::string> &box) {
    const int rows = int(box.size());
    EXPECT_TRUE(vt::screen_matches(screen, 20, 1, {{bricks(1, 20, 61)}, {std::string(61, 'b')}, {{'b', 0x40}}}));
    for (int y = 2; y <= 25; ++y) {
        if (y < y0 || y >= y0 + rows) {
            EXPECT_TRUE(vt::screen_matches(screen, 1, y, {{bricks(y, 1, 80)}, {Bricks}, {{'b', 0x40}}})) << "row " << y;
        } else {
            const std::string line = bricks(y, 1, 28) + box[std::size_t(y - y0)] + bricks(y, 53, 28);
            const std::string attrs = std::string(28, 'b') + std::string(24, 't') + std::string(28, 'b');
            EXPECT_TRUE(vt::screen_matches(screen, 1, y, {{line}, {attrs}, {{'b', 0x40}, {'t', 0x4F}}})) << "row " << y;
        }
    }
}

TEST(Lable, OpeningScreenIsAWallOfBricksWithTheTitleBoxInTheMiddle) {
    vt::Machine m;
    Lable();
    // Both windows are closed, but closing does not compose: the picture stays.
    EXPECT_EQ(wnd_list[1], -1);
    // clang-format off
    expect_title_screen(m.b.screen, 10, {
        "╔══════════════════════╗",
        "║      VEGU V5.0       ║",
        "║  Colour Installation ║",
        "║  Palette Selection   ║",
        "║   for VEGU Windows   ║",
        "║   Press Any Key...   ║",
        "╚══════════════════════╝"});
    // clang-format on
}

TEST(Lable, ClosingScreenShowsTheEndInAFiveRowBox) {
    vt::Machine m;
    EndLable();
    // clang-format off
    expect_title_screen(m.b.screen, 11, {
        "╔══════════════════════╗",
        "║                      ║",
        "║       The End.       ║",
        "║                      ║",
        "╚══════════════════════╝"});
    // clang-format on
}

TEST(Lable, EachScreenPlaysTheTuneThenWaitsTwoSeconds) {
    for (int (*screen)() : {Lable, EndLable}) {
        vt::Machine m;
        screen();
        EXPECT_TRUE(same_tones(m.b.speaker, Tune)) << tones(m.b.speaker);
        EXPECT_EQ(m.b.now_ms, 81u + 2000u);
    }
}

TEST(Lable, AKeyWaitingEndsTheWaitButNotTheTuneAndOnlyThatKeyIsUsedUp) {
    for (int (*screen)() : {Lable, EndLable}) {
        vt::Machine m;
        m.b.keys.push_back({'a', true, false});
        m.b.keys.push_back({'b', true, false});
        screen();
        EXPECT_TRUE(same_tones(m.b.speaker, Tune)) << tones(m.b.speaker);
        EXPECT_EQ(m.b.now_ms, 81u);
        ASSERT_EQ(m.b.keys.size(), 1u);
        EXPECT_EQ(m.b.keys.front().code, 'b');
    }
}

TEST(Lable, AKeyNotYetTypedIsLeftForLater) {
    vt::Machine m;
    m.b.keys.push_back({keys::Enter, false, false});
    Lable();
    EXPECT_EQ(m.b.now_ms, 2081u);
    EXPECT_EQ(m.b.keys.size(), 1u);
}

TEST(Lable, ShortBeepIsOneTone) {
    vt::Machine m;
    ShortBeep();
    EXPECT_TRUE(same_tones(m.b.speaker, {{1, 1000}, {21, 0}})) << tones(m.b.speaker);
}

TEST(Lable, AKeyTypedAheadCutsTheOpeningScreenAndNeverReachesTheEditor) {
    vt::TempDir d;
    // Alt-X, used up by the opening screen, does not end the editing loop.
    const vt::Render r = vt::render({"--dir", d.path(), "--type", "+Alt-X"});
    EXPECT_EQ(r.output, "stopped: waiting for a key\n");
}

}  // namespace
