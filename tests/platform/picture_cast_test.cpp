// The asciicast recording of a run: valid asciicast v2, replaying to the screen, paced by the
// virtual clock, each frame carrying only what changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "render/picture.h"
#include "platform/picture_screen.h"
#include "platform/platform.h"
#include "support/screen.h"
#include "wnd/wnd.h"

namespace {

// Replays every frame in order; each must be understood, and the end must show img.
::testing::AssertionResult replays_to(const std::vector<vt::CastEvent> &events, const std::uint8_t *img) {
    vt::Terminal t;
    for (std::size_t k = 0; k < events.size(); ++k) {
        std::string error;
        if (!vt::feed(t, events[k].data, error)) return ::testing::AssertionFailure() << "frame " << k << ": " << error;
    }
    const std::string diff = vt::differences(t, img);
    if (!diff.empty()) return ::testing::AssertionFailure() << "the replayed screen differs:\n" << diff;
    if (!t.cursor_hidden) return ::testing::AssertionFailure() << "the terminal's cursor stays visible";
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
    platform::Cast cast;
    Recorded() {
        platform::cast_begin(cast);
        b.on_screen_write = [this](const platform::VirtualBackend &v) { platform::cast_frame(cast, v.screen, v.now_ms); };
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
    vt::Terminal t;
    std::string error;
    ASSERT_TRUE(vt::feed(t, e[0].data, error)) << error;
    const vt::Terminal before = t;
    ASSERT_TRUE(vt::feed(t, e[1].data, error)) << error;
    int changed = 0;
    for (int row = 0; row < 25; ++row)
        for (int col = 0; col < 80; ++col) changed += !(t.cells[row][col] == before.cells[row][col]);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(t.cells[11][39], (vt::TermCell{U'Z', 0xFFFF55, 0xAA0000, true}));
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
    platform::Cast cast;
    platform::cast_begin(cast);
    platform::cast_frame(cast, img, 2);
    std::string header, error;
    std::vector<vt::CastEvent> events;
    ASSERT_TRUE(vt::parse_cast(cast.text, header, events, error)) << error << "\n" << cast.text;
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].time, 0.002);
    EXPECT_NE(cast.text.find("\\\"Q\\\"\\\\"), std::string::npos);
    EXPECT_TRUE(replays_to(events, img));
}

}  // namespace
