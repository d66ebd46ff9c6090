// vegu-colour in a pseudo-terminal, its output read by a terminal emulator (libvterm): the
// screen it shows is the screen image of the virtual runner for the same keys, cell for cell,
// and the terminal is given back however the run ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <random>
#include <string>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

#include "common/colours.h"
#include "platform/colour_vision.h"
#include "platform/cp866.h"
#include "platform/pty_child.h"
#include "platform/terminal/sgr.h"
#include "platform/terminal_vterm.h"
#include "platform/vga.h"
#include "support/environment.h"
#include "support/screen.h"
#include "support/terminal_screen.h"

namespace {

using Clock = std::chrono::steady_clock;
using vt::join;
using vt::raw_screen;
using vt::screen_is;

// The bytes a terminal sends for each key the tests type, by the runner's key names.
struct KeyBytes {
    const char *name;
    const char *bytes;
};
// clang-format off
constexpr KeyBytes key_bytes[] = {
    {"Up", "\x1b[A"},    {"Down", "\x1b[B"},  {"Right", "\x1b[C"}, {"Left", "\x1b[D"},
    {"PgUp", "\x1b[5~"}, {"PgDn", "\x1b[6~"}, {"Home", "\x1b[H"},  {"End", "\x1b[F"},
    {"Enter", "\r"},     {"Esc", "\x1b"},     {"Alt-X", "\x1bx"},  {"F1", "\x1bOP"},
    {"Alt-C", "\x1b" "c"},
    {"Space", " "},      {"Break", "\x03"},   {"Tab", "\t"},       {"Backspace", "\x7f"},
};
// clang-format on

std::string bytes_of(const std::string &key) {
    for (const KeyBytes &k : key_bytes)
        if (key == k.name) return k.bytes;
    return key;  // a single character types itself
}

// The system call a process sleeps in, as /proc tells it: -1 while it runs, kUntold where
// /proc does not say (the file cannot be read here).
constexpr long kUntold = -2;
long system_call(pid_t pid) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/syscall", int(pid));
    std::FILE *f = std::fopen(path, "r");
    if (!f) return kUntold;
    long call = -1;
    if (std::fscanf(f, "%ld", &call) != 1) call = -1;
    std::fclose(f);
    return call;
}

bool is_poll(long call) {
#ifdef SYS_poll
    if (call == SYS_poll) return true;
#endif
    return call == SYS_ppoll;
}

// The terminal and the limits a session starts with.
struct SessionSetup {
    int rows = 25, cols = 80;
    bool kitty = false;                                           // the terminal offers the kitty keyboard protocol
    rlim_t file_size = RLIM_INFINITY;                             // the largest file the program may write
    std::vector<std::pair<std::string, std::string>> files = {};  // in its directory at start
    const char *term = "xterm-256color";                          // TERM
    const char *lang = "C.UTF-8";                                 // LANG: its character set is the terminal's
    bool altscreen = true;                                        // the terminal keeps an alternate screen apart
    std::vector<std::pair<std::string, std::string>> env = {};    // more environment variables
    const char *colorterm = "truecolor";                          // COLORTERM; null: not set
    bool answers = true;                                          // the terminal answers what it is asked
    // A fake terminal's answers to the probe in place of the emulator's, sent one by one: the
    // first `answer_after_ms` after the probe's last question, each other that long after the
    // one before, as a slow link hands them over.
    std::vector<std::string> answer_as = {};
    int answer_after_ms = 0;
    bool ignores_rep = false;  // the terminal ignores REP, as mosh does
    // The terminal is held open for a shell after the program, so that what is typed to it
    // after the end stays for the shell to read (left_for_shell).
    bool shell_after = false;
};

