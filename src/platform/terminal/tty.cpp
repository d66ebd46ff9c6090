#include "platform/terminal/tty.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <termios.h>

#include "platform/files/files.h"
#include "platform/files/write.h"
#include "platform/signals.h"
#include "platform/terminal/speaker.h"

namespace term {

namespace {

// ---- What the signal handlers may touch: fixed storage, written before the handlers go in
// or with every signal blocked.

char restore_bytes[256];  // gives the terminal back: written on every way out
std::size_t restore_len = 0;
char enter_bytes[256];  // takes it again after a stop
std::size_t enter_len = 0;
termios saved_termios{}, raw_termios{};
volatile std::sig_atomic_t taken = 0;  // the terminal is in our modes, or not all given back yet
int wake_pipe[2] = {-1, -1};           // the handlers' wake-up for the key wait

volatile std::sig_atomic_t got_winch = 0, got_int = 0, got_cont = 0;
bool on_console = false;      // the Linux console, which shapes its cursor its own way
bool shape_restored = false;  // the restore string puts the cursor's shape back

// Mouse reporting: presses and releases (1000), motion while a button is held (1002), in the
// SGR form (1006), which has no limit on the place and says which button was let go. A
// terminal without them ignores the modes. The Linux console is left out: it has neither the
// motion reports nor the SGR form.
constexpr std::string_view kMouseOn = "\x1b[?1000h\x1b[?1002h\x1b[?1006h";
constexpr std::string_view kMouseOff = "\x1b[?1006l\x1b[?1002l\x1b[?1000l";

// The kitty keyboard protocol's stack of keyboard modes: disambiguated keys pushed, and popped.
constexpr std::string_view kPushKeyboardMode = "\x1b[>1u", kPopKeyboardMode = "\x1b[<u";

// Puts s into the buffer `to` and its length into len; false, and nothing changed, where it
// would not fit.
template <std::size_t N>
bool set_bytes(char (&to)[N], std::size_t &len, const std::string &s) {
    if (s.size() > N) return false;
    std::memcpy(to, s.data(), s.size());
    len = s.size();
    return true;
}

void wake() {
    const char b = 0;
    if (wake_pipe[1] >= 0) [[maybe_unused]]
        const ssize_t w = ::write(wake_pipe[1], &b, 1);
}

// The speaker off, the restore string, the saved modes. The terminal counts as taken until
// all three are done, so that a signal ending the process midway gives it back once more (the
// restore string twice does no harm).
void give_back() {
    if (!taken) return;
    speaker_off();
    platform::write_all(kOut, restore_bytes, restore_len);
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
    speaker_off();
    const int flags = ::fcntl(kOut, F_GETFL);
    if (flags >= 0) ::fcntl(kOut, F_SETFL, flags | O_NONBLOCK);
    platform::write_all(kOut, restore_bytes, restore_len, kLastWriteMs);
    if (flags >= 0) ::fcntl(kOut, F_SETFL, flags);
    ::tcsetattr(kIn, TCSANOW, &saved_termios);
    taken = 0;
}

// Taken before the modes change, so that a signal ending the process meanwhile gives it back.
void take_again() {
    taken = 1;
    ::tcsetattr(kIn, TCSAFLUSH, &raw_termios);
    platform::write_all(kOut, enter_bytes, enter_len);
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
    platform::remove_unfinished_file();
    platform::end_as_signal(sig);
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
    struct sigaction sa {};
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
    platform::catch_ending_signals(on_ending_signal);
    struct sigaction sa {};
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sa.sa_handler = on_wake_signal;
    for (int s : kWakeSignals) ::sigaction(s, &sa, nullptr);
    sa.sa_handler = on_stop_signal;
    ::sigaction(SIGTSTP, &sa, nullptr);
}

void remove_handlers() {
    platform::release_ending_signals();
    for (int s : kWakeSignals) std::signal(s, SIG_DFL);
    std::signal(SIGTSTP, SIG_DFL);
}

}  // namespace

bool take_terminal(bool console, bool mouse) {
    if (::tcgetattr(kIn, &saved_termios) != 0) return false;
    on_console = console;
    raw_termios = saved_termios;
    raw_termios.c_iflag &= ~tcflag_t(IXON | ICRNL | INLCR | IGNCR | BRKINT | ISTRIP | INPCK);
    raw_termios.c_lflag &= ~tcflag_t(ECHO | ICANON | ISIG | IEXTEN);
    raw_termios.c_cflag |= CS8;
    raw_termios.c_cc[VMIN] = 1;
    raw_termios.c_cc[VTIME] = 0;

    if (::pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    open_speaker(kOut);

    // Entering: the alternate screen, no autowrap, no cursor, Alt as Esc + key (its old
    // setting saved), mouse reporting where wanted, colours reset. Leaving puts back what entering changed,
    // the cursor's visibility too (its shape once the program sets it: cursor_shape_set), and
    // ends any synchronized update left open. It
    // clears the screen and homes the cursor first: where the alternate screen is not kept
    // apart (GNU screen without altscreen, the Linux console), the program's last picture would
    // otherwise stay under the shell's prompt.
    std::string enter = "\x1b[?1049h\x1b[?7l\x1b[?25l";
    if (!console) enter += "\x1b[?1036s\x1b[?1036h";
    if (!console && mouse) enter += kMouseOn;
    enter += "\x1b[0m\x1b[2J";
    std::string restore = "\x1b[?2026l\x1b[0m\x1b[2J\x1b[H";
    if (!console) restore += std::string(kMouseOff) + "\x1b[?1036r";
    restore += "\x1b[?7h\x1b[?25h\x1b[?1049l";
    if (!set_bytes(enter_bytes, enter_len, enter) || !set_bytes(restore_bytes, restore_len, restore)) return false;

    install_handlers();
    take_again();
    std::atexit(give_back);
    std::set_terminate([] {
        give_back();
        std::abort();
    });
    return true;
}

namespace {
// Adds more to what taking the terminal writes, and puts first in front of what giving it back
// writes, with every signal held off so that a handler never gives back half of either. False,
// and nothing changed, where they would not fit.
bool add_taken_bytes(const std::string &more, const std::string &first) {
    const std::string enter = std::string(enter_bytes, enter_len) + more;
    const std::string restore = first + std::string(restore_bytes, restore_len);
    // Both are checked before either changes: set_bytes refuses alone what does not fit.
    if (enter.size() > sizeof enter_bytes || restore.size() > sizeof restore_bytes) return false;
    sigset_t all, old;
    sigfillset(&all);
    ::sigprocmask(SIG_BLOCK, &all, &old);
    const bool set = set_bytes(enter_bytes, enter_len, enter) && set_bytes(restore_bytes, restore_len, restore);
    ::sigprocmask(SIG_SETMASK, &old, nullptr);
    return set;
}
}  // namespace

void stop_mouse_reporting() {
    std::string enter(enter_bytes, enter_len);
    const std::size_t at = enter.find(kMouseOn);
    if (at == std::string::npos) return;
    enter.erase(at, kMouseOn.size());
    sigset_t all, old;
    sigfillset(&all);
    ::sigprocmask(SIG_BLOCK, &all, &old);
    set_bytes(enter_bytes, enter_len, enter);
    ::sigprocmask(SIG_SETMASK, &old, nullptr);
    platform::write_all(kOut, kMouseOff.data(), kMouseOff.size());
}

void push_keyboard_protocol() {
    // The stack of keyboard modes belongs to the alternate screen, so it is popped before
    // leaving it.
    if (add_taken_bytes(std::string(kPushKeyboardMode), std::string(kPopKeyboardMode)))
        platform::write_all(kOut, kPushKeyboardMode.data(), kPushKeyboardMode.size());
}

void show_title(const std::string &title) {
    const std::string push = "\x1b[22;2t\x1b]2;" + title + "\x1b\\", pop = "\x1b[23;2t";
    if (add_taken_bytes(push, pop)) platform::write_all(kOut, push.data(), push.size());
}

void cursor_shape_set() {
    if (shape_restored) return;
    shape_restored = add_taken_bytes("", on_console ? "\x1b[?0c" : "\x1b[0 q");
}

bool terminal_taken() { return taken; }

void give_back_terminal() { give_back(); }

void suspend() { ::raise(SIGTSTP); }

void release_terminal() {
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
    for (int &fd : wake_pipe) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
}

int wake_fd() { return wake_pipe[0]; }

Signals take_signals() {
    char buf[64];
    while (::read(wake_pipe[0], buf, sizeof buf) > 0) {}
    Signals s;
    if (got_winch) {
        got_winch = 0;
        s.resized = true;
    }
    if (got_int) {
        got_int = 0;
        s.interrupted = true;
    }
    if (got_cont) {
        got_cont = 0;
        s.resumed = true;
    }
    return s;
}

}  // namespace term
