// The terminal's modes and the signals that come with them. Taking the terminal puts it in the
// program's modes: raw keys, the alternate screen, no autowrap, no cursor, Alt as Esc + key,
// mouse reporting where it is wanted.
// It is given back on every way out: the end of the run, an exception that ends it, a signal
// that ends the process; and on a stop, to be taken again on the continue. The handlers of the
// signals the key wait must hear of only set a flag and wake the wait through a pipe.
#pragma once

#include <string>
#include <unistd.h>

namespace term {

inline constexpr int kIn = STDIN_FILENO, kOut = STDOUT_FILENO;

// Takes the terminal and puts the handlers in; false, with errno set, when it cannot be taken.
// The Linux console (`console`) knows neither the meta setting nor the keyboard protocol.
// Mouse reporting is asked for with `mouse` alone.
bool take_terminal(bool console, bool mouse);

// Mouse reporting off, at once and on every taking from now on.
void stop_mouse_reporting();

// Pushes the kitty keyboard protocol's disambiguated keys (Esc and Alt-letters come as reports
// of their own): at once, again on every taking, and popped on every giving back.
void push_keyboard_protocol();

// Shows title as the terminal's window title, the title it had pushed first (XTWINOPS 22 and
// 23): at once, again on every taking, and the old one popped on every giving back.
void show_title(const std::string &title);

// The program has set the cursor's shape: from now on, giving the terminal back puts the
// terminal's own shape back. A run that never sets it leaves the shape the user chose.
void cursor_shape_set();

// The terminal is in the program's modes, or not all given back yet.
bool terminal_taken();

// Gives the terminal back; nothing when it is given back already.
void give_back_terminal();

// Suspends the program as a stop signal does: the terminal is given back, and taken again
// when the shell continues the program.
void suspend();

// Gives the terminal back and takes the handlers out, at the end of the run.
void release_terminal();

// The read end of the handlers' wake-up pipe, for the key wait to poll.
int wake_fd();

// What the signals said since the last call; the pipe is emptied.
struct Signals {
    bool resized = false;      // SIGWINCH
    bool interrupted = false;  // SIGINT
    bool resumed = false;      // SIGCONT, or the continue after a stop: the terminal was someone else's
};
Signals take_signals();

}  // namespace term