// vegu-colour on a pseudo-terminal, the emulator fed with all it writes.
class Session : public vt::PtyChild {
public:
    explicit Session(const std::vector<std::string> &words, const SessionSetup &setup = {})
        : e(setup.rows, setup.cols, setup.altscreen),
          kitty(setup.kitty),
          answers(setup.answers && setup.answer_as.empty()),
          answer_as(setup.answer_as),
          answer_after(std::chrono::milliseconds(setup.answer_after_ms)) {
        e.ignores_rep = setup.ignores_rep;
        e.feed("shell$ ");  // the shell's screen, which must come back at the end
        for (const auto &[name, bytes] : setup.files) dir.write(name, bytes);
        // The terminal the setup describes and nothing of the caller's.
        vt::Environment env{{"TERM", setup.term}, {"LANG", setup.lang}};
        if (setup.colorterm) env.set("COLORTERM", setup.colorterm);
        for (const auto &[name, value] : setup.env) env.set(name, value);
        char *const *envp = env.envp();
        std::vector<std::string> args = {VEGU_TERMINAL_BINARY};
        args.insert(args.end(), words.begin(), words.end());
        std::vector<char *> argv;
        for (std::string &a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        start(setup.rows, setup.cols, [&] {
            if (chdir(dir.path().c_str()) != 0) _exit(126);
            // A signal that dumps core leaves no core file behind.
            const rlimit no_core{0, 0}, file_size{setup.file_size, setup.file_size};
            setrlimit(RLIMIT_CORE, &no_core);
            if (setrlimit(RLIMIT_FSIZE, &file_size) != 0) _exit(126);
            execve(argv[0], argv.data(), envp);
        });
        if (setup.shell_after) shell = open(ptsname(master), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    }
    ~Session() {
        stop();
        if (shell >= 0) close(shell);
    }
    // What waits on the terminal for the shell after the program's end, as it would read it.
    std::string left_for_shell() {
        termios t{};
        if (shell < 0 || tcgetattr(shell, &t) != 0) return "(no terminal held for the shell)";
        t.c_lflag &= ~tcflag_t(ICANON);  // a line not ended is read too
        t.c_cc[VMIN] = 0;
        t.c_cc[VTIME] = 0;
        tcsetattr(shell, TCSANOW, &t);
        std::string got;
        char buf[256];
        for (ssize_t n; (n = read(shell, buf, sizeof buf)) > 0;) got.append(buf, std::size_t(n));
        return got;
    }

    // Reads what comes within ms milliseconds; returns whether anything came.
    bool pump_output(int ms) {
        const std::string got = read_some(ms);
        if (got.empty()) return false;
        output += got;
        e.feed(got);
        if (kitty && !kitty_answered && output.find("\x1b[?u") != std::string::npos) {
            send("\x1b[?0u");  // the keyboard protocol's flags, before the device attributes
            kitty_answered = true;
        }
        if (!e.replies.empty()) {
            if (answers) send(e.replies);
            e.replies.clear();
        }
        return true;
    }
    // The fake terminal's answers that are due, sent; true once all are.
    bool answer_due() {
        if (answered == answer_as.size()) return true;
        const auto now = Clock::now();
        if (answered == 0 && next_answer == Clock::time_point{}) {
            if (output.find("\x1b[c") == std::string::npos) return false;  // the probe's last question
            next_answer = now + answer_after;
        }
        if (now < next_answer) return false;
        send(answer_as[answered++]);
        answered_at = now;
        next_answer = now + answer_after;
        return answered == answer_as.size();
    }
    // Reads what comes within ms milliseconds, the fake terminal's answers sent when due;
    // returns whether anything came.
    bool pump(int ms) {
        const bool got = pump_output(ms);
        answer_due();
        return got;
    }
    // The program's state as /proc tells it: 'S' asleep, 'R' running, 'T' stopped, 'Z' ended;
    // 0 once it is gone.
    char state() const {
        char path[64];
        std::snprintf(path, sizeof path, "/proc/%d/stat", int(pid));
        std::FILE *f = std::fopen(path, "r");
        if (!f) return 0;
        char buf[512] = {};
        const std::size_t n = std::fread(buf, 1, sizeof buf - 1, f);
        std::fclose(f);
        const char *p = std::strrchr(buf, ')');
        return n > 0 && p && p[1] == ' ' ? p[2] : 0;
    }
    // The program sleeps in poll, where it waits for keys, signals and the time of its next step.
    bool in_poll() const {
        if (state() != 'S') return false;
        const long call = system_call(pid);
        return call == kUntold || is_poll(call);
    }
    // The program has read every byte typed: none waits on the terminal's input side. A poll of
    // that side first hands it what is still on its way from this one.
    bool typed_all_read() const {
        const int slave = open(ptsname(master), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (slave < 0) return true;  // the terminal is gone with the program
        pollfd pfd{slave, POLLIN, 0};
        const bool waiting = poll(&pfd, 1, 0) > 0 && (pfd.revents & POLLIN);
        close(slave);
        return !waiting;
    }
    // Reads what the program writes until it has read every byte typed, sleeps in poll, and all
    // it wrote has been read here; or until it has ended. False if that is not so within max_ms.
    bool until_waiting(int max_ms = 15000) {
        const auto until = Clock::now() + std::chrono::milliseconds(max_ms);
        while (Clock::now() < until) {
            if (!running()) return true;
            // In this order: once all typed is read, a program asleep in poll has dealt with it.
            if (typed_all_read() && in_poll() && !pump(0)) return true;
            pump(2);
        }
        return false;
    }
    // Types the keys one by one, each once the program has dealt with the one before and waits
    // again, as the runner hands its keys over. A lone Esc is told from the start of a sequence
    // by the program's short wait for more after it: the next key goes only once the program
    // sleeps again well after that wait has run out.
    void type(const std::vector<std::string> &keys) {
        for (const std::string &k : keys) {
            send(bytes_of(k));
            if (!until_waiting()) ADD_FAILURE() << "the program did not take " << k << " and wait again";
            if (bytes_of(k) != "\x1b") continue;
            const auto after = Clock::now() + std::chrono::milliseconds(60);
            while (Clock::now() < after) pump(5);
            if (!until_waiting()) ADD_FAILURE() << "the program did not wait again after Esc";
        }
    }
    // Sends bytes in two reads of the program's: the rest once it has read the first part.
    void send_cut(const std::string &first, const std::string &rest) {
        send(first);
        const auto until = Clock::now() + std::chrono::milliseconds(15000);
        while (!typed_all_read() && Clock::now() < until) {}
        send(rest);
    }
    void resize(int rows, int cols) {
        winsize ws{};
        ws.ws_row = std::uint16_t(rows);
        ws.ws_col = std::uint16_t(cols);
        e.resize(rows, cols);
        ioctl(master, TIOCSWINSZ, &ws);
    }
    // Waits for the program to end; its exit status as the shell gives it (128 + signal).
    int wait_exit(int max_ms = 15000) {
        const auto until = Clock::now() + std::chrono::milliseconds(max_ms);
        int status = 0;
        while (Clock::now() < until) {
            pump(20);
            if (waitpid(pid, &status, WNOHANG) == pid) {
                ended = true;
                // All it wrote is read once the terminal reports its other side closed, or,
                // where it is held for the shell, once nothing more comes.
                while (!closed && Clock::now() < until)
                    if (!pump(50) && shell >= 0) break;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
        }
        return -1;
    }
    // Whether the program has not ended yet; an ended one is left for wait_exit to collect.
    bool running() {
        siginfo_t si{};
        return !ended && waitid(P_PID, id_t(pid), &si, WEXITED | WNOHANG | WNOWAIT) == 0 && si.si_pid == 0;
    }

    vt::TempDir dir;
    vt::Emulator e;
    std::string output;
    bool kitty = false, kitty_answered = false;  // the terminal offers the kitty keyboard protocol
    bool answers = true;                         // the emulator's answers are sent to the program
    std::vector<std::string> answer_as;          // the fake terminal's answers
    std::size_t answered = 0;                    // how many of them are sent
    Clock::duration answer_after;
    Clock::time_point next_answer{}, answered_at{};  // when the next is due, and the last was sent
    int shell = -1;                                  // the terminal held for the shell
};

// Waits (up to max_ms) for the terminal to show the image, then for the program to wait again
// with all it wrote read: a screen that changes after it matched (a key acted on late, the
// rest of a frame) fails.
::testing::AssertionResult comes_to(Session &s, const std::string &raw, int max_ms = 15000,
                                    const std::array<std::uint32_t, 16> &colours = vga::rgb, int from = 1) {
    const auto until = Clock::now() + std::chrono::milliseconds(max_ms);
    for (;;) {
        auto r = screen_is(s.e, raw, colours, from);
        if (r) break;
        if (Clock::now() >= until) return r;
        s.pump(50);
    }
    if (!s.until_waiting(max_ms))
        return ::testing::AssertionFailure() << "the screen matched, but the program did not come to wait";
    if (auto r = screen_is(s.e, raw, colours, from); !r)
        return ::testing::AssertionFailure() << "the screen changed after it matched: " << r.message();
    return ::testing::AssertionSuccess();
}

// Waits (up to max_ms) for the text on some row of the terminal.
bool shows(Session &s, const std::string &text, int max_ms = 15000) {
    const auto until = Clock::now() + std::chrono::milliseconds(max_ms);
    for (;;) {
        for (int row = 0; row < s.e.rows(); ++row)
            if (s.e.row_text(row).find(text) != std::string::npos) return true;
        if (Clock::now() >= until || s.closed) return false;
        s.pump(50);
    }
}

// The text the terminal shows, its rows' trailing blanks dropped and the rows joined by one
// blank, as a notice cut at blanks reads.
std::string text_shown(const vt::Emulator &e) {
    std::string text;
    for (int row = 0; row < e.rows(); ++row) {
        std::string line = e.row_text(row);
        line.erase(line.find_last_not_of(' ') + 1);
        if (!line.empty()) text += (text.empty() ? "" : " ") + line;
    }
    return text;
}

// Waits (up to max_ms) for the program to write the bytes at or after offset `from` of all it
// wrote; where they begin, or npos.
std::size_t written(Session &s, const std::string &bytes, std::size_t from, int max_ms = 15000) {
    const auto until = Clock::now() + std::chrono::milliseconds(max_ms);
    for (;;) {
        const std::size_t at = s.output.find(bytes, from);
        if (at != std::string::npos || Clock::now() >= until || s.closed) return at;
        s.pump(50);
    }
}

// Ends the opening screen's wait with a key once the screen shows: a key typed before the
// program has taken the terminal is thrown away with the rest typed before.
void end_opening(Session &s) {
    EXPECT_TRUE(shows(s, "Press Any Key...")) << "the opening screen";
    s.send(" ");
}

// The terminal's line modes: the shell's lines and echo, or the program's raw keys.
bool cooked(const Session &s) {
    termios t{};
    return tcgetattr(s.master, &t) == 0 && (t.c_lflag & ICANON) && (t.c_lflag & ECHO) && (t.c_lflag & ISIG);
}

// The terminal is the shell's again: main screen, cursor shown in its usual shape, lines and echo.
void expect_given_back(Session &s) {
    EXPECT_TRUE(cooked(s)) << "line modes";
    EXPECT_FALSE(s.e.altscreen);
    EXPECT_TRUE(s.e.cursor_visible);
    EXPECT_EQ(s.e.cursor_shape, VTERM_PROP_CURSORSHAPE_BLOCK);
    // The terminal's own cursor shape is put back where the program set one, and only there.
    const std::size_t shaped = std::max(s.output.rfind("\x1b[1 q") + 1, s.output.rfind("\x1b[3 q") + 1);
    if (shaped > 0) {
        EXPECT_GT(s.output.rfind("\x1b[0 q") + 1, shaped) << "cursor shape reset";
    } else {
        EXPECT_EQ(s.output.find("\x1b[0 q"), std::string::npos) << "a cursor shape reset the program had not changed";
    }
    EXPECT_NE(s.output.rfind("\x1b[?1049l"), std::string::npos);
    EXPECT_EQ(s.e.mouse, VTERM_PROP_MOUSE_NONE) << "mouse reporting";
    EXPECT_GT(s.output.rfind("\x1b[?1006l"), s.output.rfind("\x1b[?1006h")) << "SGR mouse reports";
    EXPECT_EQ(s.e.row_text(0).substr(0, 7), "shell$ ");
}

// The key that ends the opening screen's wait (end_opening types it once the screen shows),
// typed ahead for the runner: a key waiting when the wait begins.
const std::vector<std::string> start_keys = {"+Space"};

// Answers the save question, once it shows, with the key; ends the closing screen's wait with
// a key once that screen shows. The exit status.
int answer_and_end(Session &s, const std::string &answer) {
    EXPECT_TRUE(shows(s, "Do You Want to Save New Pallet?")) << "the save question";
    s.type({answer});
    EXPECT_TRUE(shows(s, "The End.")) << "the closing screen";
    s.send(" ");
    return s.wait_exit();
}

// Ends the run as a user does who keeps the colours unsaved: Alt-X, "n" at the save question,
// a key for the closing screen. The exit status.
int quit_without_saving(Session &s) {
    s.type({"Alt-X"});
    return answer_and_end(s, "n");
}

TEST(TerminalPty, ShowsTheVirtualScreenAfterStartAndAfterKeys) {
    Session s({});
    end_opening(s);
    const std::vector<std::vector<std::string>> steps = {
        {}, {"Right", "Right", "Down"}, {"Enter"}, {"PgDn", "Left"}, {"Esc"}, {"F1"}, {"Esc"}};
    std::vector<std::string> keys = start_keys;
    for (const auto &step : steps) {
        s.type(step);
        keys.insert(keys.end(), step.begin(), step.end());
        EXPECT_TRUE(comes_to(s, raw_screen(keys))) << "after keys: " << join(keys);
    }
    EXPECT_TRUE(s.running());
    EXPECT_EQ(s.output.find("\x1b[>1u"), std::string::npos) << "a keyboard protocol the terminal does not offer";
}

TEST(TerminalPty, MarkerStepWritesFewBytesAndBlinkingCellsBlink) {
    Session s({});
    end_opening(s);
    std::vector<std::string> keys = start_keys;
    const std::string before = raw_screen(keys);
    ASSERT_TRUE(comes_to(s, before));

    // One step of the marker: what is written for it.
    const std::size_t mark = s.output.size();
    s.type({"Right"});
    keys.push_back("Right");
    const std::string after = raw_screen(keys);
    ASSERT_TRUE(comes_to(s, after));
    int changed = 0;
    for (std::size_t i = 0; i < 2000; ++i)
        if (i >= 34 && (before[2 * i] != after[2 * i] || before[2 * i + 1] != after[2 * i + 1])) ++changed;
    const std::size_t step_bytes = s.output.size() - mark;
    std::printf("bytes written for one marker step (%d cells changed, readout aside): %zu\n", changed, step_bytes);
    if (changed <= 2) {
        EXPECT_LT(step_bytes, 200u);
    }

    // Cells with the blink bit alternate between their character and their background.
    int blink = -1;
    for (int i = 0; i < 2000 && blink < 0; ++i)
        if ((after[std::size_t(2 * i + 1)] & 0x80) && cp866::to_unicode[std::uint8_t(after[std::size_t(2 * i)])] != U' ')
            blink = i;
    ASSERT_GE(blink, 0) << "no blinking cell on this screen: the test needs one";
    bool seen_on = false, seen_off = false;
    const auto until = Clock::now() + std::chrono::milliseconds(15000);
    while (Clock::now() < until && !(seen_on && seen_off)) {
        s.pump(20);
        const char32_t ch = s.e.cell(blink % 80, blink / 80).ch;
        (ch == 0 || ch == U' ' ? seen_off : seen_on) = true;
    }
    EXPECT_TRUE(seen_on && seen_off) << "cell " << blink % 80 + 1 << "," << blink / 80 + 1;
}

TEST(TerminalPty, AltXThenYEndsTheRunAndGivesTheTerminalBack) {
    Session s({});
    end_opening(s);
    ASSERT_TRUE(comes_to(s, raw_screen(start_keys)));
    s.type({"Right", "Enter"});
    s.type({"Alt-X"});
    std::vector<std::string> keys = start_keys;
    for (const char *k : {"Right", "Enter", "Alt-X"}) keys.push_back(k);
    EXPECT_TRUE(comes_to(s, raw_screen(keys))) << "the save question";
    EXPECT_EQ(answer_and_end(s, "y"), 0);
    expect_given_back(s);
    EXPECT_TRUE(s.dir.exists("vegu.col")) << "y saves";
}

// Without COLORTERM the first frame does not wait for the terminal's answers: it comes in the
// 256 colours terminfo names, and the screen is drawn again in the VGA colours themselves once
// the terminal says it keeps them. Keys typed before the answer are kept.
TEST(TerminalPty, TheFirstFrameComesBeforeTheAnswersAndTheColoursFollowThem) {
    Session s({}, {.colorterm = nullptr, .answers = false});
    ASSERT_NE(written(s, "\x1b[?2026l", 0), std::string::npos) << "a whole frame, with nothing answered";
    EXPECT_NE(s.output.find("\x1b[>q"), std::string::npos) << "XTVERSION asked";
    EXPECT_NE(s.output.find("\x1bP+q524742\x1b\\"), std::string::npos) << "XTGETTCAP of RGB asked";
    EXPECT_NE(s.output.find("\x1b[38;5;"), std::string::npos) << "256 colours";
    EXPECT_EQ(s.output.find("\x1b[38;2;"), std::string::npos) << "no 24-bit colour yet";
    s.send(" ");
    s.type({"Right"});
    // xterm's answers: the 24-bit colour set by the probe reported back, then the attributes.
    s.send("\x1bP>|XTerm(379)\x1b\\\x1bP1$r0;48:2::1:2:3m\x1b\\\x1b[>41;379;0c\x1b[?64;1;2c");
    EXPECT_TRUE(comes_to(s, raw_screen({"+Space", "Right"}))) << "in the VGA colours";
    EXPECT_TRUE(s.running());
}

// A run that never shows the cursor leaves the shape the user chose; one that shows it (the
// comment's line editor) puts the terminal's own back at the end.
TEST(TerminalPty, TheCursorShapeIsPutBackOnlyWhereTheProgramSetOne) {
    for (const bool comment : {false, true}) {
        SCOPED_TRACE(comment ? "a comment typed" : "no cursor shown");
        Session s({"mode=make"});
        end_opening(s);
        ASSERT_TRUE(comes_to(s, raw_screen(start_keys)));
        if (comment) s.type({"Alt-C", "h", "Enter"});
        EXPECT_EQ(quit_without_saving(s), 0);
        EXPECT_EQ(s.output.find("\x1b[3 q") != std::string::npos, comment) << "the line editor's cursor";
        expect_given_back(s);
    }
}

// Where the alternate screen is not kept apart, the program's last picture does not stay
// under the shell's prompt: every way out clears the screen and homes the cursor.
TEST(TerminalPty, WithoutAnAlternateScreenTheGiveBackLeavesItClear) {
    for (const bool by_signal : {false, true}) {
        SCOPED_TRACE(by_signal ? "SIGTERM" : "Alt-X n");
        Session s({}, {.altscreen = false});
        end_opening(s);
        ASSERT_TRUE(comes_to(s, raw_screen(start_keys)));
        if (by_signal) {
            kill(s.pid, SIGTERM);
            EXPECT_EQ(s.wait_exit(), 128 + SIGTERM);
        } else {
            EXPECT_EQ(quit_without_saving(s), 0);
        }
        // The cursor goes back where the shell had it, as leaving the alternate screen says.
        for (int row = 0; row < 25; ++row) EXPECT_EQ(s.e.row_text(row), std::string(80, ' ')) << "row " << row + 1;
    }
}

// While the program has the terminal, the terminal reports presses, releases and drags in the
// SGR form; not on the Linux console, which has neither the form nor the drags.
// A mouse report among keys leaves them as they are, whole or cut between two reads; a release
// with no press before it stands for no key. Cut wrongly, its rest would be typed: 4 and 8
// move the raised demo window.
TEST(TerminalPty, MouseReportsComeBetweenKeysAndReportingEndsWithTheRun) {
    Session s({});
    end_opening(s);
    ASSERT_TRUE(comes_to(s, raw_screen(start_keys)));
    EXPECT_EQ(s.e.mouse, VTERM_PROP_MOUSE_DRAG);
    EXPECT_NE(s.output.find("\x1b[?1006h"), std::string::npos) << "SGR mouse reports";
    s.type({"Right"});
    s.send("\x1b[<0;4;8m");
    s.type({"Down"});
    s.send_cut("\x1b[<0;", "4;8m");
    s.type({"Left"});
    const std::vector<std::string> keys = {"+Space", "Right", "Down", "Left"};
    EXPECT_TRUE(comes_to(s, raw_screen(keys))) << "after keys: " << join(keys);
    EXPECT_EQ(quit_without_saving(s), 0);
    expect_given_back(s);

    // Mouse modes would come with the taking of the terminal, before its first frame.
    Session console({}, {.term = "linux"});
    ASSERT_TRUE(shows(console, "Press Any Key...")) << "the opening screen";
    EXPECT_EQ(console.e.mouse, VTERM_PROP_MOUSE_NONE);
    EXPECT_EQ(console.output.find("\x1b[?100"), std::string::npos) << "no mouse modes on the Linux console";
}

// The terminal's mouse reports act as the keys they stand for: a click on a grid cell (whole,
// then cut in two reads) moves the marker as the arrows do, on a terminal bigger than the
// screen, whose centring is taken off.
TEST(TerminalPty, ClicksOnTheGridMoveTheMarker) {
    Session s({}, {.rows = 27, .cols = 84});
    end_opening(s);
    ASSERT_TRUE(comes_to(s, raw_screen(start_keys)));
    // The grid's cell 3, 6 is at screen column 68, row 23: terminal column 70, row 24.
    s.send("\x1b[<0;70;24M\x1b[<0;70;24m");
    std::vector<std::string> keys = start_keys;
    for (const char *k : {"Right", "Right", "Right", "Right", "Up", "Up", "Up"}) keys.push_back(k);
    EXPECT_TRUE(comes_to(s, raw_screen(keys))) << "after a click";
    // Back to the cell 15, 1 (column 80, row 18), the report cut in two.
    s.send_cut("\x1b[<0;82;19M\x1b[<0;8", "2;19m");
    for (const char *k : {"Left", "Left", "Left", "Left", "Down", "Down", "Down"}) keys.push_back(k);
    EXPECT_TRUE(comes_to(s, raw_screen(keys))) << "after a cut click";
    EXPECT_EQ(quit_without_saving(s), 0);
    expect_given_back(s);
}

TEST(TerminalPty, SigtermGivesTheTerminalBack) {
    Session s({});
    end_opening(s);
    ASSERT_TRUE(comes_to(s, raw_screen(start_keys)));
    EXPECT_TRUE(s.e.altscreen);
    kill(s.pid, SIGTERM);
    EXPECT_EQ(s.wait_exit(), 128 + SIGTERM);
    expect_given_back(s);
}

// Every signal whose default action ends the process ends it so, after the terminal is given
// back: the shell sees 128 + the signal. The program is killed as soon as it has the terminal.
TEST(TerminalPty, EndingSignalsGiveTheTerminalBack) {
    for (const int sig : {SIGTERM, SIGHUP, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGPWR, SIGVTALRM, SIGRTMIN, SIGRTMAX}) {
        SCOPED_TRACE("signal " + std::to_string(sig));
        Session s({});
        const auto until = Clock::now() + std::chrono::milliseconds(15000);
        while (!(s.e.altscreen && !cooked(s)) && Clock::now() < until) s.pump(20);
        ASSERT_TRUE(s.e.altscreen && !cooked(s)) << "the terminal taken";
        kill(s.pid, sig);
        EXPECT_EQ(s.wait_exit(), 128 + sig);
        expect_given_back(s);
    }
}

// Names in the program's directory that end in ".tmp": files a save left behind.
std::vector<std::string> temporary_files(const Session &s) {
    std::vector<std::string> names;
    for (const auto &f : std::filesystem::directory_iterator(s.dir.path()))
        if (f.path().extension() == ".tmp") names.push_back(f.path().filename().string());
    return names;
}

// A colour file larger than the file-size limit is a failed write like any other: the program
// says so and ends with exit code 1, instead of being ended by the limit's signal.
TEST(TerminalPty, SaveOverTheFileSizeLimitIsAFailedSave) {
    Session s({}, {.file_size = 1024});  // the saved palette is about 1.6 KiB
    end_opening(s);
    ASSERT_TRUE(comes_to(s, raw_screen(start_keys)));
    s.type({"Alt-X"});
    ASSERT_TRUE(comes_to(s, raw_screen({"+Space", "Alt-X"}))) << "the save question";
    s.send("y");
    EXPECT_TRUE(shows(s, "New Pallet Not Written to vegu.col: File too large."));
    ASSERT_TRUE(s.running());
    // The box takes a key; the save question comes again, answered no; a key ends the closing
    // screen.
    s.send(" ");
    EXPECT_TRUE(shows(s, "Do You Want to Save New Pallet?")) << "the question again";
    EXPECT_EQ(answer_and_end(s, "n"), 1);
    expect_given_back(s);
    EXPECT_FALSE(s.dir.exists("vegu.col"));
    EXPECT_EQ(temporary_files(s), std::vector<std::string>{});
}

// A terminal that has stopped reading holds the program in a write; a signal that ends the
// process ends it all the same, soon.
TEST(TerminalPty, SigtermEndsTheProgramWhileTheTerminalDoesNotRead) {
    Session s({});
    end_opening(s);
    ASSERT_TRUE(comes_to(s, raw_screen(start_keys)));
    // From here nothing is read. Each size change repaints the whole screen, until the
    // terminal's buffer is full and the program's write waits; nothing reads, so it stays so.
    bool blocked = false;
    const auto full = Clock::now() + std::chrono::milliseconds(15000);
    for (int i = 0; !blocked && Clock::now() < full; ++i) {
        s.resize(i % 2 ? 25 : 26, i % 2 ? 80 : 81);
        const auto next = Clock::now() + std::chrono::milliseconds(20);
        while (!blocked && Clock::now() < next) {
            usleep(1000);
            blocked = system_call(s.pid) == SYS_write;
        }
    }
    if (!blocked) GTEST_SKIP() << "the program's write never waited for the terminal within 15 s";
    kill(s.pid, SIGTERM);
    int status = 0;
    pid_t ended = 0;
    const auto until = Clock::now() + std::chrono::milliseconds(10000);
    while ((ended = waitpid(s.pid, &status, WNOHANG)) == 0 && Clock::now() < until) usleep(10000);
    ASSERT_EQ(ended, s.pid) << "still running 10 s after SIGTERM: held in its write";
    s.ended = true;
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "status " << status;
    EXPECT_TRUE(cooked(s)) << "line modes";
}

// A recording ended by a signal (the terminal closed, the session killed) keeps every line
// recorded: nothing waits in a buffer for the close.
TEST(TerminalPty, ARecordingEndedByASignalKeepsEveryLine) {
    for (int sig : {SIGHUP, SIGTERM}) {
        Session s({"mode=make"});
        end_opening(s);
        ASSERT_TRUE(comes_to(s, raw_screen(start_keys)));
        s.type({"Right", "Down", "Alt-C", "h", "i", "Enter", "Left"});
        kill(s.pid, sig);
        EXPECT_EQ(s.wait_exit(), 128 + sig);
        EXPECT_EQ(s.dir.read("insdemo.ins"), "4D00\t500\t;\r\n5000\t500\t;\r\n2E00\t1\t;hi\r\n4B00\t500\t;\r\n")
            << "signal " << sig;
    }
}

// Alt-X typed during a day-long pause of a demonstration cuts the pause short: the key of the
// line is handed on, and the show stops at the save question. The file's next line has no key
// code: passed over, it leaves the question waiting for the viewer's answer.
TEST(TerminalPty, AltXCutsALongPauseOfPlaybackShort) {
    const std::vector<std::pair<std::string, std::string>> files = {{"insdemo.ins", "4D00\t99999999\t;\r\nzz\r\n"}};
    Session s({"mode=demo"}, {.files = files});
    end_opening(s);
    // comes_to returns once the program sleeps in poll: with the editor drawn, that is in the
    // first line's pause, where the Alt-X is to come.
    ASSERT_TRUE(comes_to(s, raw_screen(start_keys)));
    s.send("\x1bx");
    // The same on the virtual machine: a key typed ahead is thrown away before the first line,
    // and the Alt-X behind it is found during that line's pause.
    const std::string question = raw_screen({"+Space", "+a", "+Alt-X"}, {"mode=demo"}, files);
    EXPECT_TRUE(comes_to(s, question)) << "the save question, long before the pause's end";
    EXPECT_EQ(answer_and_end(s, "n"), 0);
    expect_given_back(s);
    EXPECT_FALSE(s.dir.exists("vegu.col"));
}

// In the C locale the terminal's character set is ASCII: the Russian texts are shown in Latin
// letters, the box lines in ASCII stand-ins.
TEST(TerminalPty, TheCLocaleShowsTheEntryCommentsInLatinLetters) {
    Session s({}, {.lang = "C"});
    end_opening(s);
    const auto until = Clock::now() + std::chrono::milliseconds(15000);
    while (s.e.row_text(23).find("cvet 0") == std::string::npos && Clock::now() < until) s.pump(50);
    EXPECT_EQ(s.e.row_text(23).substr(0, 24), "cvet 0 :  osnovnoj ekran") << s.e.row_text(23);
    EXPECT_EQ(s.e.row_text(0).substr(0, 2), "+F") << s.e.row_text(0);
    // The selector's arrows point as theirs do; the progress bar's two shades stay two.
    std::string rows;
    for (int row = 0; row < 25; ++row) rows += s.e.row_text(row) + "\n";
    EXPECT_NE(rows.find("|  <  L"), std::string::npos) << rows;
    EXPECT_NE(rows.find("|#######.......|"), std::string::npos) << rows;
    for (const char ch : s.output) ASSERT_LT(std::uint8_t(ch), 0x80) << "only ASCII is written";
}

// A terminal that cannot place the cursor is told so in one line, before a byte of the screen.
// A simulated vision changes the colours sent and nothing else: after the same keys both runs
// show the runner's screens, one in the VGA colours and one in those a deuteranope sees, and
// leave the same recording and colour file. The terminal's title names the vision while it
// runs, and the line on standard error at the end.
TEST(TerminalPty, ASimulatedVisionChangesTheColoursSentAndNothingElse) {
    const auto seen_colours = vision::vga_seen(vision::Kind::Deutan);
    Session plain({"mode=make"}), seen({"--vision", "deutan", "mode=make"});
    end_opening(plain);
    end_opening(seen);
    std::vector<std::string> keys = start_keys;
    for (const std::vector<std::string> &step :
         {std::vector<std::string>{}, {"Right", "Right", "Down", "Enter"}, {"PgDn", "PgDn", "6"}, {"F1"}, {"Esc"}}) {
        plain.type(step);
        seen.type(step);
        keys.insert(keys.end(), step.begin(), step.end());
        const std::string raw = raw_screen(keys, {"mode=make"});
        EXPECT_TRUE(comes_to(plain, raw)) << "after keys: " << join(keys);
        EXPECT_TRUE(comes_to(seen, raw, 15000, seen_colours)) << "after keys: " << join(keys);
    }
    for (Session *s : {&plain, &seen}) {
        s->type({"Alt-X"});
        EXPECT_EQ(answer_and_end(*s, "y"), 0);
        expect_given_back(*s);
    }
    ASSERT_TRUE(plain.dir.exists("insdemo.ins") && plain.dir.exists("vegu.col"));
    EXPECT_EQ(seen.dir.read("insdemo.ins"), plain.dir.read("insdemo.ins"));
    EXPECT_EQ(seen.dir.read("vegu.col"), plain.dir.read("vegu.col"));

    // The VGA blue as background, or the blue a deuteranope sees (0026A8).
    EXPECT_NE(plain.output.find("48;2;0;0;170"), std::string::npos);
    EXPECT_EQ(plain.output.find("48;2;0;38;168"), std::string::npos);
    EXPECT_EQ(seen.output.find("48;2;0;0;170"), std::string::npos);
    EXPECT_NE(seen.output.find("48;2;0;38;168"), std::string::npos);
    const std::size_t title = seen.output.find(
        "\x1b[22;2t\x1b]2;vegu-colour: the colours as seen with deuteranopia "
        "(simulated)\x1b\\");
    EXPECT_NE(title, std::string::npos);
    EXPECT_GT(seen.output.rfind("\x1b[23;2t"), title) << "the terminal's own title back";
    EXPECT_EQ(plain.output.find("\x1b]2;"), std::string::npos);
    auto shell_says = [](const Session &s) {  // rows joined, so that a wrapped line reads on
        std::string all;
        for (int row = 0; row < 25; ++row) all += s.e.row_text(row);
        return all;
    };
    EXPECT_NE(shell_says(seen).find("the colours were shown as seen with deuteranopia (simulated)"), std::string::npos)
        << shell_says(seen);
    EXPECT_EQ(shell_says(plain).find("deuteranopia"), std::string::npos);
}

TEST(TerminalPty, ATerminalThatCannotPlaceTheCursorIsRefusedBeforeAnythingIsDrawn) {
    for (const char *type : {"dumb", ""}) {
        Session s({}, {.term = type});
        EXPECT_EQ(s.wait_exit(), 1) << "TERM=" << type;
        EXPECT_EQ(s.output.find('\x1b'), std::string::npos) << "TERM=" << type << ": " << s.output;
        EXPECT_NE(s.output.find("vegu-colour needs a terminal that places the cursor"), std::string::npos)
            << "TERM=" << type << ": " << s.output;
    }
}

// A mistyped option is refused in one line and the usage, exit code 64, before a byte of the
// screen; after "--" the same word is a colour file's name, and the run goes on.
TEST(TerminalPty, AnUnknownOptionIsRefusedBeforeAnythingIsDrawn) {
    for (const std::vector<std::string> &words :
         {std::vector<std::string>{"--bogus"}, {"--check=x"}, {"my.col", "--list"}, {"-v"}, {"-v", "mode=make"}}) {
        Session s(words);
        EXPECT_EQ(s.wait_exit(), 64) << words.back();
        EXPECT_EQ(s.output.find('\x1b'), std::string::npos) << words.back() << ": " << vt::printable(s.output);
        EXPECT_NE(s.output.find("usage: vegu-colour"), std::string::npos) << s.output;
        EXPECT_TRUE(cooked(s)) << words.back();
    }
    for (const std::vector<std::string> &words : {std::vector<std::string>{"--", "--bogus"}, {"--", "-v"}}) {
        Session s(words);
        end_opening(s);
        ASSERT_TRUE(comes_to(s, raw_screen(start_keys))) << "the editor, on the built-in palette";
        EXPECT_EQ(quit_without_saving(s), 0);
        EXPECT_NE(s.output.find("vegu-colour: " + words.back() +
                                " not read (No such file or directory): the built-in palette was shown"),
                  std::string::npos)
            << s.output;
    }
}

TEST(TerminalPty, ExitCodeOneGivesTheTerminalBack) {
    Session s({"a", "b", "c"});
    ASSERT_TRUE(comes_to(s, raw_screen({}, {"a", "b", "c"}))) << "the notice of too many words";
    s.send(" ");
    EXPECT_EQ(s.wait_exit(), 1);
    expect_given_back(s);
}

TEST(TerminalPty, CtrlCAndSigintLeaveTheProgramRunning) {
    Session s({});
    end_opening(s);
    std::vector<std::string> keys = start_keys;
    ASSERT_TRUE(comes_to(s, raw_screen(keys)));
    s.type({"Right", "Break", "Down"});
    for (const char *k : {"Right", "Break", "Down"}) keys.push_back(k);
    EXPECT_TRUE(comes_to(s, raw_screen(keys)));
    // SIGINT is a break, as Ctrl-C typed; had it ended the program, no key would move the marker.
    kill(s.pid, SIGINT);
    s.type({"Right"});
    for (const char *k : {"Break", "Right"}) keys.push_back(k);
    EXPECT_TRUE(comes_to(s, raw_screen(keys)));
    EXPECT_TRUE(s.running());
}

// The program here leads a process group of its own that no shell watches, so the kernel
// does not stop it: the handler gives the terminal back, the stop passes at once, and the
// program takes the terminal again and redraws it whole.
// Ctrl-Z typed does what a stop from outside does, in every mode; the key itself is no key of
// the program's and is not recorded.
TEST(TerminalPty, StopGivesTheTerminalBackAndContinueTakesItAgain) {
    struct Case {
        const char *what;
        bool typed;  // Ctrl-Z typed, or SIGTSTP sent
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {"SIGTSTP", false, {}},
        {"Ctrl-Z", true, {}},
        {"Ctrl-Z while recording", true, {"mode=make"}},
    };
    for (const Case &c : cases) {
        Session s(c.words);
        end_opening(s);
        const std::string screen = raw_screen(start_keys);
        ASSERT_TRUE(comes_to(s, screen)) << c.what;
        const std::size_t mark = s.output.size();
        if (c.typed) s.send("\x1a");
        else kill(s.pid, SIGTSTP);
        // Given back and taken again, the screen whole once more; then the continue a shell
        // would send, which draws it whole again.
        const std::size_t gone = written(s, "\x1b[?1049l", mark);
        ASSERT_NE(gone, std::string::npos) << c.what << ": given back on the stop";
        ASSERT_NE(written(s, "\x1b[?1049h", gone), std::string::npos) << c.what << ": taken again";
        EXPECT_TRUE(comes_to(s, screen)) << c.what;
        if (!c.typed) {
            kill(s.pid, SIGCONT);
            EXPECT_TRUE(s.until_waiting()) << c.what;
        }
        const std::string after = s.output.substr(mark);
        const std::size_t leave = after.find("\x1b[?1049l"), enter = after.find("\x1b[?1049h");
        EXPECT_LT(leave, enter) << c.what;
        EXPECT_LT(after.find("\x1b[?1000l"), leave) << c.what << ": mouse reporting off on the stop";
        EXPECT_GT(after.find("\x1b[?1000h"), enter) << c.what << ": and on again on the continue";
        EXPECT_GT(after.size() - enter, 2000u) << c.what << ": every cell written again";
        EXPECT_TRUE(s.e.altscreen) << c.what;
        EXPECT_EQ(s.e.mouse, VTERM_PROP_MOUSE_DRAG) << c.what;
        EXPECT_TRUE(comes_to(s, screen)) << c.what;
        EXPECT_TRUE(s.running()) << c.what;
        if (!c.words.empty()) {
            // The key after it is the first recorded.
            s.type({"Right"});
            EXPECT_TRUE(comes_to(s, raw_screen({"+Space", "Right"}))) << c.what;
            EXPECT_EQ(s.dir.read("insdemo.ins"), "4D00\t500\t;\r\n") << c.what << ": Ctrl-Z is not recorded";
        }
    }
}

TEST(TerminalPty, KittyKeyboardProtocolIsTakenAndPoppedAtTheEnd) {
    Session s({}, {.kitty = true});
    end_opening(s);
    std::vector<std::string> keys = start_keys;
    ASSERT_TRUE(comes_to(s, raw_screen(keys)));
    EXPECT_NE(written(s, "\x1b[>1u", 0), std::string::npos) << "pushed";
    // Esc and Alt-X as the protocol reports them.
    s.send("\x1b[C");
    s.type({"\x1b[27u"});
    s.type({"\x1b[120;3u"});
    for (const char *k : {"Right", "Esc", "Alt-X"}) keys.push_back(k);
    EXPECT_TRUE(comes_to(s, raw_screen(keys))) << "the save question";
    EXPECT_EQ(answer_and_end(s, "n"), 0);
    const std::size_t pop = s.output.rfind("\x1b[<u"), leave = s.output.rfind("\x1b[?1049l");
    ASSERT_NE(pop, std::string::npos) << "popped";
    EXPECT_LT(pop, leave) << "popped on the alternate screen, whose stack it is";
    expect_given_back(s);
}

TEST(TerminalPty, TooSmallTerminalWaitsWithANoticeAndComesBack) {
    Session s({});
    end_opening(s);
    const std::string screen = raw_screen(start_keys);
    ASSERT_TRUE(comes_to(s, screen));
    s.resize(20, 60);
    EXPECT_TRUE(shows(s, "needs at least"));
    const std::string notice = text_shown(s.e);
    EXPECT_NE(notice.find("needs at least 80 x 20; this terminal is 60 x 20."), std::string::npos) << notice;
    EXPECT_NE(notice.find("? lists every key"), std::string::npos) << notice;
    s.resize(25, 80);
    EXPECT_TRUE(comes_to(s, screen));
    EXPECT_TRUE(s.running());
}

// A terminal too small from the start: nothing has been edited, and Esc, q, Alt-X or Ctrl-C
// end the program at once, with a line that says why; another key leaves the notice waiting,
// and a q after it still leaves.
TEST(TerminalPty, TooSmallAtTheStartTheNoticeHasAWayOut) {
    for (const char *key : {"Esc", "q", "Alt-X", "Break", "x"}) {
        SCOPED_TRACE(key);
        Session s({"mode=make"}, {.rows = 20, .cols = 60});
        ASSERT_TRUE(shows(s, "or press q to leave")) << s.e.row_text(0) << "\n" << s.e.row_text(1);
        EXPECT_NE(text_shown(s.e).find("this terminal is 60 x 20"), std::string::npos) << text_shown(s.e);
        s.type({key});
        if (std::string(key) == "x") {
            // Taken, and the program waits again for the next key.
            EXPECT_TRUE(s.running());
            EXPECT_TRUE(shows(s, "or press q to leave", 0));
            s.type({"q"});
        }
        EXPECT_EQ(s.wait_exit(), 1);
        expect_given_back(s);
        EXPECT_NE(s.output.find("vegu-colour: the terminal is 60 x 20, smaller than 80 x 20"), std::string::npos)
            << vt::printable(s.output.substr(s.output.size() > 300 ? s.output.size() - 300 : 0));
        EXPECT_FALSE(s.dir.exists("insdemo.ins")) << "nothing recorded";
    }
}

// The same while the opening screen shows, as in a terminal that sets its size only after the
// program has drawn its first frame: nothing has been edited yet.
TEST(TerminalPty, TooSmallDuringTheOpeningScreenTheNoticeHasAWayOut) {
    Session s({});
    ASSERT_NE(written(s, "\x1b[?2026l", 0), std::string::npos) << "the opening screen";
    s.resize(20, 60);
    ASSERT_TRUE(shows(s, "vegu-colour needs at least 80 x 20"));
    if (!shows(s, "or press q to leave", 0)) GTEST_SKIP() << "the opening screen ended before the terminal shrank";
    s.type({"q"});
    EXPECT_EQ(s.wait_exit(), 1);
    expect_given_back(s);
}

// Keys typed while the notice shows during a run answer nothing the user saw: they are
// dropped, and the screen that comes back is the one before. An Alt-X is kept, so that the
// save question comes once the screen fits; so is a break: at the save question it is an
// answer other than "y", and the run ends through the closing screen without saving.
TEST(TerminalPty, KeysAtTheSizeNoticeAreDroppedButAltXAndABreakAreKept) {
    struct Case {
        std::vector<std::string> before, at_notice;
        std::vector<std::string> after;  // the keys whose screen comes back; empty: the run ends
    };
    const Case cases[] = {
        {{}, {"Right", "y"}, {"+Space"}},
        {{}, {"Right", "Alt-X", "y", "Down"}, {"+Space", "Alt-X"}},
        {{"Alt-X"}, {"Right", "y"}, {"+Space", "Alt-X"}},
        {{"Alt-X"}, {"Break"}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("at the notice: " + join(c.at_notice));
        Session s({});
        end_opening(s);
        ASSERT_TRUE(comes_to(s, raw_screen(start_keys)));
        s.type(c.before);
        s.resize(20, 60);
        ASSERT_TRUE(shows(s, "The run")) << s.e.row_text(0) << "\n" << s.e.row_text(1);
        s.type(c.at_notice);
        s.resize(25, 80);
        if (c.after.empty()) {
            EXPECT_TRUE(shows(s, "The End.")) << "the closing screen";
            s.send(" ");
            EXPECT_EQ(s.wait_exit(), 0);
            expect_given_back(s);
        } else {
            EXPECT_TRUE(comes_to(s, raw_screen(c.after))) << "after keys: " << join(c.after);
            // A key typed now acts on that screen; one kept from the notice would have acted
            // before it (a "y" at the question, by saving).
            if (c.after.back() == "Alt-X") {
                EXPECT_EQ(answer_and_end(s, "n"), 0);
            } else {
                std::vector<std::string> keys = c.after;
                keys.push_back("Down");
                s.type({"Down"});
                EXPECT_TRUE(comes_to(s, raw_screen(keys))) << "after keys: " << join(keys);
                EXPECT_TRUE(s.running());
            }
        }
        EXPECT_FALSE(s.dir.exists("vegu.col"));
    }
}

// Whether the bytes hold a REP (ESC [ n b), and one right after a character of more bytes.
bool has_repeat(const std::string &out, bool after_multibyte) {
    for (std::size_t i = out.find("\x1b["); i != std::string::npos; i = out.find("\x1b[", i + 1)) {
        std::size_t j = i + 2;
        while (j < out.size() && out[j] >= '0' && out[j] <= '9') ++j;
        if (j == i + 2 || j >= out.size() || out[j] != 'b') continue;
        if (!after_multibyte || (i > 0 && static_cast<unsigned char>(out[i - 1]) >= 0x80)) return true;
    }
    return false;
}

// The answers of terminals to the probe, as they give them.
const std::vector<std::string> xterm_answers = {"\x1bP>|XTerm(379)\x1b\\", "\x1bP1$r0;48:2::1:2:3m\x1b\\", "\x1b[>41;379;0c",
                                                "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c"};
const std::vector<std::string> mosh_answers = {"\x1b[>1;10;0c", "\x1b[?62c"};

// REP only where the terminal has said what it is, and then for the characters it repeats:
// mosh's TERM (xterm-256color) has REP, but mosh ignores it, and its screen is drawn right
// without it, in 24-bit colour; xterm repeats box lines too, tmux one-byte characters alone; a
// terminal that says nothing of itself gets none.
TEST(TerminalPty, RepeatsOnlyWhereTheTerminalSaidItHonoursThem) {
    struct Case {
        const char *terminal;
        std::vector<std::string> answers;
        const char *colorterm;
        bool ignores_rep;
        bool repeats, repeats_box_lines;
    };
    const Case cases[] = {
        {"mosh", mosh_answers, nullptr, true, false, false},
        {"xterm", xterm_answers, nullptr, false, true, true},
        {"tmux", {"\x1bP>|tmux 3.3a\x1b\\\x1b[>84;0;0c\x1b[?1;2c"}, nullptr, false, true, false},
        {"a terminal that says nothing of itself", {"\x1b[?1;2c"}, "truecolor", true, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.terminal);
        Session s({}, {.colorterm = c.colorterm, .answer_as = c.answers, .ignores_rep = c.ignores_rep});
        while (!s.answer_due()) s.pump(5);
        end_opening(s);
        std::vector<std::string> keys = start_keys;
        for (const std::vector<std::string> &step : {std::vector<std::string>{"F1"}, {"Space", "PgDn", "6", "6", "2"}}) {
            s.type(step);
            keys.insert(keys.end(), step.begin(), step.end());
            EXPECT_TRUE(comes_to(s, raw_screen(keys))) << "after keys: " << join(keys);
        }
        const std::string after = s.output.substr(s.output.find("\x1b[?2026l"));  // the first frame's end
        EXPECT_EQ(has_repeat(after, false), c.repeats);
        EXPECT_EQ(has_repeat(after, true), c.repeats_box_lines);
    }
}

// Blanks are erased (ECH, EL, a clear) in the colours in force only where TERM's entry says the
// terminal keeps them there (back-colour erase): xterm-kitty's and ansi's have ECH and no bce,
// and a blank erased there would show the default colours.
TEST(TerminalPty, BlanksAreErasedOnlyWhereTheEntryKeepsTheColours) {
    for (const auto &[type, erases] : {std::pair{"xterm-256color", true}, {"xterm-kitty", false}, {"ansi", false}}) {
        SCOPED_TRACE(type);
        Session s({}, {.term = type});
        end_opening(s);
        std::vector<std::string> keys = start_keys;
        ASSERT_TRUE(comes_to(s, raw_screen(keys)));
        const std::size_t mark = s.output.size();
        for (const char *k : {"F1", "Space", "PgDn", "6", "2"}) keys.push_back(k);
        s.type({"F1", "Space", "PgDn", "6", "2"});
        EXPECT_TRUE(comes_to(s, raw_screen(keys))) << "after keys: " << join(keys);
        const std::string after = s.output.substr(mark);
        bool erased = after.find("\x1b[K") != std::string::npos || after.find("\x1b[2J") != std::string::npos;
        for (std::size_t i = after.find("\x1b["); i != std::string::npos; i = after.find("\x1b[", i + 1)) {
            std::size_t j = i + 2;
            while (j < after.size() && after[j] >= '0' && after[j] <= '9') ++j;
            erased = erased || (j < after.size() && after[j] == 'X');
        }
        EXPECT_EQ(erased, erases);
    }
}

// The answers to the probe as a slow link hands them over: one by one, cut inside a report,
// out of their order, or so late that the quit has begun. None is taken as a key (its
// remains would type digits that move the raised window, a "?" that opens the key help), and
// none reaches the shell after the end. The terminal is known all the same where it answered
// in time.
TEST(TerminalPty, AnswersLateCutOrOutOfOrderAreNoKeysAndReachNoShell) {
    struct Case {
        const char *how;
        std::vector<std::string> answers;
        int gap_ms;  // before the first and between two
        bool quit_at_once;
    };
    const Case cases[] = {
        {"one by one", xterm_answers, 40, false},
        {"cut inside the reports",
         {"\x1bP>|XTe", "rm(379)\x1b", "\\\x1bP1$r0;48:2::1:2:3m\x1b\\\x1b[>41;3", "79;0c\x1b", "[?64;1c"},
         40,
         false},
        {"out of their order", {xterm_answers[3], xterm_answers[2], xterm_answers[0], xterm_answers[1]}, 40, false},
        {"after the quit has begun", xterm_answers, 700, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        Session s({}, {.colorterm = nullptr, .answer_as = c.answers, .answer_after_ms = c.gap_ms, .shell_after = true});
        end_opening(s);
        std::vector<std::string> keys = start_keys;
        if (!c.quit_at_once) {
            s.type({"PgDn"});
            while (!s.answer_due()) s.pump(5);
            const auto settled = Clock::now() + std::chrono::milliseconds(100);
            while (Clock::now() < settled) s.pump(5);
            const std::size_t answered = s.output.size();
            s.type({"F1"});
            for (const char *k : {"PgDn", "F1"}) keys.push_back(k);
            EXPECT_TRUE(comes_to(s, raw_screen(keys))) << "after keys: " << join(keys);
            EXPECT_TRUE(has_repeat(s.output.substr(answered), true)) << "known as xterm: the help box's lines repeated";
            s.type({"Space"});
            EXPECT_EQ(quit_without_saving(s), 0);
        } else {
            s.send("\x1bx");
            EXPECT_TRUE(shows(s, "Do You Want to Save New Pallet?")) << "the save question";
            s.send("n");
            EXPECT_TRUE(shows(s, "The End.")) << "the closing screen";
            s.send(" ");
            EXPECT_EQ(s.wait_exit(), 0);
        }
        // The relay hands on what it still holds, after the end too; the terminal echoes what
        // reaches the shell.
        while (!s.answer_due()) s.pump(5);
        while (s.pump(50)) {}
        expect_given_back(s);
        EXPECT_EQ(vt::printable(s.left_for_shell()), "") << "read by the shell";
        for (int row = 1; row < 25; ++row) EXPECT_EQ(s.e.row_text(row), std::string(80, ' ')) << "row " << row + 1;
    }
}

// Inside GNU screen, as its environment or its answer tells it, the mouse is not reported (a
// lone Esc would wait there for the next key), unless --mouse asks for it.
TEST(TerminalPty, InsideGnuScreenTheMouseIsReportedOnlyWhenAskedFor) {
    struct Case {
        const char *how;
        std::vector<std::string> words;
        std::vector<std::pair<std::string, std::string>> env;
        std::vector<std::string> answers;
        bool reported;
    };
    const std::vector<std::string> screen_answers = {"\x1b[>83;40900;0c\x1b[?1;2c"};
    const Case cases[] = {
        {"STY set", {}, {{"STY", "1234.pts-0.host"}}, screen_answers, false},
        {"STY set, --mouse", {"--mouse"}, {{"STY", "1234.pts-0.host"}}, screen_answers, true},
        {"screen's answer alone", {}, {}, screen_answers, false},
        {"screen's answer alone, --mouse", {"--mouse"}, {}, screen_answers, true},
        {"xterm", {}, {}, xterm_answers, true},
    };
    // Inside GNU screen 256 colours, as libvterm shows them; elsewhere 24-bit colour.
    std::array<std::uint32_t, 16> x256{};
    vt::Emulator palette(1, 16);
    for (int v = 0; v < 16; ++v) palette.feed("\x1b[48;5;" + std::to_string(term::xterm256_of(v)) + "m ");
    for (int v = 0; v < 16; ++v) x256[std::size_t(v)] = palette.cell(v, 0).bg;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        Session s(c.words, {.env = c.env, .answer_as = c.answers});
        while (!s.answer_due()) s.pump(5);
        end_opening(s);
        const auto &colours = c.answers == xterm_answers ? vga::rgb : x256;
        ASSERT_TRUE(comes_to(s, raw_screen(start_keys), 15000, colours));
        EXPECT_EQ(s.e.mouse != VTERM_PROP_MOUSE_NONE, c.reported);
        s.type({"Esc", "Right"});
        EXPECT_TRUE(comes_to(s, raw_screen({"+Space", "Esc", "Right"}), 15000, colours));
        EXPECT_EQ(quit_without_saving(s), 0);
        EXPECT_EQ(s.e.mouse, VTERM_PROP_MOUSE_NONE) << "given back";
    }
}

// A terminal of 20 to 24 rows shows the screen, not the notice: a view of its rows that keeps
// in sight what the user works on (an open box, the line editor's cursor, the marker, the
// windows of the entry, the info bar), where the spans before leave a choice the bottom rows.
// Each view shows the runner's screen after the same keys, and every key acts as on 25 rows: a
// click too, at the place the view shows.
TEST(TerminalPty, FewerRowsShowTheRowsAroundWhatTheUserWorksOn) {
    struct Step {
        std::vector<std::string> keys;  // Click@COL,ROW: a click where the view shows that screen cell
        int from;                       // the screen row the terminal's top row shows then
    };
    struct Case {
        int rows;
        std::vector<std::string> words;
        std::vector<Step> steps;
    };
    const std::vector<std::string> to_entry_8(7, "PgDn");
    const Case cases[] = {
        // On 24 rows the top bar is left out, but while the entry is drawn there: then the
        // bottom help line.
        {24,
         {},
         {{{}, 2},
          {{"PgDn"}, 1},
          {{"Right", "Enter", "Click@68,20", "8", "2"}, 1},
          {to_entry_8, 2},
          {{"F1"}, 2},
          {{"Esc"}, 2},
          {{"?"}, 2},
          {{"x"}, 2},
          {{"u"}, 1},
          {{"Alt-X"}, 1}}},
        // On 20 the view scrolls: the marker and the info bar, entry 0's windows as far as they
        // go, the key list whole, the main menu for entry 1 (without the info bar) but the help
        // box before it, the bottom line for entry 8.
        {20,
         {},
         {{{}, 5},
          {{"Click@68,23", "Enter"}, 5},
          {{"?"}, 3},
          {{"Space"}, 5},
          {{"PgDn"}, 1},
          {{"Down", "F1"}, 2},
          {{"Esc"}, 1},
          {to_entry_8, 6},
          {{"Alt-X"}, 6}}},
        // The comment box of a recording and its Replace / Insert indicator on row 25, the
        // cursor in the field.
        {20, {"mode=make"}, {{{}, 5}, {{"Alt-C"}, 6}, {{"a", "b"}, 6}, {{"Enter"}, 5}, {{"Alt-X"}, 5}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + " rows " + join(c.words));
        Session s(c.words, {.rows = c.rows});
        end_opening(s);
        std::vector<std::string> keys = start_keys;
        int from = 0;
        for (const Step &step : c.steps) {
            for (const std::string &k : step.keys) {
                int col = 0, row = 0;
                if (std::sscanf(k.c_str(), "Click@%d,%d", &col, &row) == 2) {
                    const std::string at = std::to_string(col) + ";" + std::to_string(row - from + 1);
                    s.send("\x1b[<0;" + at + "M\x1b[<0;" + at + "m");
                    EXPECT_TRUE(s.until_waiting()) << k;
                } else {
                    s.type({k});
                }
                keys.push_back(k);
            }
            EXPECT_TRUE(comes_to(s, raw_screen(keys, c.words), 15000, vga::rgb, step.from)) << "after keys: " << join(keys);
            from = step.from;
        }
        EXPECT_TRUE(s.running());
        EXPECT_EQ(answer_and_end(s, "n"), 0);
        expect_given_back(s);
    }
}

// A colour file named and missing is said before the screen starts, and again at the end.
TEST(TerminalPty, AMissingColourFileIsSaidBeforeTheScreenStarts) {
    Session s({"nofile.col"});
    const std::size_t screen = written(s, "\x1b[?1049h", 0);
    ASSERT_NE(screen, std::string::npos) << "the screen";
    const std::string line = "vegu-colour: nofile.col not read (No such file or directory): the built-in palette is shown";
    const std::size_t said = s.output.find(line);
    EXPECT_LT(said, screen) << vt::printable(s.output.substr(0, screen));
    end_opening(s);
    EXPECT_EQ(quit_without_saving(s), 0);
    EXPECT_NE(s.output.find("nofile.col not read (No such file or directory): the built-in palette was shown", screen),
              std::string::npos)
        << "at the end too";
}

TEST(TerminalPty, LongRunOfRandomKeysWritesNoControlBytes) {
    const std::vector<std::string> pool = {"Up", "Down", "Left", "Right", "PgUp", "PgDn", "Enter", "Esc", "8",    "2",
                                           "4",  "6",    "Home", "End",   "a",    "y",    "Tab",   "F1",  "Space"};
    std::mt19937 rng(866);
    std::vector<std::string> typed;
    for (int i = 0; i < 150; ++i) typed.push_back(pool[rng() % pool.size()]);

    Session s({});
    end_opening(s);
    ASSERT_TRUE(comes_to(s, raw_screen(start_keys)));  // the title screen is over
    s.type(typed);
    std::vector<std::string> keys = start_keys;
    keys.insert(keys.end(), typed.begin(), typed.end());
    EXPECT_TRUE(comes_to(s, raw_screen(keys))) << "after keys: " << join(keys);
    EXPECT_TRUE(s.running());
    std::size_t bytes = 0;
    for (const char ch : s.output) {
        const std::uint8_t b = std::uint8_t(ch);
        ++bytes;
        ASSERT_TRUE(b >= 0x20 || b == 0x1B || b == 0x07 || b == '\r' || b == '\b')
            << "control byte " << int(b) << " at offset " << bytes - 1;
    }
    std::printf("%zu bytes written for %zu keys\n", bytes, typed.size());
}

}  // namespace

namespace {

// The colour number of a colour name.
int colour_named(const std::string &name) {
    for (int n = 0; n < 16; ++n)
        if (name == ColourNames[n]) return n;
    return -1;
}

// --list on a terminal draws each entry's sample in the pair its line names, in the exact VGA
// colours, a background of 8-15 blinking on its low three bits; with NO_COLOR it draws none.
TEST(TerminalPty, ListDrawsEachSampleInItsPair) {
    const std::string file =
        "VEGU-V5.0 Colour Configuration File\r\n;\r\n"
        "YELLOW\t\tLIGHTRED\t; 0\r\nLIGHTCYAN\tBLUE\t\t; 1\r\n";
    SessionSetup setup;
    setup.rows = 45;
    setup.files = {{"vegu.col", file}};
    Session s({"--list"}, setup);
    ASSERT_EQ(s.wait_exit(), 0);
    EXPECT_EQ(s.e.row_text(0).substr(0, 41), "shell$ vegu.col: 2 entries, 2-39 built in");
    EXPECT_EQ(s.e.row_text(1).substr(0, 32), " 0  YELLOW       on LIGHTRED    ");
    EXPECT_EQ(s.e.row_text(2).substr(0, 32), " 1  LIGHTCYAN    on BLUE        ");
    int blinking = 0;
    for (int entry = 0; entry < 40; ++entry) {
        const int row = 1 + entry;
        const std::string text = s.e.row_text(row);
        SCOPED_TRACE(text);
        ASSERT_EQ(text.substr(0, 2), std::string(entry < 10 ? " " : "") + std::to_string(entry));
        const int fg = colour_named(text.substr(4, text.find(' ', 4) - 4));
        const int bg = colour_named(text.substr(20, text.find(' ', 20) - 20));
        ASSERT_GE(fg, 0);
        ASSERT_GE(bg, 0);
        const std::size_t sample = text.find(" Sample ");
        ASSERT_EQ(sample, 34u);
        for (int col = 34; col < 42; ++col) {
            const auto c = s.e.cell(col, row);
            EXPECT_EQ(c.bg, vga::rgb[bg & 7]) << "column " << col;
            if (c.ch != U' ' && c.ch != 0) {
                EXPECT_EQ(c.fg, vga::rgb[std::size_t(fg)]) << "column " << col;
            }
            EXPECT_EQ(c.blink, bg > 7) << "column " << col;
        }
        blinking += bg > 7;
        // After the sample, the terminal's own colours again.
        EXPECT_FALSE(s.e.cell(43, row).blink);
        EXPECT_EQ(s.e.cell(43, row).bg, s.e.cell(0, 0).bg);
    }
    EXPECT_EQ(blinking, 1);

    // NO_COLOR: not one escape sequence, from --list or --diff.
    setup.env = {{"NO_COLOR", "1"}};
    setup.files.push_back({"empty.col", ""});
    for (const std::vector<std::string> &words : {std::vector<std::string>{"--list"}, {"--diff", "empty.col", "vegu.col"}}) {
        Session plain(words, setup);
        EXPECT_EQ(plain.wait_exit(), words[0] == "--list" ? 0 : 1);
        EXPECT_NE(plain.output.find("LIGHTRED"), std::string::npos) << plain.output;
        EXPECT_EQ(plain.output.find('\x1b'), std::string::npos) << words[0];
    }
}

// Without a terminal nothing is shown: not the built-in palette in place of a missing file either.
TEST(TerminalPty, WithoutATerminalItSaysSoAndEnds) {
    const vt::Render r = vt::run_process({VEGU_TERMINAL_BINARY, "nofile.col"}, vt::Capture::Err);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output,
              "vegu-colour: standard input and output must be a terminal; vegu-colour-render runs the program without "
              "one\n");
}

}  // namespace
