// The environment every test gives a program it starts: built from nothing, whatever the
// environment the tests themselves run in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/environment.h"
#include "support/screen.h"

namespace {

// Sets variables of the tests' own process for the life of the object, then puts them back.
class Outside {
public:
    explicit Outside(const std::vector<std::pair<const char *, const char *>> &vars) {
        for (const auto &[name, value] : vars) {
            const char *was = std::getenv(name);
            kept_.push_back({name, was ? std::optional<std::string>(was) : std::nullopt});
            if (value) setenv(name, value, 1);
            else unsetenv(name);
        }
    }
    ~Outside() {
        for (const auto &[name, was] : kept_) {
            if (was) setenv(name.c_str(), was->c_str(), 1);
            else unsetenv(name.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> kept_;
};

std::vector<std::string> sorted_lines(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Where people run the tests: what each place puts in the environment that the program reads to
// know its terminal (a null value: taken out).
struct Place {
    const char *what;
    std::vector<std::pair<const char *, const char *>> vars;
};

TEST(TestEnvironment, AProgramStartedSeesOnlyWhatTheTestGivesIt) {
    const Place places[] = {
        {"inside tmux", {{"TMUX", "/tmp/tmux-0/default,4242,0"}, {"TERM", "tmux-256color"}, {"TERM_PROGRAM", "tmux"}}},
        {"inside GNU screen", {{"STY", "4242.pts-0.host"}, {"TERM", "screen"}, {"WINDOW", "0"}}},
        {"a desktop terminal",
         {{"TERM_PROGRAM", "vscode"},
          {"COLORTERM", "truecolor"},
          {"VTE_VERSION", "7600"},
          {"KITTY_WINDOW_ID", "1"},
          {"WT_SESSION", "x"},
          {"DISPLAY", ":0"},
          {"WAYLAND_DISPLAY", "wayland-0"}}},
        {"over ssh", {{"SSH_CONNECTION", "10.0.0.1 22 10.0.0.2 22"}, {"SSH_TTY", "/dev/pts/3"}, {"NO_COLOR", "1"}}},
        {"no locale", {{"LANG", nullptr}, {"LC_ALL", "POSIX"}, {"LC_CTYPE", "C"}}},
        {"a terminfo of one's own", {{"TERMINFO", "/tmp"}, {"TERMINFO_DIRS", "/tmp"}, {"HOME", "/root"}}},
    };
    const vt::Environment given{{"TERM", "xterm-256color"}};
    std::vector<std::string> want = given.entries();
    std::sort(want.begin(), want.end());
    for (const Place &p : places) {
        Outside outside(p.vars);
        EXPECT_EQ(sorted_lines(vt::run_process({"env"}, vt::Capture::Out, given).output), want) << p.what;
        // The harness's own default: PATH, HOME, LANG and the sanitizers' options alone.
        for (const std::string &v : sorted_lines(vt::run_process({"env"}, vt::Capture::Out).output)) {
            const std::string name = v.substr(0, v.find('='));
            EXPECT_TRUE(name == "PATH" || name == "HOME" || name == "LANG" || name.ends_with("SAN_OPTIONS"))
                << p.what << ": " << v;
        }
    }
}

TEST(TestEnvironment, SetReplacesAndUnsetTakesOut) {
    vt::Environment env{{"TERM", "xterm"}, {"COLORTERM", "truecolor"}};
    env.set("TERM", "screen").unset("COLORTERM");
    EXPECT_STREQ(env.get("TERM"), "screen");
    EXPECT_EQ(env.get("COLORTERM"), nullptr);
    EXPECT_EQ(std::count_if(env.entries().begin(), env.entries().end(),
                            [](const std::string &v) { return v.starts_with("TERM="); }),
              1);
    EXPECT_STREQ(env.get("LANG"), "C.UTF-8");
    // A name that is the start of another's is not taken for it.
    env.set("TERM_PROGRAM", "x").unset("TERM");
    EXPECT_STREQ(env.get("TERM_PROGRAM"), "x");
}

}  // namespace
