// The asciicast recording of a run: valid asciicast v2, replaying to the screen, paced by the
// virtual clock, each frame carrying only what changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/cp866.h"
#include "platform/platform.h"
#include "platform/terminal_vterm.h"
#include "platform/vga.h"
#include "render/picture.h"
#include "render/picture_screen.h"
#include "support/screen.h"
#include "wnd/wnd.h"

namespace {

using Cell = vt::Emulator::Cell;

// The terminal a recording is replayed on: one column and one row more than the screen, so
// that text sent past column 80 or row 25 stays in sight in the margin instead of wrapping.
struct Player : vt::Emulator {
    Player() : vt::Emulator(26, 81) {}
};

// The cell a screen image shows, as a terminal shows it.
Cell cell_of(const std::uint8_t *img, int col, int row) {
    const std::uint8_t ch = img[(row * 80 + col) * 2], attr = img[(row * 80 + col) * 2 + 1];
    return Cell{cp866::to_unicode[ch], vga::rgb[attr & 0x0F], vga::rgb[(attr >> 4) & 0x07], (attr & 0x80) != 0};
}

// The 80 x 25 cells of the screen on the terminal, row by row.
std::vector<Cell> screen_cells(const vt::Emulator &e) {
    std::vector<Cell> out;
    for (int row = 0; row < 25; ++row)
        for (int col = 0; col < 80; ++col) out.push_back(e.cell(col, row));
    return out;
}

std::string describe(const Cell &c) {
    std::string ch;
    cp866::append_utf8(ch, c.ch);
    char s[80];
    std::snprintf(s, sizeof s, "'%s' %06X on %06X%s", ch.c_str(), unsigned(c.fg), unsigned(c.bg), c.blink ? " blink" : "");
    return s;
}

// Feeds one frame. A frame moves only by CSI: no control byte but the ESC that opens one,
// and nothing the terminal does not understand.
::testing::AssertionResult plays(Player &p, const std::string &frame) {
    for (std::size_t i = 0; i < frame.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(frame[i]);
        if (b == 0x1B && (i + 1 == frame.size() || frame[i + 1] != '['))
            return ::testing::AssertionFailure() << "ESC not followed by '[' at offset " << i;
        if ((b < 0x20 && b != 0x1B) || b == 0x7F)
            return ::testing::AssertionFailure() << "control character " << int(b) << " at offset " << i;
    }
    p.unknown.clear();
    p.feed(frame);
    if (!p.unknown.empty()) return ::testing::AssertionFailure() << "the terminal does not understand:\n" << p.unknown;
    return ::testing::AssertionSuccess();
}

// Replays every frame in order; each must be understood, and the end must show img with
// the cursor hidden and nothing beyond the screen's edges.
::testing::AssertionResult replays_to(const std::vector<vt::CastEvent> &events, const std::uint8_t *img) {
    Player p;
    for (std::size_t k = 0; k < events.size(); ++k)
        if (auto r = plays(p, events[k].data); !r)
            return ::testing::AssertionFailure() << "frame " << k << ": " << r.message();
    std::string diff;
    int shown = 0;
    for (int row = 0; row < 25; ++row)
        for (int col = 0; col < 80; ++col) {
            const Cell want = cell_of(img, col, row), got = p.cell(col, row);
            if (want == got || ++shown > 5) continue;
            diff += "column " + std::to_string(col + 1) + " row " + std::to_string(row + 1) + ": want " + describe(want) +
                    ", got " + describe(got) + "\n";
        }
    if (!diff.empty()) return ::testing::AssertionFailure() << "the replayed screen differs:\n" << diff;
    for (int row = 0; row < 26; ++row)
        for (int col = row < 25 ? 80 : 0; col < 81; ++col)
            if (p.cell(col, row).ch != 0)
                return ::testing::AssertionFailure() << "text past the screen's edge at column " << col + 1 << " row "
                                                     << row + 1 << ": an 80 x 25 terminal would wrap it";
    if (p.cursor_visible) return ::testing::AssertionFailure() << "the terminal's cursor stays visible";
    return ::testing::AssertionSuccess();
}

TEST(Cast, RunnerRecordingIsAsciicastAndReplaysToTheFinalScreen) {
    struct Case {
        std::vector<std::string> args;
        std::size_t frames;  // compositions and screen writes of the run
    };
    const Case cases[] = {
        {{"--", "a", "b", "c"}, 1},                 // the box of too many words
        {{"--type", "x", "--", "a", "b", "c"}, 2},  // ... then the DOS screen put back
    };
    for (const Case &c : cases) {
        vt::TempDir d;
        std::vector<std::string> args{"--cast", d.file("run.cast"), "--raw", d.file("run.raw")};
        args.insert(args.end(), c.args.begin(), c.args.end());
        vt::render(args);
        const std::string raw = d.read("run.raw");
        ASSERT_EQ(raw.size(), 4000u);

        std::string header, error;
        std::vector<vt::CastEvent> events;
        ASSERT_TRUE(vt::parse_cast(d.read("run.cast"), header, events, error)) << error;
        ASSERT_EQ(events.size(), c.frames);
        for (std::size_t k = 0; k < events.size(); ++k) {
            EXPECT_EQ(events[k].type, "o");
            if (k > 0) {
                EXPECT_GE(events[k].time, events[k - 1].time) << "frame " << k;
            }
        }
        EXPECT_TRUE(replays_to(events, reinterpret_cast<const std::uint8_t *>(raw.data())));
    }
}

// A recorded demonstration replayed into a cast keeps its pace: the opening screen's two
// seconds, half a second after each key, three seconds for a comment box.
TEST(Cast, ADemoReplayKeepsItsPace) {
    vt::TempDir d;
    vt::render({"--dir", d.path(), "--type", "Right Alt-C D e m o Enter Alt-X n", "--", "mode=make"});
    ASSERT_TRUE(d.exists("insdemo.ins"));
    const vt::Render r = vt::render({"--dir", d.path(), "--cast", d.file("demo.cast"), "--", "mode=demo"});
    ASSERT_EQ(r.output, "exit 0\n");
    std::string header, error;
    std::vector<vt::CastEvent> events;
    ASSERT_TRUE(vt::parse_cast(d.read("demo.cast"), header, events, error)) << error;
    std::vector<double> gaps;
    for (std::size_t k = 1; k < events.size(); ++k)
        if (events[k].time > events[k - 1].time) gaps.push_back(events[k].time - events[k - 1].time);
    // Opening screen (tune and wait), Right, the comment box, its 1 ms line, Alt-X, the
    // answer, then the closing screen.
    ASSERT_GE(gaps.size(), 4u);
    EXPECT_NEAR(gaps[0], 2.081, 0.002) << "the tune and the two seconds of the opening screen";
    EXPECT_NEAR(gaps[1], 0.5, 0.002) << "the first key's half second";
    EXPECT_TRUE(std::any_of(gaps.begin(), gaps.end(), [](double g) { return g > 3.49 && g < 3.52; }))
        << "the comment box stays three seconds, then the next key's half second";
}

// Compositions on a machine of the test, recorded the way the runner records them.
struct Recorded : vt::Machine {
    render::Cast cast;
    Recorded() {
        render::cast_begin(cast);
        b.on_screen_write = [this](const platform::VirtualBackend &v) { render::cast_frame(cast, v.screen, v.now_ms); };
    }
    ~Recorded() { b.on_screen_write = nullptr; }  // the machine writes the screen once more as it ends
    std::vector<vt::CastEvent> events() const {
        std::string header, error;
        std::vector<vt::CastEvent> out;
        EXPECT_TRUE(vt::parse_cast(cast.text, header, out, error)) << error;
        return out;
    }
};

TEST(Cast, FramesFollowTheVirtualClockAndCarryOnlyTheChanges) {
    Recorded r;
    const int num = CreatWindow(1, 1, 80, 25, 0, 0, 0);
    SetWindow(num, 1, 1, 80, 25, '.', 7, 1);
    AddWindow(num);  // frame 0 at 0 ms: the whole screen
    platform::delay(1500);
    WString(num, 40, 12, 14, 4 + 8, "Z");
    VewScreen();  // frame 1 at 1500 ms: one cell
    platform::delay(20);
    VewScreen();  // frame 2 at 1520 ms: nothing changed
    platform::delay(7);
    WString(num, 79, 25, 15, 2, "AB");
    VewScreen();  // frame 3 at 1527 ms: the last two cells of the screen

    const std::vector<vt::CastEvent> e = r.events();
    ASSERT_EQ(e.size(), 4u);
    const double times[] = {0.0, 1.5, 1.52, 1.527};
    for (std::size_t k = 0; k < 4; ++k) EXPECT_DOUBLE_EQ(e[k].time, times[k]) << "frame " << k;
    EXPECT_NE(r.cast.text.find("\n[1.527, \"o\", "), std::string::npos) << "times are seconds with three decimals";

    // Replayed alone over the screen before it, a frame gives the screen after it.
    Player p;
    ASSERT_TRUE(plays(p, e[0].data));
    const std::vector<Cell> before = screen_cells(p);
    ASSERT_TRUE(plays(p, e[1].data));
    const std::vector<Cell> after = screen_cells(p);
    int changed = 0;
    for (std::size_t k = 0; k < after.size(); ++k) changed += !(after[k] == before[k]);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(p.cell(39, 11), (Cell{U'Z', 0xFFFF55, 0xAA0000, true})) << describe(p.cell(39, 11));
    EXPECT_EQ(e[1].data.rfind("\x1b[12;40H", 0), 0u) << e[1].data;
    EXPECT_EQ(std::count(e[1].data.begin(), e[1].data.end(), 'H'), 1) << "one move, to the changed cell";
    EXPECT_EQ(e[2].data, "");
    EXPECT_TRUE(replays_to(e, r.b.screen));
    EXPECT_LT(e[1].data.size(), 60u);
    EXPECT_LT(e[3].data.size(), 60u);
}

TEST(Cast, EscapesWhatJsonMustEscape) {
    std::uint8_t img[platform::kScreenBytes];
    vt::known_screen(img);  // holds '"' and '\' besides ESC
    render::Cast cast;
    render::cast_begin(cast);
    render::cast_frame(cast, img, 2);
    std::string header, error;
    std::vector<vt::CastEvent> events;
    ASSERT_TRUE(vt::parse_cast(cast.text, header, events, error)) << error << "\n" << cast.text;
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].time, 0.002);
    EXPECT_NE(cast.text.find("\\\"Q\\\"\\\\"), std::string::npos);
    EXPECT_TRUE(replays_to(events, img));
}

}  // namespace
