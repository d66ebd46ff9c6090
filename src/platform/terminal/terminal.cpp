#include "platform/terminal/terminal.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <exception>
#include <fcntl.h>
#include <langinfo.h>
#include <new>
#include <linux/input.h>
#include <linux/kd.h>
#include <locale.h>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/signals.h"
#include "platform/terminal/decode.h"
#include "platform/terminal/frame.h"
#include "platform/write.h"

namespace platform {

namespace {

// ---- What the signal handlers may touch: fixed storage, written before the handlers go in.

constexpr int kIn = STDIN_FILENO, kOut = STDOUT_FILENO;

char restore_bytes[256];            // gives the terminal back: written on every way out
std::size_t restore_len = 0;
char enter_bytes[256];              // takes it again after a stop
std::size_t enter_len = 0;
termios saved_termios{}, raw_termios{};
volatile std::sig_atomic_t taken = 0;  // the terminal is in our modes, or not all given back yet
int wake_pipe[2] = {-1, -1};        // the handlers' wake-up for the key wait

volatile std::sig_atomic_t got_winch = 0, got_int = 0, got_cont = 0;

enum class Speaker { Console, InputDevice, Bell };
Speaker speaker_kind = Speaker::Bell;
int speaker_fd = -1;

void wake() {
    const char b = 0;
    if (wake_pipe[1] >= 0) [[maybe_unused]] const ssize_t w = ::write(wake_pipe[1], &b, 1);
}

void speaker_tone(unsigned hz) {
    switch (speaker_kind) {
    case Speaker::Console:
        ::ioctl(kOut, KIOCSOUND, hz ? int(1193182 / hz) : 0);
        break;
    case Speaker::InputDevice: {
        input_event ev{};
        ev.type = EV_SND;
        ev.code = SND_TONE;
        ev.value = int(hz);
        [[maybe_unused]] const ssize_t w = ::write(speaker_fd, &ev, sizeof ev);
        break;
    }
    case Speaker::Bell:
        break;
    }
}

// The speaker off, the restore string, the saved modes. The terminal counts as taken until
// all three are done, so that a signal ending the process midway gives it back once more (the
// restore string twice does no harm).
void give_back() {
    if (!taken) return;
    speaker_tone(0);
    write_all(kOut, restore_bytes, restore_len);
    ::tcsetattr(kIn, TCSAFLUSH, &saved_termios);
    taken = 0;
}

// The same on the way to a signal's end, where a terminal that has stopped reading must not
// hold the process: the restore string gets a short try without blocking, and the modes go
// back without waiting for the output to be read. The output's file status is shared with
// the shell, so its own flags are put back.
constexpr int kLastWriteMs = 150;

void give_back_at_once() {
    if (!taken) return;
    speaker_tone(0);
    const int flags = ::fcntl(kOut, F_GETFL);
    if (flags >= 0) ::fcntl(kOut, F_SETFL, flags | O_NONBLOCK);
    write_all(kOut, restore_bytes, restore_len, kLastWriteMs);
    if (flags >= 0) ::fcntl(kOut, F_SETFL, flags);
    ::tcsetattr(kIn, TCSANOW, &saved_termios);
    taken = 0;
}

// Taken before the modes change, so that a signal ending the process meanwhile gives it back.
void take_again() {
    taken = 1;
    ::tcsetattr(kIn, TCSAFLUSH, &raw_termios);
    write_all(kOut, enter_bytes, enter_len);
}

void on_wake_signal(int sig) {
    const int saved_errno = errno;
    if (sig == SIGWINCH) got_winch = 1;
    if (sig == SIGINT) got_int = 1;
    if (sig == SIGCONT) {
        got_cont = 1;
        if (!taken) take_again();
    }
    wake();
    errno = saved_errno;
}

// Ends the process as the signal would, after giving the terminal back and removing a file
// left half-written.
void on_ending_signal(int sig) {
    give_back_at_once();
    remove_unfinished_file();
    end_as_signal(sig);
}

void on_stop_signal(int) {
    const int saved_errno = errno;
    give_back();
    std::signal(SIGTSTP, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTSTP);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(SIGTSTP);  // stops here until SIGCONT
    struct sigaction sa{};
    sa.sa_handler = on_stop_signal;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGTSTP, &sa, nullptr);
    if (!taken) take_again();
    got_cont = 1;
    wake();
    errno = saved_errno;
}

constexpr int kWakeSignals[] = {SIGWINCH, SIGINT, SIGCONT};

void install_handlers() {
    catch_ending_signals(on_ending_signal);
    struct sigaction sa{};
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sa.sa_handler = on_wake_signal;
    for (int s : kWakeSignals) ::sigaction(s, &sa, nullptr);
    sa.sa_handler = on_stop_signal;
    ::sigaction(SIGTSTP, &sa, nullptr);
}

void remove_handlers() {
    release_ending_signals();
    for (int s : kWakeSignals) std::signal(s, SIG_DFL);
    std::signal(SIGTSTP, SIG_DFL);
}

constexpr unsigned kBlinkMs = 230;   // half a blink period
constexpr unsigned kEscapeMs = 25;   // how long a lone Esc waits for the rest of a sequence
constexpr unsigned kBellGapMs = 200; // the bell stands in for the speaker at most this often

// The codeset of the user's locale, read without changing the program's own locale.
std::string locale_codeset() {
    locale_t loc = ::newlocale(LC_CTYPE_MASK, "", locale_t(0));
    if (loc == locale_t(0)) return "ANSI_X3.4-1968";
    std::string cs = ::nl_langinfo_l(CODESET, loc);
    ::freelocale(loc);
    return cs;
}

class TerminalBackend : public Backend {
public:
    bool start();
    void stop();

