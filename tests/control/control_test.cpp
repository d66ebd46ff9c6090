// Control files: the line decoder, recording, playback with its comment boxes and pace, and
// whole runs recorded and replayed through the headless runner.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "control/control.h"
#include "main/main.h"
#include "platform/files/file_faults.h"
#include "platform/files/line_files.h"
#include "platform/keys.h"
#include "render/key_list.h"
#include "render/picture.h"
#include "render/runner.h"
#include "support/screen.h"
#include "wnd/wnd.h"

namespace {

std::vector<platform::ScriptKey> typed(const char *list) {
    std::vector<platform::ScriptKey> keys;
    std::string error;
    EXPECT_TRUE(render::parse_key_list(list, keys, error)) << error;
    return keys;
}

TEST(ParseControlLine, Lines) {
    struct Case {
        const char *line;
        bool ok;
        int key;
        unsigned delay;
        const char *comment;
    };
    const Case cases[] = {
        {"4D00\t500\t;\r\n", true, 0x4D00, 500, ""},
        {"4d00\t500\t;\r\n", true, 0x4D00, 500, ""},
        {"4800,500;", true, 0x4800, 500, ""},
        {"2E00\t1\t;Demo\r\n", true, 0x2E00, 1, "Demo"},
        {"FFFF\t500\t;\r\n", true, -1, 500, ""},
        {"1c0d\t500\t;\n", true, 0x1C0D, 500, ""},
        {"4800", true, 0x4800, 0, ""},
        {"2E00\t1\t;a;b\r\n", true, 0x2E00, 1, "a;b"},
        {"2E00\t1\t;ab\rcd\n", true, 0x2E00, 1, "ab"},
        {"zz\t500\t;hi\r\n", false, 0, 0, "hi"},
        {"12345\t500\t;\r\n", false, 0, 0, ""},
        {"\r\n", false, 0, 0, ""},
        {"", false, 0, 0, ""},
    };
    for (const Case &c : cases) {
        const ControlLine r = ParseControlLine(c.line);
        EXPECT_EQ(r.ok, c.ok) << vt::printable(c.line);
        if (c.ok) {
            EXPECT_EQ(r.key, c.key) << vt::printable(c.line);
            EXPECT_EQ(r.delay, c.delay) << vt::printable(c.line);
        }
        EXPECT_EQ(r.comment, c.comment) << vt::printable(c.line);
    }
}

// A fresh directory, the working directory for the life of the object.
struct InFreshDirectory {
    InFreshDirectory() {
        char here[4096];
        home = getcwd(here, sizeof here) ? here : "/";
        EXPECT_EQ(chdir(dir.path().c_str()), 0);
    }
    ~InFreshDirectory() { EXPECT_EQ(chdir(home.c_str()), 0); }
    vt::TempDir dir;
    std::string home;
};

// The key source in one mode over a control file of a fresh directory, on a virtual machine.
class KeySource : public ::testing::Test {
protected:
    void TearDown() override {
        m.b.on_screen_write = nullptr;
        CloseControl();
        mode = Mode::Keyboard;
        hnd = nullptr;
    }
    void play(const std::string &file) {
        dir.write(ControlFileName, file);
        mode = Mode::Playback;
        hnd = std::fopen(ControlFileName, "rb");
        ASSERT_NE(hnd, nullptr);
    }
    void record() {
        mode = Mode::Recording;
        int err = 0;
        hnd = platform::create_for_recording(ControlFileName, err);
        ASSERT_NE(hnd, nullptr) << platform::error_text(err);
    }
    // Every screen written, with the virtual time it was written at.
    void watch() {
        m.b.on_screen_write = [this](const platform::VirtualBackend &b) {
            screens.emplace_back(b.now_ms, std::string(reinterpret_cast<const char *>(b.screen), platform::kScreenBytes));
        };
    }

