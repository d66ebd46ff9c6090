// Where the title screens' tune sounds: vegu-colour on a pseudo-terminal, its sound card the
// system's sound library's default device, which an ALSA configuration in the test's home
// sends to a WAV file (the library's `file` device, in front of its `null` device).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <dlfcn.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/pty_child.h"
#include "platform/terminal/speaker.h"
#include "support/environment.h"
#include "support/screen.h"
#include "support/tones.h"

namespace {

using Clock = std::chrono::steady_clock;

// The default device writes what it is given into card.wav in dir, a file for each opening
// of the device: card.wav, card.wav.0001, ...
std::string file_device(const std::string &dir) {
    return "pcm.!default {\n  type file\n  slave.pcm \"null\"\n  file \"" + dir +
           "/card.wav\"\n  format \"wav\"\n  truncate false\n}\n";
}
// The default device stands for one that is not there.
const char *const kMissingDevice = "pcm.!default {\n  type plug\n  slave.pcm \"vegu_no_such_device\"\n}\n";

// vegu-colour on a terminal of its own in dir, with an environment of nothing but the tests'
// own (vt::Environment), TERM, HOME (dir/home) and the variables given (NAME=value).
class SoundRun : public vt::PtyChild {
public:
    SoundRun(const vt::TempDir &dir, const std::vector<std::string> &words, const std::vector<std::string> &vars) {
        std::vector<std::string> args = {VEGU_TERMINAL_BINARY};
        args.insert(args.end(), words.begin(), words.end());
        vt::Environment env{{"TERM", "xterm-256color"}, {"HOME", dir.file("home")}};
        for (const std::string &v : vars) env.set(v.substr(0, v.find('=')), v.substr(v.find('=') + 1));
        std::vector<char *> argv;
        for (std::string &a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        char *const *envp = env.envp();
        start(25, 80, [&] {
            if (chdir(dir.path().c_str()) != 0) _exit(126);
            execve(argv[0], argv.data(), envp);
        });
    }
    ~SoundRun() { stop(); }

    // Reads until the output holds what, for at most ms; whether it does.
    bool read_until(const std::string &what, int ms) {
        const auto until = Clock::now() + std::chrono::milliseconds(ms);
        while (output.find(what) == std::string::npos && !closed && Clock::now() < until) output += read_some(10);
        return output.find(what) != std::string::npos;
    }
    // Waits for the program to end, reading all it writes; its exit status, -1 if it did not end.
    int wait_exit(int ms) {
        const auto until = Clock::now() + std::chrono::milliseconds(ms);
        while (!closed && Clock::now() < until) output += read_some(20);
        int status = 0;
        while (Clock::now() < until)
            if (waitpid(pid, &status, WNOHANG) == pid) {
                ended = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
        return -1;
    }

    std::string output;
};

// The tones in the WAV files the device wrote in dir, in the order written.
std::vector<vt::FoundTone> card_tones(const vt::TempDir &dir) {
    std::vector<std::string> names;
    for (const auto &e : std::filesystem::directory_iterator(dir.path()))
        if (e.path().filename().string().rfind("card.wav", 0) == 0) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    std::vector<vt::FoundTone> tones;
    for (const std::string &n : names) {
        const std::vector<vt::FoundTone> more = vt::tones_in(vt::read_wav(dir.read(n)));
        tones.insert(tones.end(), more.begin(), more.end());
    }
    return tones;
}

bool library_installed() {
    void *lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (lib) dlclose(lib);
    return lib != nullptr;
}

TEST(TerminalSound, TheTuneSoundsOnTheCardWhereTheUserIsAndOtherwiseTheBellRings) {
    if (!library_installed())
        GTEST_SKIP() << "libasound.so.2 is not installed (Debian package libasound2): the sound card cannot be tested";
    // The PC-speaker device, where this machine has one the test may write to, takes a failed
    // card's place before the bell.
    const bool pc_speaker = access("/dev/input/by-path/platform-pcspkr-event-spkr", W_OK) == 0;
    struct Case {
        std::vector<std::string> words, vars;
        bool missing_device;
        int tunes;  // on the card
        bool bell;
        const char *why;
    };
    const std::string ssh = "SSH_CONNECTION=192.0.2.1 50000 192.0.2.2 22";
    const Case cases[] = {
        {{}, {"DISPLAY=:0"}, false, 2, false, "a display of this machine: the card"},
        {{}, {"WAYLAND_DISPLAY=wayland-0"}, false, 2, false, "a Wayland display: the card"},
        {{"--sound=card"}, {}, false, 2, false, "--sound=card: the card wherever the user is"},
        {{}, {"DISPLAY=:0", ssh}, false, 0, true, "logged in over SSH: the bell"},
        {{}, {"DISPLAY=:0", "SSH_TTY=/dev/pts/9"}, false, 0, true, "an SSH terminal: the bell"},
        {{}, {"DISPLAY=otherhost:0"}, false, 0, true, "another machine's display: the bell"},
        {{}, {}, false, 0, true, "no display and no virtual console: the bell"},
        {{"--sound=bell"}, {"DISPLAY=:0"}, false, 0, true, "--sound=bell"},
        {{"--sound=off"}, {"DISPLAY=:0"}, false, 0, false, "--sound=off: neither a tone nor the bell"},
        {{"--sound=card"}, {}, true, 0, !pc_speaker, "a device that is not there: the bell in its place"},
    };
    for (const Case &c : cases) {
        vt::TempDir dir;
        std::filesystem::create_directory(dir.file("home"));
        dir.write("home/.asoundrc", c.missing_device ? kMissingDevice : file_device(dir.path()));
        SoundRun run(dir, c.words, c.vars);
        // Once the opening screen shows: a key that ends it, Alt-X, "n" to the save question, and
        // a key that ends the closing screen once its tune has played.
        ASSERT_TRUE(run.read_until("\x1b[?2026l", 10000)) << c.why << ": no first frame";
        run.send(" \x1bxn ");
        EXPECT_EQ(run.wait_exit(15000), 0) << c.why << ": " << vt::printable(run.output);
        const std::vector<vt::FoundTone> tones = card_tones(dir);
        if (c.tunes) EXPECT_TRUE(vt::plays_the_tune(tones, c.tunes)) << c.why;
        else EXPECT_TRUE(tones.empty()) << c.why << ":\n" << vt::shown(tones);
        EXPECT_EQ(run.output.find('\a') != std::string::npos, c.bell) << c.why;
    }
}

TEST(TerminalSound, ADeviceThatNeverPlaysHoldsNeitherTheEndNorTheLastLine) {
    if (!library_installed())
        GTEST_SKIP() << "libasound.so.2 is not installed (Debian package libasound2): the sound card cannot be tested";
    // The device writes into a FIFO nobody reads: it hangs as it is set up for the first tune.
    vt::TempDir dir;
    std::filesystem::create_directory(dir.file("home"));
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
    dir.write("home/.asoundrc", "pcm.!default {\n  type file\n  slave.pcm \"null\"\n  file \"" + dir.file("fifo") +
                                    "\"\n  format \"wav\"\n}\n");
    SoundRun run(dir, {"--sound=card", "nosuch.col"}, {});
    ASSERT_TRUE(run.read_until("\x1b[?2026l", 10000)) << "no first frame";
    run.send(" \x1bxn ");
    EXPECT_EQ(run.wait_exit(15000), 0) << vt::printable(run.output);
    // The line on standard error after the terminal is given back.
    EXPECT_NE(run.output.find("vegu-colour: nosuch.col not read"), std::string::npos) << vt::printable(run.output);
}

TEST(TerminalSound, WhereTheUserIs) {
    struct Case {
        term::Whereabouts w;
        bool here;
    };
    // clang-format off
    const Case cases[] = {
        {{nullptr, nullptr, nullptr, nullptr, false}, false},            // a terminal with no display
        {{nullptr, nullptr, nullptr, nullptr, true}, true},              // the virtual console
        {{nullptr, nullptr, ":0", nullptr, false}, true},                // X on this machine
        {{nullptr, nullptr, ":1.0", nullptr, false}, true},
        {{nullptr, nullptr, "unix:0", nullptr, false}, true},
        {{nullptr, nullptr, "localhost:10.0", nullptr, false}, false},   // X forwarded from elsewhere
        {{nullptr, nullptr, "", nullptr, false}, false},                 // set but empty
        {{nullptr, nullptr, nullptr, "wayland-0", false}, true},
        {{"192.0.2.1 5 192.0.2.2 22", nullptr, ":0", nullptr, false}, false},  // over SSH
        {{nullptr, "/dev/pts/3", nullptr, "wayland-0", false}, false},
        {{"", "", ":0", nullptr, false}, true},                          // SSH's variables set but empty
        {{nullptr, "/dev/pts/3", nullptr, nullptr, true}, false},
    };
    // clang-format on
    for (const Case &c : cases)
        EXPECT_EQ(term::user_is_here(c.w), c.here)
            << (c.w.ssh_connection ? c.w.ssh_connection : "-") << " " << (c.w.ssh_tty ? c.w.ssh_tty : "-") << " "
            << (c.w.display ? c.w.display : "-") << " " << (c.w.wayland_display ? c.w.wayland_display : "-") << " "
            << c.w.virtual_console;
}

}  // namespace