    void read_screen(std::uint8_t *img) override { std::memcpy(img, back, kScreenBytes); }
    void write_screen(const std::uint8_t *img) override { std::memcpy(back, img, kScreenBytes); }
    void set_cursor_pos(int col, int row) override {
        cursor.col = col;
        cursor.row = row;
    }
    void set_cursor_shape(std::uint8_t first, std::uint8_t) override {
        cursor.shape = cursor_shape_of(first);
    }
    int take_key() override;
    int peek_key() override;
    void sound(unsigned hz) override;
    void nosound() override { speaker_tone(0); }
    void delay(unsigned ms) override;
    Date today() override { return local_today(); }
    std::uint64_t free_memory() override;

private:
    void flush();
    void wait_small();
    void wait_input(int timeout_ms);
    void handle_signals();
    void decode_input();
    void read_size();
    bool has_blink() const;
    int next_wake(std::uint64_t deadline) const;

    std::uint8_t back[kScreenBytes];  // what the program wrote; the terminal catches up on waits
    term::Cursor cursor;
    term::Shown shown;
    term::Layout layout;
    term::Glyphs glyphs;
    int cols = 80, rows = 25;

    std::vector<std::uint8_t> input;   // bytes read and not decoded yet
    std::uint64_t escape_deadline = 0; // when a pending incomplete sequence times out; 0 none
    std::deque<int> pending;           // decoded keys, oldest first
    bool break_pending = false;        // Ctrl-C or SIGINT, for the next key wait
    bool kitty = false;                // the kitty keyboard protocol is pushed
    std::uint64_t last_bell = 0;
    std::string out;
};

bool TerminalBackend::start() {
    for (int i = 0; i < kScreenBytes; i += 2) {
        back[i] = 0x20;
        back[i + 1] = 0x07;
    }
    const char *term_name = std::getenv("TERM");
    const bool console = term_name && std::strcmp(term_name, "linux") == 0;
    layout.colours = term::colours_for(term_name, std::getenv("COLORTERM"));
    glyphs = term::glyphs_for(locale_codeset().c_str());
    layout.glyphs = &glyphs;

    if (::tcgetattr(kIn, &saved_termios) != 0) return false;
    raw_termios = saved_termios;
    raw_termios.c_iflag &= ~tcflag_t(IXON | ICRNL | INLCR | IGNCR | BRKINT | ISTRIP | INPCK);
    raw_termios.c_lflag &= ~tcflag_t(ECHO | ICANON | ISIG | IEXTEN);
    raw_termios.c_cflag |= CS8;
    raw_termios.c_cc[VMIN] = 1;
    raw_termios.c_cc[VTIME] = 0;

    if (::pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;

    // The speaker: the console's tone generator, else the PC-speaker input device, else the bell.
    if (::ioctl(kOut, KIOCSOUND, 0) == 0) {
        speaker_kind = Speaker::Console;
    } else if ((speaker_fd = ::open("/dev/input/by-path/platform-pcspkr-event-spkr",
                                    O_WRONLY | O_CLOEXEC | O_NONBLOCK)) >= 0) {
        speaker_kind = Speaker::InputDevice;
    }

    // Entering: the alternate screen, no autowrap, no cursor, Alt as Esc + key (its old
    // setting saved), colours reset.
    // The Linux console knows neither the meta setting nor the keyboard protocol.
    std::string enter = "\x1b[?1049h\x1b[?7l\x1b[?25l";
    if (!console) enter += "\x1b[?1036s\x1b[?1036h";
    enter += "\x1b[0m\x1b[2J";
    std::memcpy(enter_bytes, enter.data(), enter.size());
    enter_len = enter.size();
    std::string restore = "\x1b[?2026l\x1b[0m";
    restore += console ? "\x1b[?0c" : "\x1b[0 q";
    if (!console) restore += "\x1b[?1036r";
    restore += "\x1b[?7h\x1b[?25h\x1b[?1049l";
    std::memcpy(restore_bytes, restore.data(), restore.size());
    restore_len = restore.size();

    install_handlers();
    take_again();

    // Ask whether the terminal offers the kitty keyboard protocol; the device attributes
    // answer comes from every terminal and ends the wait. Keys typed meanwhile are kept.
    const std::string probe = "\x1b[?u\x1b[c";
    if (!console) write_all(kOut, probe.data(), probe.size());
    bool flags = false, attributes = console;
    const std::uint64_t until = monotonic_ms() + 500;
    while (!attributes && monotonic_ms() < until) {
        pollfd pfd{kIn, POLLIN, 0};
        if (::poll(&pfd, 1, int(until - monotonic_ms())) <= 0) continue;
        std::uint8_t buf[512];
        const ssize_t n = ::read(kIn, buf, sizeof buf);
        if (n <= 0) break;
        input.insert(input.end(), buf, buf + n);
        std::size_t i = 0;
        std::vector<std::uint8_t> rest;
        while (i < input.size()) {
            const auto d = term::decode_key(std::span(input).subspan(i));
            if (d.what == term::Decode::NeedMore) break;
            const auto r = term::report_kind(std::span(input).subspan(i), d.used);
            if (r == term::Report::KeyboardFlags) flags = true;
            else if (r == term::Report::DeviceAttributes) attributes = true;
            else rest.insert(rest.end(), input.begin() + long(i), input.begin() + long(i + d.used));
            i += d.used;
        }
        rest.insert(rest.end(), input.begin() + long(i), input.end());
        input.swap(rest);
    }
    if (flags) {
        // Disambiguated keys: Esc and Alt-letters come as reports of their own. The stack of
        // keyboard modes belongs to the alternate screen, so it is popped before leaving it.
        kitty = true;
        enter += "\x1b[>1u";
        restore = "\x1b[<u" + restore;
        write_all(kOut, enter.data() + enter.size() - 5, 5);
        sigset_t all, old;
        sigfillset(&all);
        ::sigprocmask(SIG_BLOCK, &all, &old);
        std::memcpy(enter_bytes, enter.data(), enter.size());
        enter_len = enter.size();
        std::memcpy(restore_bytes, restore.data(), restore.size());
        restore_len = restore.size();
        ::sigprocmask(SIG_SETMASK, &old, nullptr);
    }
    std::atexit(give_back);
    std::set_terminate([] {
        give_back();
        std::abort();
    });
    read_size();
    return true;
}

void TerminalBackend::stop() {
    // The last picture, unless that means waiting for a bigger terminal or the terminal is gone.
    if (cols >= 80 && rows >= 25) {
        try {
            flush();
        } catch (const ExitRequest &) {
        }
    }
    // No signal that takes the terminal again comes between giving it back and removing the
    // handlers. A signal that ends the process may come: the give-back must not hold it off,
    // and its handler gives back what is not given back yet.
    sigset_t again, old;
    sigemptyset(&again);
    sigaddset(&again, SIGTSTP);
    for (int s : kWakeSignals) sigaddset(&again, s);
    ::sigprocmask(SIG_BLOCK, &again, &old);
    give_back();
    remove_handlers();
    ::sigprocmask(SIG_SETMASK, &old, nullptr);
    if (speaker_fd >= 0) ::close(speaker_fd);
    speaker_fd = -1;
    for (int &fd : wake_pipe) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
}

void TerminalBackend::read_size() {
    winsize ws{};
    if (::ioctl(kOut, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
        cols = ws.ws_col;
        rows = ws.ws_row;
    }
    layout.cols = cols;
    layout.rows = rows;
    layout.left = cols > 80 ? (cols - 80) / 2 : 0;
    layout.top = rows > 25 ? (rows - 25) / 2 : 0;
    shown.valid = false;
}

void TerminalBackend::handle_signals() {
    char buf[64];
    while (::read(wake_pipe[0], buf, sizeof buf) > 0) {
    }
    if (got_winch) {
        got_winch = 0;
        read_size();
    }
    if (got_int) {
        got_int = 0;
        break_pending = true;
    }
    if (got_cont) {
        got_cont = 0;
        shown = term::Shown{};  // the terminal was someone else's meanwhile
        read_size();
    }
}

bool TerminalBackend::has_blink() const {
    for (int i = 1; i < kScreenBytes; i += 2)
        if (back[i] & 0x80) return true;
    return false;
}

// Milliseconds until the next thing the wait must act on: the deadline, the next blink
// step, the end of an incomplete sequence; -1 for none.
int TerminalBackend::next_wake(std::uint64_t deadline) const {
    const std::uint64_t now = monotonic_ms();
    std::uint64_t at = deadline;
    if (has_blink()) {
        const std::uint64_t step = (now / kBlinkMs + 1) * kBlinkMs;
        if (at == 0 || step < at) at = step;
    }
    if (escape_deadline && (at == 0 || escape_deadline < at)) at = escape_deadline;
    if (at == 0) return -1;
    return at > now ? int(at - now) : 0;
}

// The terminal is too small: a one-line notice until it is big enough. Keys typed at the
// notice are dropped, as they answer nothing the user can see; keys queued before stay, and so
// does a break.
void TerminalBackend::wait_small() {
    const std::size_t queued = pending.size();
    bool notice_shown = false;
    while (cols < 80 || rows < 25) {
        if (!notice_shown) {
            std::string n = "vegu-colour needs a terminal of 80 x 25; this one is " +
                            std::to_string(cols) + " x " + std::to_string(rows);
            if (int(n.size()) > cols) n.resize(std::size_t(cols));
            out = "\x1b[?2026l\x1b[0m\x1b[?25l\x1b[2J\x1b[1;1H" + n;
            write_all(kOut, out.data(), out.size());
            notice_shown = true;
        }
        const int old_cols = cols, old_rows = rows;
        wait_input(-1);
        pending.resize(queued);
        if (cols != old_cols || rows != old_rows) notice_shown = false;
    }
    // The notice cleared the screen. Bytes that are not a whole key yet go with the keys.
    shown = term::Shown{};
    input.clear();
    escape_deadline = 0;
}

void TerminalBackend::flush() {
    if (!taken) return;
    if (cols < 80 || rows < 25) wait_small();
    out.clear();
    const bool blink_on = (monotonic_ms() / kBlinkMs) % 2 == 0;
    term::write_frame(out, shown, back, blink_on, cursor, layout);
    if (!out.empty()) write_all(kOut, out.data(), out.size());
}

// Waits up to timeout_ms (-1: until something comes) for input or a signal, and takes in
// what came.
void TerminalBackend::wait_input(int timeout_ms) {
    pollfd pfd[2] = {{kIn, POLLIN, 0}, {wake_pipe[0], POLLIN, 0}};
    const int n = ::poll(pfd, 2, timeout_ms);
    if (n < 0 && errno != EINTR) throw ExitRequest{1};
    handle_signals();
    if (n > 0 && (pfd[0].revents & (POLLIN | POLLHUP | POLLERR))) {
        std::uint8_t buf[4096];
        const ssize_t r = ::read(kIn, buf, sizeof buf);
        if (r == 0 || (r < 0 && errno != EINTR && errno != EAGAIN)) {
            give_back();  // the terminal is gone: nothing more will come
            throw ExitRequest{1};
        }
        if (r > 0) input.insert(input.end(), buf, buf + r);
    }
    decode_input();
}

void TerminalBackend::decode_input() {
    std::size_t i = 0;
    while (i < input.size()) {
        const bool timed_out = escape_deadline && monotonic_ms() >= escape_deadline;
        const auto d = term::decode_key(std::span(input).subspan(i), timed_out);
        if (d.what == term::Decode::NeedMore) {
            if (!escape_deadline) escape_deadline = monotonic_ms() + kEscapeMs;
            break;
        }
        escape_deadline = 0;
        i += d.used;
        if (d.what == term::Decode::Key) {
            if (d.key == kBreakKey) break_pending = true;
            else pending.push_back(d.key);
        }
    }
    input.erase(input.begin(), input.begin() + long(i));
    if (input.empty()) escape_deadline = 0;
}

int TerminalBackend::take_key() {
    for (;;) {
        flush();
        if (break_pending) {
            break_pending = false;
            return kBreakKey;
        }
        if (!pending.empty()) {
            const int k = pending.front();
            pending.pop_front();
            return k;
        }
        wait_input(next_wake(0));
    }
}

int TerminalBackend::peek_key() {
    flush();
    wait_input(0);
    return pending.empty() ? 0 : pending.front();
}

void TerminalBackend::delay(unsigned ms) {
    const std::uint64_t until = monotonic_ms() + ms;
    for (;;) {
        flush();
        if (monotonic_ms() >= until) return;
        wait_input(next_wake(until));
    }
}

void TerminalBackend::sound(unsigned hz) {
    if (hz == 0) return speaker_tone(0);
    if (speaker_kind != Speaker::Bell) return speaker_tone(hz);
    const std::uint64_t now = monotonic_ms();
    if (last_bell && now - last_bell < kBellGapMs) return;
    last_bell = now;
    write_all(kOut, "\a", 1);
}

std::uint64_t TerminalBackend::free_memory() {
    std::FILE *f = std::fopen("/proc/meminfo", "r");
    if (!f) return 0;
    char line[256];
    std::uint64_t kb = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "MemAvailable: %lu kB", &kb) == 1) break;
    std::fclose(f);
    return kb * 1024;
}

}  // namespace

