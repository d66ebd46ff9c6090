// The mouse and the keys that stand for others, run in-process on the virtual platform: a run
// with them and a run with the keys they stand for end on the same screen with the same
// colour table.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/colours.h"
#include "main/edit.h"
#include "main/main.h"
#include "paint/paint.h"
#include "platform/keys.h"
#include "platform/mouse.h"
#include "render/runner.h"
#include "support/screen.h"
#include "wnd/wnd.h"

namespace {

using namespace keys;
using platform::Mouse;
using platform::MouseButton;
using platform::MouseKind;

int ch(char32_t c) { return *keys::for_char(c); }

int press(int col, int row, MouseButton b = MouseButton::Left) {
    return platform::mouse_code({MouseKind::Press, b, col, row});
}
int release(int col, int row, MouseButton b = MouseButton::Left) {
    return platform::mouse_code({MouseKind::Release, b, col, row});
}
int drag(int col, int row) { return platform::mouse_code({MouseKind::Drag, MouseButton::Left, col, row}); }
int wheel(bool up) {
    return platform::mouse_code({up ? MouseKind::WheelUp : MouseKind::WheelDown, MouseButton::Left, 40, 12});
}
std::vector<int> click(int col, int row) { return {press(col, row), release(col, row)}; }

std::vector<int> operator+(std::vector<int> a, const std::vector<int> &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// What a run ends on: the screen, the colour table, and how long it took.
struct Outcome {
    std::string screen;
    std::string table;
    std::uint64_t ms;
    bool operator==(const Outcome &) const = default;
};

// Runs the program with the built-in palette; `ahead` keys wait from the start (the title
// screen takes them), the others come when the program waits for a key. `look` sees the
// program where it stopped.
Outcome run(const std::vector<int> &codes, const std::vector<int> &ahead = {}, void (*look)() = nullptr) {
    platform::VirtualBackend b;
    for (int c : ahead) b.keys.push_back({c, true});
    for (int c : codes) b.keys.push_back({c});
    render::run_virtual(b, vegu_main, {"/nonexistent/vegu.col"});
    if (look) {
        platform::select_backend(&b);
        look();
        platform::select_backend(nullptr);
    }
    Outcome o{std::string(reinterpret_cast<const char *>(b.screen), 4000),
              std::string(CM, CM + SIZE) + std::string(GM, GM + SIZE), b.now_ms};
    platform::select_backend(&b);
    CloseAllWindows();
    platform::select_backend(nullptr);
    ResetProgramState();
    return o;
}

struct Case {
    const char *what;
    std::vector<int> before;      // keys that set the scene
    std::vector<int> typed;       // the mouse, or the keys that stand for others
    std::vector<int> means;       // the keys they stand for
    std::vector<int> ahead = {};  // waiting from the start, for the title screen
};

constexpr int U = 0x1675, R = 0x1372;                // u and r
constexpr int RussianU = 0x16A3, RussianR = 0x13AA;  // г and к, on the same keys

// Entry 0 is white on blue: the marker starts on the grid's cell 15, 1 (column 80, row 18).
// The grid's cell f, b is at column 65 + f, row 17 + b.
const std::vector<Case> cases = {
    {"a click on a grid cell: the shortest arrows, wrapping", {}, click(68, 23), {Right, Right, Right, Right, Up, Up, Up}},
    {"a click on the marker's cell", {Right}, click(65, 18), {Enter}},
    {"a click on a grid cell after marker steps", {Left, Left}, click(66, 17), {Right, Right, Right, Right, Up}},
    {"a click on the main menu's title: entry 5", {}, click(40, 1), {PgDn, PgDn, PgDn, PgDn, PgDn}},
    {"a click on the background, back from entry 3", {PgDn, PgDn, PgDn}, click(28, 4), {PgUp, PgUp, PgUp}},
    {"a click on the entry already current", {PgDn, PgDn, PgDn, PgDn, PgDn}, click(40, 1), {}},
    {"a click on the info bar does nothing", {}, click(10, 24), {}},
    {"the wheel", {}, {wheel(false), wheel(false), wheel(true)}, {PgDn, PgDn, PgUp}},
    {"a right click",
     {Right, Enter, PgDn, PgUp, Right},
     {press(10, 10, MouseButton::Right), release(10, 10, MouseButton::Right)},
     {Esc}},
    {"a drag of the raised window",
     {},
     {press(30, 20), drag(31, 20), drag(33, 18), release(33, 18)},
     {ch(U'6'), ch(U'6'), ch(U'6'), ch(U'8'), ch(U'8')}},
    {"a drag stops at the edges as the digits do",
     {},
     {press(30, 20), drag(30, 25), drag(30, 19), release(30, 19)},
     {ch(U'2'), ch(U'2'), ch(U'2'), ch(U'2'), ch(U'2'), ch(U'8'), ch(U'8'), ch(U'8'), ch(U'8'), ch(U'8'), ch(U'8')}},
    {"a press and a release elsewhere is no click", {}, {press(68, 23), release(70, 23)}, {}},
    // The list of keys stands for none: the key that closes it, Alt-X too, does nothing else.
    {"? lists the keys, a key closes the list", {Right}, {'?', AltX, Down}, {Down}},
    {"a click closes the key list", {Right}, std::vector<int>{'?'} + click(68, 23), {}},
    {"a click closes the help box as a key does", {F1}, click(40, 12), {Enter}},
    {"a click ends the title screen", {}, {}, {}, click(40, 12)},
    {"U undoes the last two stores, R redoes one",
     {Right, Enter, PgDn, Down, Enter},
     {U, U, R},
     {Up, Enter, PgUp, Left, Enter, Right, Enter}},
    {"the Russian layout's keys in their places",
     {Down, Enter},
     {RussianU, RussianR, RussianU},
     {Up, Enter, Down, Enter, Up, Enter}},
    {"upper case", {Down, Enter}, {0x1655}, {Up, Enter}},
    {"an Esc that put a pair back is undone", {Right, Enter, Esc}, {U}, {Right, Enter}},
    {"a new store drops what could be redone", {Right, Enter}, {U, Down, Enter, R}, {Left, Enter, Down, Enter}},
    // Entry 1's store is the one before the undone two: the undos after the new store undo
    // that store, then entry 1's, never one of the two undone.
    {"undos after a new store skip what it dropped",
     {PgDn, Right, Enter, PgUp, Right, Enter, Right, Enter},
     {U, U, Down, Enter, U, U},
     {Left, Enter, Left, Enter, Down, Enter, Up, Enter, PgDn, Left, Enter}},
    {"an undo after PgDn and PgUp goes back to the entry",
     {Right, Enter, PgDn, PgDn, PgUp, PgDn},
     {U},
     {PgUp, PgUp, Left, Enter}},
    {"nothing to undo or redo", {Right}, {U, R}, {}},
    {"Alt-U is no undo", {Right, Enter}, {0x1600}, {}},
};

TEST(Translation, MouseAndKeysGiveWhatTheKeysTheyStandForGive) {
    for (const Case &c : cases) {
        const std::vector<int> title_keys = c.ahead.empty() ? std::vector<int>{} : std::vector<int>{Enter};
        const Outcome typed = run(c.before + c.typed, c.ahead), meant = run(c.before + c.means, title_keys);
        EXPECT_TRUE(typed == meant) << c.what;
        // Not a run that shows nothing: the keys meant do something, or were meant to do nothing.
        if (!c.means.empty() || !c.ahead.empty()) {
            EXPECT_FALSE(meant == run(c.before)) << c.what << ": the keys change nothing";
        }
    }
}

// A click on each demo window makes current the entry its painter painted the clicked cell
// with: a cell of each window as the demo screen starts, the first one it shows.
struct Seen {
    int col = 0, row = 0, entry = -1;
};
Seen seen[kDemoWindows];
int current = -1;

TEST(Translation, AClickOnEachDemoWindowSelectsTheEntryThatPaintedTheCell) {
    run({}, {}, [] {
        for (Seen &s : seen) s = Seen{};
        for (int i = 0; i < 2000; ++i) {
            const int col = i % 80 + 1, row = i / 80 + 1, win = DemoWindowAt(col, row);
            if (win >= 0 && seen[win].entry < 0) seen[win] = {col, row, EntryAt(col, row)};
        }
    });
    int windows = 0;
    for (int win = 0; win < kDemoWindows; ++win) {
        if (seen[win].entry < 0) continue;  // covered whole at start
        ++windows;
        current = -1;
        run(click(seen[win].col, seen[win].row), {}, [] { current = CurrentEntry; });
        EXPECT_EQ(current, seen[win].entry) << "window " << win << ", cell " << seen[win].col << "," << seen[win].row;
    }
    EXPECT_GE(windows, 15) << "most demo windows show a cell at start";
}

// Through the headless runner, recording: the mouse and U and R are recorded as the keys they
// stand for, and the run ends on the same screen.
TEST(Translation, ARecordingHoldsTheKeysTheMouseStandsFor) {
    struct Run {
        const char *typed, *means;
    };
    const Run runs[] = {
        {"Click@68,23", "Right Right Right Right Up Up Up"},
        {"Right Click@65,18", "Right Enter"},
        {"Click@40,1", "PgDn PgDn PgDn PgDn PgDn"},
        {"WheelDown@40,12 WheelDown@40,12 WheelUp@40,12", "PgDn PgDn PgUp"},
        {"Right RightClick@10,10", "Right Esc"},
        {"Drag@30,20:33,18", "6 6 6 8 8"},
        {"Right Enter PgDn Down Enter u u r", "Right Enter PgDn Down Enter Up Enter PgUp Left Enter Right Enter"},
        {"Right ? Click@40,12 ? x Left", "Right Left"},
        {"Alt-X Click@40,12", "Alt-X Enter"},  // the save question: a click is no
    };
    for (const Run &r : runs) {
        vt::TempDir typed, meant;
        const vt::Render a =
            vt::render({"--dir", typed.path(), "--raw", typed.file("screen"), "--type", r.typed, "--", "mode=make"});
        const vt::Render b =
            vt::render({"--dir", meant.path(), "--raw", meant.file("screen"), "--type", r.means, "--", "mode=make"});
        EXPECT_EQ(a.output, b.output) << r.typed;
        EXPECT_EQ(typed.read("insdemo.ins"), meant.read("insdemo.ins")) << r.typed;
        EXPECT_EQ(typed.read("screen"), meant.read("screen")) << r.typed;
        EXPECT_FALSE(typed.exists("vegu.col")) << r.typed << ": a click never saves";
    }
}

// A recording made with clicks, a drag and undos replays with no mouse at all, to the screen
// the recording run ended on.
TEST(Translation, ARecordingMadeWithTheMouseReplaysWithoutIt) {
    vt::TempDir d;
    const char *typed = "Click@68,23 Click@68,23 Click@40,1 Drag@40,10:44,12 Click@70,20 u WheelDown@1,1 r";
    const vt::Render made = vt::render({"--dir", d.path(), "--raw", d.file("made"), "--type", typed, "--", "mode=make"});
    EXPECT_EQ(made.output, "stopped: waiting for a key\n");
    // Only ordinary key lines: four hexadecimal digits, the delay, an empty comment.
    const std::string recording = d.read("insdemo.ins");
    int lines = 0;
    for (std::size_t at = 0, end; (end = recording.find("\r\n", at)) != std::string::npos; at = end + 2, ++lines) {
        const std::string line = recording.substr(at, end - at);
        EXPECT_TRUE(line.size() > 6 && line[4] == '\t' && line.substr(line.size() - 2) == "\t;" &&
                    line.find_first_not_of("0123456789ABCDEF") == 4)
            << line;
    }
    EXPECT_GT(lines, 10);
    const vt::Render played = vt::render({"--dir", d.path(), "--raw", d.file("played"), "--", "mode=demo"});
    EXPECT_EQ(played.output, "stopped: waiting for a key\n");
    EXPECT_EQ(d.read("played"), d.read("made"));
    EXPECT_EQ(d.read("insdemo.ins"), recording) << "playback leaves the file alone";
}

// "?" lists every key in English over the demo screen, framed whole within rows 3-22 (a
// terminal of 20 rows shows it all); the program's own help is still F1's.
TEST(Translation, QuestionMarkListsEveryKeyInEnglish) {
    vt::TempDir d;
    const vt::Render r = vt::render({"--dir", d.path(), "--text", d.file("screen"), "--type", "?"});
    EXPECT_EQ(r.output, "stopped: waiting for a key\n");
    const std::string text = d.read("screen");
    std::vector<std::string> rows;
    for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        rows.push_back(text.substr(at, end - at));
    ASSERT_EQ(rows.size(), 25u) << text;
    EXPECT_NE(rows[2].find("╔════"), std::string::npos) << rows[2];
    EXPECT_NE(rows[2].find(" The keys "), std::string::npos) << rows[2];
    EXPECT_NE(rows[21].find("╚════"), std::string::npos) << rows[21];
    std::string inside;
    for (int row = 3; row < 21; ++row) inside += rows[std::size_t(row)] + "\n";
    for (const char *part : {"PgDn PgUp", "arrows", "Enter", "Esc", "8 2 4 6", "U  R", "F1", "?  this list", "Alt-C",
                             "Ctrl-C", "Ctrl-Z", "Alt-X", "Save New Pallet?", "Y saves it", "the mouse", "wheel",
                             "right button", "any key or a click closes this list"})
        EXPECT_NE(inside.find(part), std::string::npos) << part << " in\n" << inside;
    // F1 still opens the program's own help.
    const vt::Render f1 = vt::render({"--dir", d.path(), "--text", d.file("f1"), "--type", "F1"});
    EXPECT_NE(d.read("f1").find("выход из программы"), std::string::npos) << d.read("f1");
}

}  // namespace
