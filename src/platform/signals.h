// The signals whose default action ends the process, for every part that must tidy up before
// such an end (the terminal given back, an unfinished file removed). The break key (SIGINT)
// and job control (SIGTSTP, SIGCONT, SIGWINCH) keep meanings of their own and are not among
// them. A file grown past the size limit (SIGXFSZ) does not end the process: the write fails
// with EFBIG and the program says so as of any failed write.
#pragma once

#include <span>

namespace platform {

// HUP, QUIT, ILL, TRAP, ABRT, BUS, FPE, USR1, SEGV, USR2, PIPE, ALRM, TERM, STKFLT, XCPU,
// VTALRM, PROF, IO, PWR, SYS and every real-time signal the C library leaves to programs.
std::span<const int> ending_signals();

// Puts handler on every ending signal, each running with all signals blocked, and ignores
// SIGXFSZ. The handler must not return: it tidies up and calls end_as_signal.
void catch_ending_signals(void (*handler)(int));

// The default actions again, SIGXFSZ's too.
void release_ending_signals();

// Ends the process as sig does by default, so that the shell sees 128 + sig. Async-signal-safe.
[[noreturn]] void end_as_signal(int sig);

}  // namespace platform