int run_terminal(int argc, char **argv, int (*program)(int, char **)) {
    if (!::isatty(kIn) || !::isatty(kOut)) {
        std::fputs("vegu-colour: standard input and output must be a terminal; "
                   "vegu-colour-render runs the program without one\n",
                   stderr);
        return 1;
    }
    TerminalBackend b;
    if (!b.start()) {
        std::fprintf(stderr, "vegu-colour: cannot take the terminal: %s\n", std::strerror(errno));
        return 1;
    }
    select_backend(&b);
    int code = 0;
    std::string failure;
    try {
        code = program(argc, argv);
    } catch (const ExitRequest &e) {
        code = e.code;
    } catch (const std::bad_alloc &) {
        failure = "out of memory";
    } catch (const std::exception &e) {
        failure = e.what();
    } catch (...) {
        failure = "stopped by an unexpected error";
    }
    // Whatever is said comes after the terminal is the user's again, on the shell's screen.
    b.stop();
    if (!failure.empty()) {
        std::fprintf(stderr, "vegu-colour: %s\n", failure.c_str());
        code = 1;
    }
    const std::string said = report();
    if (!said.empty()) std::fprintf(stderr, "vegu-colour: %s\n", said.c_str());
    select_backend(nullptr);
    return code;
}

}  // namespace platform
