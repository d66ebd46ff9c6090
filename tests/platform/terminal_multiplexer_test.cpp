// vegu-colour inside tmux and GNU screen, with the TERM people give it there: the multiplexer
// runs on a pseudo-terminal whose output a terminal emulator (libvterm) reads, as the user's
// own terminal would, and every screen it shows is the virtual runner's after the same keys.
// The outer terminal keeps 24-bit colour; tmux is told so, and passes the VGA colours on
// exactly. GNU screen 4 shows no 24-bit colour: there the colours must be told apart as the
// VGA colours are, each shown always the same.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/pty_child.h"
#include "platform/terminal_vterm.h"
#include "support/environment.h"
#include "support/screen.h"
#include "support/terminal_screen.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Stack {
    const char *multiplexer;      // "tmux" or "screen"
    const char *term;             // TERM inside it
    const char *inner = nullptr;  // a multiplexer inside it, "tmux" or "screen", with its own usual TERM
    bool status = false;          // tmux's status line on the bottom row: the window inside has 24 rows
};

// The TERM a multiplexer inside another gives the program: tmux's and screen's usual ones.
const char *inner_term(const std::string &inner) { return inner == "tmux" ? "tmux-256color" : "screen-256color"; }

void PrintTo(const Stack &s, std::ostream *os) {
    *os << s.multiplexer << " with TERM=" << s.term;
    if (s.inner) *os << ", " << s.inner << " inside with TERM=" << inner_term(s.inner);
}

std::string name_of(const ::testing::TestParamInfo<Stack> &info) {
    std::string n = std::string(info.param.multiplexer) + "_" + info.param.term;
    if (info.param.inner) n += std::string("_then_") + info.param.inner;
    for (char &c : n)
        if (c == '-') c = '_';
    return n;
}

