// The command line, end to end through the headless runner.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/screen.h"

namespace {

// Each screen cell takes two bytes, character first and attribute second, so stepping by two
// collects the characters alone. Rows count from 1: row 13 starts at byte (12 * 80) * 2 = 1920.
// The index is unchecked, so the caller must know that raw holds a full screen.
std::string row(const std::string &raw, int r) {
    std::string s;
    for (int c = 0; c < 80; ++c) s += raw[std::size_t(((r - 1) * 80 + c) * 2)];
    return s;
}

bool blank_dos_screen(const std::string &raw) {
    // 80 columns by 25 rows at 2 bytes a cell make 4000. Checking this first also keeps raw[i + 1]
    // inside the string.
    if (raw.size() != 4000) return false;
    for (std::size_t i = 0; i < raw.size(); i += 2)
        if (raw[i] != ' ' || raw[i + 1] != 7) return false;
    return true;
}

TEST(CommandLine, WrongCommandLineBoxWaitsThenEndsWithCode1) {
    vt::TempDir d;
    const vt::Render stopped = vt::render({"--raw", d.file("out.bin"), "--", "mode=make", "a"});
    EXPECT_EQ(stopped.output, "stopped: waiting for a key\n");
    // Stopping at a wait for a key counts as success for the runner; in the second run below the
    // program ends by itself and its exit code 1 becomes the status.
    EXPECT_EQ(stopped.status, 0);
    const std::string raw = d.read("out.bin");
    // An assertion that ends the test, because row() would read past the end of a shorter dump.
    ASSERT_EQ(raw.size(), 4000u);
    // Offset 20 is column 21; the 38 characters of the notice, its outer spaces included, fill
    // columns 21 to 58.
    EXPECT_EQ(row(raw, 13).substr(20, 38), " Wrong Command Line. Hit Key to Exit. ");

    const vt::Render ended = vt::render({"--type", "x", "--raw", d.file("out.bin"), "--", "mode=make", "a"});
    EXPECT_EQ(ended.output, "exit 1\n");
    EXPECT_EQ(ended.status, 1);
    EXPECT_TRUE(blank_dos_screen(d.read("out.bin")));
    EXPECT_FALSE(d.exists("insdemo.ins")) << "a wrong command line touches no file";
}

TEST(CommandLine, Outcomes) {
    struct Case {
        std::vector<std::string> words;
        std::string keys;
        std::string output;
        bool recording_file;  // insdemo.ins is created
    };
    // Word order matters: my.col before mode=make exits 0 and creates the recording file, while
    // the reverse exits 1 and creates none.
    const Case cases[] = {
        {{}, "Alt-X n", "exit 0\n", false},
        {{"MODE=MAKE"}, "Alt-X n", "exit 0\n", true},
        {{"my.col", "mode=make"}, "Alt-X n", "exit 0\n", true},
        {{"mode=make", "my.col"}, "q", "exit 1\n", false},
        {{"a", "b", "c"}, "q", "exit 1\n", false},
        {{"a", "b", "c", "d"}, "", "stopped: waiting for a key\n", false},
        {{"mode=demo"}, "x n", "exit 0\n", false},  // no control file: a notice, then the exit path
    };
    for (const Case &c : cases) {
        // A new folder for each case, so that insdemo.ins made by one case cannot be found by the
        // next.
        vt::TempDir d;
        // Words before the bare -- are the runner's options; those after it form the command line
        // under test.
        std::vector<std::string> args{"--dir", d.path(), "--type", c.keys, "--"};
        args.insert(args.end(), c.words.begin(), c.words.end());
        const vt::Render r = vt::render(args);
        std::string words;
        for (const std::string &w : c.words) words += w + " ";
        EXPECT_EQ(r.output, c.output) << words;
        EXPECT_EQ(d.exists("insdemo.ins"), c.recording_file) << words;
    }
}

TEST(CommandLine, TooManyWordsShowTheNoticeWithoutTheOpeningScreen) {
    vt::TempDir d;
    // With no keys given, the run stops while the notice is still up, so the saved text contains
    // it.
    const vt::Render r = vt::render({"--text", d.file("out.txt"), "--", "a", "b", "c"});
    EXPECT_EQ(r.output, "stopped: waiting for a key\n");
    const std::string text = d.read("out.txt");
    EXPECT_NE(text.find("Too Many Words"), std::string::npos) << text;
}

TEST(Runner, UsageErrorsSayWhatWasWrong) {
    struct Case {
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {{"--type", "Nope"}},
        {{"--type", "Click@81,1"}},
        {{"--type", "Drag@1,1"}},
        {{"--type", "WheelUp"}},
        {{"--date", "2026-02-30"}},
        {{"--free-memory", "lots"}},
        {{"--bogus"}},
        {{"--raw"}},
        {{"--keys", "/nonexistent/keys"}},
        {{"--dir", "/nonexistent/dir"}},
        {{"--keys", "/dev/zero"}},  // an endless line without a key code: refused at once
    };
    for (const Case &c : cases) {
        // Some cases are a lone option, so the second word is read only if there is one.
        const std::string what = c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : "");
        const vt::Render r = vt::render(c.args);
        EXPECT_EQ(r.status, 64) << what;
        EXPECT_EQ(r.output, "") << what;
    }
}

TEST(Runner, MouseEventsAreTypedLikeKeysAndOnesOffTheScreenRefused) {
    vt::TempDir d;
    // The coordinates include both extreme corners, 1,1 and 80,25; the refused click below is one
    // column beyond.
    const vt::Render ok =
        vt::render({"--dir", d.path(), "--type", "+Click@40,1 RightClick@80,25 WheelUp@1,1 WheelDown@1,1 Drag@1,1:80,25"});
    EXPECT_EQ(ok.status, 0);
    EXPECT_EQ(ok.output, "stopped: waiting for a key\n");
    // The valid Up before the bad event shows that the message quotes only the word at fault.
    const vt::Render bad = vt::run_process({VEGU_RENDER_BINARY, "--type", "Up Click@81,1"}, vt::Capture::Err);
    EXPECT_EQ(bad.status, 64);
    EXPECT_EQ(bad.output,
              "vegu-colour-render: --type: bad mouse event 'Click@81,1': Click@COL,ROW takes a column 1-80 and a row 1-25\n"
              "vegu-colour-render: see vegu-colour-render --help\n");
}

TEST(Runner, KeysFromAControlFileAddUpWithTyped) {
    vt::TempDir d;
    d.write("keys.ins", "2D00\t500\t;\r\n\r\n");
    // The file gives the first key and --type the answer n, so exit 0 needs both sources, the
    // file's keys first.
    const vt::Render r = vt::render({"--dir", d.path(), "--keys", d.file("keys.ins"), "--type", "n"});
    EXPECT_EQ(r.output, "exit 0\n");
}

TEST(Runner, AKeyFileLineLongerThanTheLimitIsCutAndItsRestPassedOver) {
    vt::TempDir d;
    // The long line starts with a key code; the key codes hidden in its rest are not read.
    d.write("keys.ins", "2D00\t500\t;" + std::string(1 << 20, 'c') + "4D00\t\r\n316E\t500\t;\r\n");
    // Both keys come from the file here: 2D00 opens the long line and 316E stands on the next, so
    // the run ends only if reading resumes after the cut line.
    const vt::Render r = vt::render({"--dir", d.path(), "--keys", d.file("keys.ins")});
    EXPECT_EQ(r.output, "exit 0\n");
}

}  // namespace