    InFreshDirectory here;
    const vt::TempDir &dir = here.dir;
    vt::Machine m;
    std::vector<std::pair<std::uint64_t, std::string>> screens;
};

TEST_F(KeySource, RecordingWritesOneLinePerKey) {
    struct Case {
        std::string keys;
        int result;
        std::string file;
    };
    const std::string eighty(80, 'c');
    std::string ninety_keys = "Alt-C";
    for (int i = 0; i < 90; ++i) ninety_keys += " c";
    ninety_keys += " Enter";
    const Case cases[] = {
        {"Up", keys::Up, "4800\t500\t;\r\n"},
        {"y", 0x1579, "1579\t500\t;\r\n"},
        {"Alt-C D e m o Enter", 0, "2E00\t1\t;Demo\r\n"},
        {"Alt-C x Esc", 0, "2E00\t1\t;\r\n"},
        {"Break", -1, "FFFF\t500\t;\r\n"},
        {ninety_keys, 0, "2E00\t1\t;" + eighty + "\r\n"},
    };
    for (const Case &c : cases) {
        record();
        const std::vector<platform::ScriptKey> keys = typed(c.keys.c_str());
        m.b.keys.assign(keys.begin(), keys.end());
        EXPECT_EQ(Bioskey(0), c.result) << c.keys;
        EXPECT_TRUE(m.b.keys.empty()) << c.keys;
        CloseControl();
        EXPECT_EQ(vt::printable(dir.read(ControlFileName)), vt::printable(c.file)) << c.keys;
    }
}

TEST_F(KeySource, RecordingACommentShowsTheBoxWithTheFieldAndTheIndicator) {
    record();
    const std::vector<platform::ScriptKey> keys = typed("Alt-C D e m o Enter");
    m.b.keys.assign(keys.begin(), keys.end());
    EXPECT_EQ(Bioskey(0), 0);
    // The box is closed but, until the next composition, shows as last drawn.
    EXPECT_EQ(wnd_list[1], -1);
    // clang-format off
    EXPECT_TRUE(vt::screen_matches(m.b.screen, 29, 20, {
        {"                                  ",
         " ╔══════════════════════════════╗ ",
         " ║Demo                          ║ ",
         " ╚══════════════════════════════╝ ",
         "                                  "},
        {"kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk",
         "kggggggggggggggggggggggggggggggggk",
         "kggggggggggggggggggggggggggggggggk",
         "kggggggggggggggggggggggggggggggggk",
         "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk"},
        {{'g', 0x07}, {'k', 0x00}}}));
    // clang-format on
    EXPECT_TRUE(vt::screen_matches(m.b.screen, 72, 25, {{" Insert  "}, {"kgggggggk"}, {{'g', 0x07}, {'k', 0x00}}}));
}

TEST_F(KeySource, PlaybackHandsOnTheKeysAtTheirPace) {
    struct Step {
        int key;
        std::uint64_t at_ms;  // virtual time when the key is handed on
    };
    struct Case {
        const char *what;
        std::string file;
        std::vector<Step> steps;
    };
    const std::string long_comment(100, 'L');
    const Case cases[] = {
        {"recorded lines",
         "4D00\t500\t;\r\n1C0D\t500\t;\r\n2D00\t500\t;\r\n316E\t500\t;\r\n",
         {{keys::Right, 500}, {keys::Enter, 1000}, {keys::AltX, 1500}, {0x316E, 2000}}},
        {"written by hand: lower case, a comma, LF alone", "4d00,500;\n4800,20;\r\n", {{keys::Right, 500}, {keys::Up, 520}}},
        {"FFFF is -1", "FFFF\t500\t;\r\n", {{-1, 500}}},
        {"a comment shows for three seconds", "2E00\t1\t;Demo\r\n4800\t500\t;\r\n", {{keys::AltC, 3001}, {keys::Up, 3501}}},
        {"an empty comment shows nothing", "2E00\t1\t;\r\n", {{keys::AltC, 1}}},
        {"a long line is read whole",
         "2E00\t1\t;" + long_comment + "\r\n4800\t500\t;\r\n",
         {{keys::AltC, 3001}, {keys::Up, 3501}}},
        {"the rest of a line cut at 4 KiB is passed over, though it reads as a key",
         "1C0D\t1\t;" + std::string(4088, 'x') + "4D00\t1\t;\r\n4800\t500\t;\r\n",
         {{keys::Enter, 3001}, {keys::Up, 3501}}},
        {"a line without a key code is passed over", "zz\t500\t;\r\n\r\n4800\t7\t;\r\n", {{keys::Up, 7}}},
        {"its comment still shows", "xyz;Hello\r\n4800\t7\t;\r\n", {{keys::Up, 3007}}},
        {"a line without a delay", "4800\r\n", {{keys::Up, 0}}},
        {"the keyboard after the end of the file",
         "4800\t500\t;\r\n",
         {{keys::Up, 500}, {keys::Esc, 500}, {keys::Enter, 500}}},
        {"the keyboard after only unreadable lines", "zz\r\n", {{keys::Esc, 0}}},
    };
    for (const Case &c : cases) {
        m.b.now_ms = 0;
        m.b.keys = {{keys::Esc, false, false}, {keys::Enter, false, false}};
        play(c.file);
        for (const Step &s : c.steps) {
            EXPECT_EQ(Bioskey(0), s.key) << c.what;
            EXPECT_EQ(m.b.now_ms, s.at_ms) << c.what;
        }
        CloseControl();
    }
}

TEST_F(KeySource, PlaybackShowsACommentInABoxTwoColumnsWiderAtTheTopLeft) {
    watch();
    play("2E00\t1\t;Demo\r\n4800\t500\t;\r\n");
    EXPECT_EQ(Bioskey(0), keys::AltC);
    ASSERT_EQ(screens.size(), 1u) << "one composition: the box shown";
    EXPECT_EQ(screens[0].first, 0u) << "shown at once, then three seconds";
    // clang-format off
    EXPECT_TRUE(vt::screen_matches(reinterpret_cast<const std::uint8_t *>(screens[0].second.data()), 1, 2, {
        {"╔════╗ ", "║Demo║ ", "╚════╝ ", "       "},
        {"ggggggk", "ggggggk", "ggggggk", "kkkkkkk"},
        {{'g', 0x07}, {'k', 0x00}}}));
    // clang-format on
    EXPECT_EQ(wnd_list[1], -1) << "the box is closed";
}

TEST_F(KeySource, PlaybackShowsAtMost78CharactersOfAComment) {
    play("2E00\t1\t;" + std::string(78, 'a') + "bcdef\r\n");
    EXPECT_EQ(Bioskey(0), keys::AltC);
    std::string top = "╔", bottom = "╚";
    for (int i = 0; i < 78; ++i) {
        top += "═";
        bottom += "═";
    }
    EXPECT_TRUE(vt::screen_matches(m.b.screen, 1, 2, {{top + "╗", "║" + std::string(78, 'a') + "║", bottom + "╝"}}));
}

TEST_F(KeySource, EachRecordedLineIsInTheFileAsSoonAsItsKeyIsRead) {
    // Nothing waits in a buffer for the close: a run ended by a signal loses no key.
    record();
    const std::vector<platform::ScriptKey> keys = typed("Up Alt-C h i Enter");
    m.b.keys.assign(keys.begin(), keys.end());
    EXPECT_EQ(Bioskey(0), keys::Up);
    EXPECT_EQ(vt::printable(dir.read(ControlFileName)), vt::printable("4800\t500\t;\r\n"));
    EXPECT_EQ(Bioskey(0), 0);
    EXPECT_EQ(vt::printable(dir.read(ControlFileName)), vt::printable("4800\t500\t;\r\n2E00\t1\t;hi\r\n"));
}

TEST_F(KeySource, AltXTypedDuringALongDelayCutsItShort) {
    // A day-long pause in a hand-made file: the Alt-X typed meanwhile ends it at once, the
    // line's key is handed on as after the pause, and the next look at the keyboard finds the
    // Alt-X. The key typed before it is thrown away, as every key but Alt-X is.
    play("4D00\t99999999\t;\r\n316E\t500\t;\r\n");
    m.b.keys = {{'a', true, false}, {'b', true, false}, {keys::AltX, true, false}};
    EXPECT_EQ(Bioskey(0), keys::Right);
    EXPECT_LT(m.b.now_ms, 1000u);
    EXPECT_EQ(platform::bioskey(1), keys::AltX) << "left for the next line's look at the keyboard";
    platform::bioskey(0);
    // Without a key typed, the pause is kept whole.
    CloseControl();
    m.b.now_ms = 0;
    m.b.keys.clear();
    play("4D00\t99999999\t;\r\n");
    EXPECT_EQ(Bioskey(0), keys::Right);
    EXPECT_EQ(m.b.now_ms, 99999999u);
}

TEST(ReadLine, ALongLineIsCutAndItsRestPassedOver) {
    vt::TempDir d;
    d.write("long", std::string(3 * platform::kLongestLine + 5, 'A') + "\r\nnext\n" + std::string(10, 'z'));
    int err = 0;
    std::FILE *f = platform::open_regular_for_reading(d.file("long").c_str(), err);
    ASSERT_NE(f, nullptr) << platform::error_text(err);
    std::string line;
    bool cut = false;
    ASSERT_TRUE(platform::read_line(f, line, cut));
    EXPECT_EQ(line, std::string(platform::kLongestLine, 'A'));
    EXPECT_TRUE(cut);
    platform::skip_line(f);
    ASSERT_TRUE(platform::read_line(f, line, cut));
    EXPECT_EQ(line, "next\n");
    EXPECT_FALSE(cut);
    ASSERT_TRUE(platform::read_line(f, line, cut));
    EXPECT_EQ(line, std::string(10, 'z')) << "the last line needs no LF";
    EXPECT_FALSE(platform::read_line(f, line, cut));
    std::fclose(f);
}

TEST_F(KeySource, AKeyTypedDuringPlaybackOtherThanAltXIsThrownAway) {
    play("4800\t500\t;\r\n");
    m.b.keys = {{'a', true, false}};
    EXPECT_EQ(Bioskey(0), keys::Up);
    EXPECT_TRUE(m.b.keys.empty());
}

// Whole runs through the headless runner.

const char *const Example = "4D00\t500\t;\r\n1C0D\t500\t;\r\n2D00\t500\t;\r\n316E\t500\t;\r\n";

TEST(ControlFile, ARecordedRunReplaysAndEndsWithoutASave) {
    vt::TempDir d;
    d.write("insdemo.ins", "an older recording, longer than the new one\r\n" + std::string(200, 'x'));
    const vt::Render made = vt::render({"--dir", d.path(), "--type", "Right Enter Alt-X n", "--", "mode=make"});
    EXPECT_EQ(made.output, "exit 0\n");
    EXPECT_EQ(vt::printable(d.read("insdemo.ins")), vt::printable(Example));
    const vt::Render played = vt::render({"--dir", d.path(), "--", "mode=demo"});
    EXPECT_EQ(played.output, "exit 0\n");
    EXPECT_EQ(played.status, 0);
    EXPECT_FALSE(d.exists("vegu.col")) << "the answer n saves nothing";
    EXPECT_EQ(vt::printable(d.read("insdemo.ins")), vt::printable(Example)) << "playback leaves the file alone";
}

TEST(ControlFile, ACommentIsRecordedAndReplayed) {
    vt::TempDir d;
    const vt::Render made = vt::render({"--dir", d.path(), "--type", "Alt-C D e m o Enter Alt-X n", "--", "mode=make"});
    EXPECT_EQ(made.output, "exit 0\n");
    EXPECT_EQ(vt::printable(d.read("insdemo.ins")), vt::printable("2E00\t1\t;Demo\r\n2D00\t500\t;\r\n316E\t500\t;\r\n"));
    EXPECT_EQ(vt::render({"--dir", d.path(), "--", "mode=demo"}).output, "exit 0\n");
}

// "?" stands for F1 in the editing loop: the recording holds F1, and a replay shows the help
// box from it. In a comment "?" is a character.
// The key list of "?" and the key that closes it are no keys of the editor: the recording holds
// none of them; a "?" typed into a comment is the comment's.
TEST(ControlFile, AQuestionMarkAndTheKeyClosingItsListAreNotRecorded) {
    vt::TempDir d;
    const vt::Render made = vt::render({"--dir", d.path(), "--type", "? Esc Alt-C ? Enter Alt-X n", "--", "mode=make"});
    EXPECT_EQ(made.output, "exit 0\n");
    EXPECT_EQ(vt::printable(d.read("insdemo.ins")), vt::printable("2E00\t1\t;?\r\n2D00\t500\t;\r\n316E\t500\t;\r\n"));
}

TEST(ControlFile, AHandWrittenFileReplays) {
    vt::TempDir d;
    // Without keys typed, only the file can lead the run to its end.
    d.write("insdemo.ins", "4d00,500;\r\n1c0d\t500\t;\r\n2d00,500;\n316e,500;\r\n");
    EXPECT_EQ(vt::render({"--dir", d.path(), "--", "mode=demo"}).output, "exit 0\n");
}

TEST(ControlFile, AltXTypedDuringPlaybackGoesToTheSaveQuestionAnsweredByTheFile) {
    vt::TempDir d;
    // The only line is the answer n. Played to the editor, it leaves the run waiting at the
    // keyboard after the end of the file.
    d.write("insdemo.ins", "316E\t500\t;\r\n");
    EXPECT_EQ(vt::render({"--dir", d.path(), "--type", "+x", "--", "mode=demo"}).output, "stopped: waiting for a key\n");
    // The first key typed ahead ends the opening screen; the second stops the show, and the
    // file's line answers the save question.
    const vt::Render r = vt::render({"--dir", d.path(), "--type", "+x +Alt-X", "--", "mode=demo"});
    EXPECT_EQ(r.output, "exit 0\n");
}

TEST(ControlFile, AFileEndingWithoutTheAnswerHandsTheKeyboardBack) {
    vt::TempDir d;
    d.write("insdemo.ins", "4D00\t500\t;\r\n2D00\t500\t;\r\n");
    EXPECT_EQ(vt::render({"--dir", d.path(), "--", "mode=demo"}).output, "stopped: waiting for a key\n");
    EXPECT_EQ(vt::render({"--dir", d.path(), "--type", "n", "--", "mode=demo"}).output, "exit 0\n");
}

TEST(ControlFile, PlaybackWithoutAControlFileSaysSoAndAsksTheKeyboard) {
    for (bool directory : {false, true}) {
        vt::TempDir d;
        if (directory) std::filesystem::create_directory(d.file("insdemo.ins"));
        const vt::Render waiting = vt::render({"--dir", d.path(), "--text", d.file("out.txt"), "--", "mode=demo"});
        EXPECT_EQ(waiting.output, "stopped: waiting for a key\n");
        EXPECT_NE(d.read("out.txt").find(" Cannot Open Control File insdemo.ins. Hit Key to Continue. "), std::string::npos)
            << d.read("out.txt");
        // The notice's key, then the save question's, both from the keyboard.
        EXPECT_EQ(vt::render({"--dir", d.path(), "--type", "x", "--", "mode=demo"}).output, "stopped: waiting for a key\n");
        EXPECT_EQ(vt::render({"--dir", d.path(), "--type", "x n", "--", "mode=demo"}).output, "exit 0\n");
    }
}

TEST(ControlFile, RecordingWhereNoControlFileCanBeMadeEndsWithCode1) {
    vt::TempDir d;
    std::filesystem::create_directory(d.file("insdemo.ins"));
    const vt::Render waiting = vt::render({"--dir", d.path(), "--text", d.file("out.txt"), "--", "mode=make"});
    EXPECT_EQ(waiting.output, "stopped: waiting for a key\n");
    EXPECT_NE(d.read("out.txt").find(" Cannot Create Control File insdemo.ins. Hit Key to Exit. "), std::string::npos)
        << d.read("out.txt");
    const vt::Render ended =
        vt::render({"--dir", d.path(), "--raw", d.file("out.bin"), "--type", "x Alt-X y", "--", "mode=make"});
    EXPECT_EQ(ended.output, "exit 1\n");
    EXPECT_EQ(ended.status, 1);
    const std::string raw = d.read("out.bin");
    ASSERT_EQ(raw.size(), 4000u);
    for (std::size_t i = 0; i < raw.size(); i += 2)
        ASSERT_TRUE(raw[i] == ' ' && raw[i + 1] == 7) << "the DOS screen is back";
    EXPECT_FALSE(d.exists("vegu.col"));
    EXPECT_TRUE(std::filesystem::is_directory(d.file("insdemo.ins")));
}

// Control files that are not what they seem: playback reads only a regular file, recording
// writes only into a regular file or a new one, and neither waits for a pipe or follows a link.
TEST(ControlFile, HostileNamesAreRefusedWithoutWaitingOrWritingThroughThem) {
    enum Kind { Fifo, LinkToFile, DanglingLink, LinkToZero };
    struct Case {
        const char *what;
        Kind kind;
        const char *mode;
    };
    const Case cases[] = {
        {"a named pipe, played", Fifo, "mode=demo"},
        {"a named pipe, recorded", Fifo, "mode=make"},
        {"a link to a file, recorded", LinkToFile, "mode=make"},
        {"a dangling link, recorded", DanglingLink, "mode=make"},
        {"a link to /dev/zero, played", LinkToZero, "mode=demo"},
        {"a link to /dev/zero, recorded", LinkToZero, "mode=make"},
    };
    for (const Case &c : cases) {
        vt::TempDir d;
        const std::string name = d.file("insdemo.ins");
        d.write("precious", "the victim's own file\n");
        const std::string precious = d.file("precious"), missing = d.file("new-file");
        const int made = c.kind == Fifo           ? mkfifo(name.c_str(), 0600)
                         : c.kind == LinkToFile   ? symlink(precious.c_str(), name.c_str())
                         : c.kind == DanglingLink ? symlink(missing.c_str(), name.c_str())
                                                  : symlink("/dev/zero", name.c_str());
        ASSERT_EQ(made, 0) << c.what;
        const bool play = std::string(c.mode) == "mode=demo";
        const vt::Render shown = vt::render({"--dir", d.path(), "--text", d.file("out.txt"), "--", c.mode});
        EXPECT_EQ(shown.output, "stopped: waiting for a key\n") << c.what;
        const char *box = play ? " Cannot Open Control File insdemo.ins. Hit Key to Continue. "
                               : " Cannot Create Control File insdemo.ins. Hit Key to Exit. ";
        EXPECT_NE(d.read("out.txt").find(box), std::string::npos) << c.what << "\n" << d.read("out.txt");
        // Playback goes on to the save question, answered from the keyboard; recording ends.
        const vt::Render ended = vt::render({"--dir", d.path(), "--type", play ? "x n" : "x", "--", c.mode});
        EXPECT_EQ(ended.output, play ? "exit 0\n" : "exit 1\n") << c.what;
        EXPECT_EQ(d.read("precious"), "the victim's own file\n") << c.what;
        EXPECT_FALSE(d.exists("new-file")) << c.what;
        struct stat st;
        EXPECT_EQ(lstat(name.c_str(), &st), 0) << c.what;
        EXPECT_EQ(c.kind == Fifo ? S_ISFIFO(st.st_mode) : S_ISLNK(st.st_mode), true) << c.what;
    }
}

TEST(ControlFile, AHugeLineWithoutAnEndIsPassedOverAndTheRestPlays) {
    vt::TempDir d;
    // Past the 4 KiB where playback cuts it, the line reads as Alt-X after Alt-X: played, they
    // would end the run unsaved before the file's own Alt-X and its answer y.
    std::string rest;
    for (int i = 0; i < (4 << 20) / 8; ++i) rest += "2D00\t1\t;";
    d.write("insdemo.ins",
            "2E00\t1\t;" + std::string(4088, 'c') + rest + "\r\n4D00\t500\t;\r\n2D00\t500\t;\r\n1579\t500\t;\r\n");
    EXPECT_EQ(vt::render({"--dir", d.path(), "--", "mode=demo"}).output, "exit 0\n");
    EXPECT_TRUE(d.exists("vegu.col")) << "the answer y saved";
}

// A whole run on the virtual machine in a directory of its own, for the file layer's faults.
class RecordingRun : public ::testing::Test {
protected:
    void SetUp() override { platform::clear_file_faults(); }
    void TearDown() override { platform::clear_file_faults(); }
    render::RunResult run(const char *keys, std::vector<std::string> words = {"mode=make"}) {
        const std::vector<platform::ScriptKey> script = typed(keys);
        v.keys.assign(script.begin(), script.end());
        v.on_screen_write = [this](const platform::VirtualBackend &b) {
            const std::string text = render::screen_text(b.screen);
            if (text.find("Not Written") != std::string::npos) box = text;
        };
        return render::run_virtual(v, vegu_main, words);
    }
    InFreshDirectory here;
    const vt::TempDir &dir = here.dir;
    platform::VirtualBackend v;
    std::string box;  // the screen while a box said something was not written
};

TEST_F(RecordingRun, AFailedWriteIsShownTakesAKeyAndEndsWithCode1) {
    // The disk fills up in the middle of the third line: the file keeps the two whole lines.
    platform::fail_file_step(platform::FileStep::Append, ENOSPC, 2 * 12 + 5);
    const render::RunResult r = run("Right Left Down x");
    EXPECT_FALSE(r.stopped) << "the box takes the last x";
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(v.keys.empty());
    EXPECT_EQ(vt::printable(dir.read("insdemo.ins")), vt::printable("4D00\t500\t;\r\n4B00\t500\t;\r\n"));
    EXPECT_NE(box.find("║ Control File insdemo.ins Not Written: No space left on device. ║"), std::string::npos) << box;
    for (int i = 0; i < platform::kScreenBytes; i += 2)
        ASSERT_TRUE(v.screen[i] == ' ' && v.screen[i + 1] == 7) << "the DOS screen is back";
    EXPECT_FALSE(dir.exists("vegu.col"));
}

TEST_F(RecordingRun, AWriteThatCannotBeTakenBackIsReportedByTheErrorOfTakingItBack) {
    // The file then ends in a part of the third line, which playback would read as a key.
    platform::fail_file_step(platform::FileStep::Append, ENOSPC, 2 * 12 + 5);
    platform::fail_file_step(platform::FileStep::TakeBack, EIO);
    const render::RunResult r = run("Right Left Down x");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(vt::printable(dir.read("insdemo.ins")), vt::printable("4D00\t500\t;\r\n4B00\t500\t;\r\n5000\t"));
    EXPECT_EQ(ControlFault, EIO);
    EXPECT_NE(box.find("Not Written: Input/output error."), std::string::npos) << box;
}

TEST_F(RecordingRun, AFailedCloseEndsWithCode1AndKeepsTheLines) {
    platform::fail_file_step(platform::FileStep::Close, EIO);
    const render::RunResult r = run("Alt-X n");
    EXPECT_FALSE(r.stopped);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(vt::printable(dir.read("insdemo.ins")), vt::printable("2D00\t500\t;\r\n316E\t500\t;\r\n"));
    EXPECT_NE(ControlFault, 0);
}

}  // namespace
