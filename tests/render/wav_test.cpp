// The runner's --wav: what the run's speaker played, as a 16-bit mono WAV file on the runner's
// own clock, so that a replay's sound can be heard and checked.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support/screen.h"
#include "support/tones.h"

namespace {

TEST(RunnerWav, HoldsTheTunesOfTheTitleScreensWithTheSilenceBetweenThem) {
    struct Case {
        const char *keys;
        double closing_at;  // when the closing screen's tune begins, ms
        const char *why;
    };
    // Each tune begins 1 ms after its screen shows. The opening screen waits two seconds after
    // its tune, unless a key waits already; the closing one always does here.
    const Case cases[] = {
        {"Space Alt-X n", 1 + 80 + 2000 + 1, "the opening screen waits its two seconds"},
        {"+Space Alt-X n", 1 + 80 + 1, "a key typed ahead ends the opening screen's wait at once"},
    };
    for (const Case &c : cases) {
        vt::TempDir d;
        const vt::Render r = vt::render({"--dir=" + d.path(), "--type", c.keys, "--wav", d.file("run.wav")});
        EXPECT_EQ(r.output, "exit 0\n") << c.why;
        const vt::Wav w = vt::read_wav(d.read("run.wav"));
        ASSERT_EQ(w.rate, 48000u) << c.why;
        const std::vector<vt::FoundTone> tones = vt::tones_in(w);
        EXPECT_TRUE(vt::plays_the_tune(tones, 2)) << c.why;
        if (tones.size() != 8) continue;
        EXPECT_NEAR(tones[0].at_ms, 1, 0.1) << c.why;
        EXPECT_NEAR(tones[4].at_ms, c.closing_at, 0.1) << c.why;
        // The file goes on to the run's end: the closing screen's two seconds.
        EXPECT_NEAR(double(w.samples.size()) / 48, c.closing_at + 80 + 2000, 0.1) << c.why;
    }
}

TEST(RunnerWav, ARunWithoutATuneIsAFileWithoutSamples) {
    // Too many words: the notice, before the opening screen and its tune, waits for a key.
    vt::TempDir d;
    const vt::Render r = vt::render({"--dir=" + d.path(), "--wav", d.file("run.wav"), "--", "a", "b", "c"});
    const vt::Wav w = vt::read_wav(d.read("run.wav"));
    ASSERT_EQ(w.rate, 48000u) << r.output;
    EXPECT_TRUE(w.samples.empty());
}

}  // namespace