bool installed(const char *tool) {
    const std::string cmd = std::string("command -v ") + tool + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

// The multiplexer on a pseudo-terminal of 80 x 25, vegu-colour in its only window, the
// emulator fed with all the multiplexer writes and its answers sent back.
class Stacked : public vt::PtyChild {
public:
    explicit Stacked(const Stack &st) : e(25, 80) {
        const std::string status = dir.file("status");
        mkdir(dir.file("screens").c_str(), 0700);
        mkdir(dir.file("run").c_str(), 0700);
        // The program's exit code, kept by the shell around it.
        const std::string program = "cd '" + dir.file("run") + "' && '" VEGU_TERMINAL_BINARY "'; echo $? >'" + status + "'";
        // The multiplexer inside, where there is one, runs the program; the outer one runs it.
        const std::string inner = st.inner ? command(st.inner, inner_term(st.inner), program, "inner", false) : program;
        const std::string outer = command(st.multiplexer, st.term, inner, "outer", st.status);
        // The user's own terminal, without COLORTERM as after ssh, which does not pass it on; the
        // multiplexers' sockets, their shell and their home in the test's directory.
        env.set("TERM", "xterm-256color").set("HOME", dir.path()).set("SHELL", "/bin/sh");
        env.set("TMUX_TMPDIR", dir.path()).set("SCREENDIR", dir.file("screens"));
        std::vector<std::string> args = {"/bin/sh", "-c", outer};
        std::vector<char *> argv;
        for (std::string &a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        char *const *envp = env.envp();
        start(25, 80, [&] { execvpe(argv[0], argv.data(), envp); });
    }
    // The shell command that runs `program` in the multiplexer, with TERM `term` inside it; its
    // configuration file and session are called `name`. No status line unless `status` asks for
    // tmux's, no delay after Esc; the terminal around it keeps 24-bit colour.
    std::string command(const std::string &multiplexer, const std::string &term, const std::string &program,
                        const std::string &name, bool status) {
        const std::string conf = dir.file(name + ".conf");
        if (multiplexer == "tmux") {
            dir.write(name + ".conf", std::string(status ? "" : "set -g status off\n") +
                                          "set -g escape-time 10\nset -g default-terminal " + term +
                                          "\nset -as terminal-features ',xterm-256color:RGB'\n");
            return "tmux -L " + name + " -f '" + conf + "' new-session -x 80 -y 25 " + quoted(program);
        }
        dir.write(name + ".conf", "startup_message off\nhardstatus off\nmaptimeout 10\n");
        return "screen -c '" + conf + "' -S " + name + " -T " + term + " sh -c " + quoted(program);
    }
    // The words as one word of the shell.
    static std::string quoted(const std::string &words) {
        std::string q = "'";
        for (const char c : words) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return q + "'";
    }
    ~Stacked() {
        stop();
        // A multiplexer's server left behind by a failure, with the program in it, is ended.
        for (const char *name : {"outer", "inner"}) {
            vt::run_process({"tmux", "-L", name, "kill-server"}, vt::Capture::Err, env);
            vt::run_process({"screen", "-S", name, "-X", "quit"}, vt::Capture::Err, env);
        }
    }

    void pump(int ms) {
        if (const std::string got = read_some(ms); !got.empty()) e.feed(got);
        if (!e.replies.empty()) {
            send(e.replies);
            e.replies.clear();
        }
    }
    // The program's exit code once the multiplexer has ended with it; -1 if it did not.
    int wait_exit(int max_ms = 15000) {
        const auto until = Clock::now() + std::chrono::milliseconds(max_ms);
        while (Clock::now() < until) {
            pump(20);
            int st = 0;
            if (waitpid(pid, &st, WNOHANG) == pid) {
                ended = true;
                if (!dir.exists("status")) return -1;
                return std::atoi(dir.read("status").c_str());
            }
        }
        return -1;
    }

    vt::TempDir dir;
    vt::Environment env;  // the multiplexer's, built from nothing
    vt::Emulator e;
};

::testing::AssertionResult comes_to(Stacked &s, const std::string &raw, bool exact, int from = 1, int rows = 25,
                                    int max_ms = 15000) {
    const auto until = Clock::now() + std::chrono::milliseconds(max_ms);
    for (;;) {
        s.pump(50);
        auto r = exact ? vt::screen_is(s.e, raw, vga::rgb, from, rows) : vt::screen_is_told_apart(s.e, raw, from, rows);
        if (r || Clock::now() >= until || s.closed) return r;
    }
}

// Waits (up to max_ms) for the text on some row of the screen.
bool shows(Stacked &s, const std::string &text, int max_ms = 15000) {
    const auto until = Clock::now() + std::chrono::milliseconds(max_ms);
    for (;;) {
        for (int row = 0; row < s.e.rows(); ++row)
            if (s.e.row_text(row).find(text) != std::string::npos) return true;
        if (Clock::now() >= until || s.closed) return false;
        s.pump(50);
    }
}

class Multiplexer : public ::testing::TestWithParam<Stack> {};

// Keys that draw box lines of every kind (the help box, the raised window moved), change the
// colours, and end the run; each key as a terminal sends it. The help box is closed with a
// lone Esc, which must reach the program alone: were it held back until the next key, the two
// would come as one Alt key, and the window would not move.
TEST_P(Multiplexer, EveryScreenIsTheRunnersAfterTheSameKeys) {
    const Stack st = GetParam();
    for (const char *tool : {st.multiplexer, st.inner})
        if (tool && !installed(tool)) GTEST_SKIP() << tool << " is not installed (scripts/deps.sh installs it)";
    const bool exact = std::string(st.multiplexer) == "tmux" && (!st.inner || std::string(st.inner) == "tmux");
    Stacked s(st);
    struct Step {
        const char *bytes, *keys;  // what is typed, and the runner's keys up to here
    };
    const Step steps[] = {
        {" ", "+Space"},
        {"\x1b[C\x1b[C\x1b[B\r", "+Space Right Right Down Enter"},
        {"\x1b[6~", "+Space Right Right Down Enter PgDn"},
        {"\x1bOP", "+Space Right Right Down Enter PgDn F1"},
        {"\x1b", "+Space Right Right Down Enter PgDn F1 Esc"},
        {"662", "+Space Right Right Down Enter PgDn F1 Esc 6 6 2"},
        {"\x1b[6~\x1b[6~48", "+Space Right Right Down Enter PgDn F1 Esc 6 6 2 PgDn PgDn 4 8"},
        {"\x1bx", "+Space Right Right Down Enter PgDn F1 Esc 6 6 2 PgDn PgDn 4 8 Alt-X"},
    };
    // The opening screen's wait ends on a key typed once it shows: one typed before the program
    // has taken the terminal is thrown away.
    ASSERT_TRUE(shows(s, "Press Any Key...")) << "the opening screen";
    for (const Step &step : steps) {
        s.send(step.bytes);
        ASSERT_TRUE(comes_to(s, vt::raw_screen({step.keys}), exact)) << "after " << step.keys;
    }
    s.send("n");
    ASSERT_TRUE(shows(s, "The End.")) << "the closing screen";
    s.send(" ");  // ends the closing screen's wait
    EXPECT_EQ(s.wait_exit(), 0);
}

// tmux with its status line in a terminal of 80 x 25 leaves the program 24 rows: it shows the
// screen without the top bar, or without the bottom line while the entry edited is drawn in the
// top bar, and every key works there as on 25 rows.
TEST(MultiplexerRows, TmuxWithItsStatusLineShowsAllButTheRowThatMattersLeast) {
    if (!installed("tmux")) GTEST_SKIP() << "tmux is not installed (scripts/deps.sh installs it)";
    Stacked s(Stack{.multiplexer = "tmux", .term = "tmux-256color", .status = true});
    struct Step {
        const char *bytes, *keys;  // what is typed, and the runner's keys up to here
        int from;                  // the screen row the window's top row shows then
    };
    const Step steps[] = {
        {" ", "+Space", 2},
        {"\x1b[6~", "+Space PgDn", 1},
        {"\x1b[C\r", "+Space PgDn Right Enter", 1},
        {"?", "+Space PgDn Right Enter ?", 1},
        {"x", "+Space PgDn Right Enter ? x", 1},
        {"\x1b[6~\x1b[6~\x1b[6~\x1b[6~\x1b[6~\x1b[6~\x1b[6~",
         "+Space PgDn Right Enter ? x PgDn PgDn PgDn PgDn PgDn PgDn PgDn", 2},
        {"u", "+Space PgDn Right Enter ? x PgDn PgDn PgDn PgDn PgDn PgDn PgDn u", 1},
        {"\x1bx", "+Space PgDn Right Enter ? x PgDn PgDn PgDn PgDn PgDn PgDn PgDn u Alt-X", 1},
    };
    ASSERT_TRUE(shows(s, "Press Any Key...")) << "the opening screen";
    for (const Step &step : steps) {
        s.send(step.bytes);
        ASSERT_TRUE(comes_to(s, vt::raw_screen({step.keys}), true, step.from, 24)) << "after " << step.keys;
    }
    s.send("n");
    ASSERT_TRUE(shows(s, "The End.")) << "the closing screen";
    s.send(" ");
    EXPECT_EQ(s.wait_exit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Stacks, Multiplexer,
                         ::testing::Values(Stack{"tmux", "tmux-256color"}, Stack{"tmux", "screen-256color"},
                                           Stack{"tmux", "xterm-256color"}, Stack{"tmux", "xterm"},
                                           Stack{"screen", "screen"}, Stack{"screen", "screen-256color"},
                                           Stack{"screen", "xterm-256color"}, Stack{"tmux", "tmux-256color", "screen"},
                                           Stack{"screen", "screen-256color", "tmux"},
                                           Stack{"tmux", "tmux-256color", "tmux"}),
                         name_of);

}  // namespace
