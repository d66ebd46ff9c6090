/*
 * Holds one list of ending signals, shared by the calls that set and reset their actions. A
 * handler set by catch_ending_signals does its tidying and then hands its signal to end_as_signal,
 * which restores the default action and raises the signal again.
 */
#include "platform/signals.h"

#include <csignal>
#include <iterator>
#include <unistd.h>

namespace platform {

namespace {

// The list, made once: the real-time range is known only at run time.
struct EndingSignals {
    int sig[64];
    int n = 0;

    EndingSignals() {
        for (const int s : {SIGHUP,    SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT, SIGBUS,  SIGFPE,
                            SIGUSR1,   SIGSEGV,   SIGUSR2, SIGPIPE, SIGALRM, SIGTERM,
#ifdef SIGSTKFLT
                            SIGSTKFLT,
#endif
                            SIGXCPU,   SIGVTALRM, SIGPROF, SIGIO,
#ifdef SIGPWR
                            SIGPWR,
#endif
                            SIGSYS})
            sig[n++] = s;
        // The fixed names number at most 20, so only this loop needs the bound on the array.
        for (int s = SIGRTMIN; s <= SIGRTMAX && n < int(std::size(sig)); ++s) sig[n++] = s;
    }
};

const EndingSignals &list() {
    // Built on the first call, which catch_ending_signals makes before any handler is in place.
    static const EndingSignals l;
    return l;
}

}  // namespace

std::span<const int> ending_signals() { return {list().sig, std::size_t(list().n)}; }

void catch_ending_signals(void (*handler)(int)) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigfillset(&sa.sa_mask);
    sa.sa_flags = int(SA_RESETHAND);
    for (const int s : ending_signals()) ::sigaction(s, &sa, nullptr);
    std::signal(SIGXFSZ, SIG_IGN);
}

void release_ending_signals() {
    for (const int s : ending_signals()) std::signal(s, SIG_DFL);
    std::signal(SIGXFSZ, SIG_DFL);
}

void end_as_signal(int sig) {
    struct sigaction sa {};
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    ::sigaction(sig, &sa, nullptr);
    // Inside the handler every signal is blocked, so the raise would stay pending without this.
    // The default action is set first, because unblocking may deliver one already waiting.
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(sig);
    ::_exit(128 + sig);  // a signal whose default action is not to end the process
}

}  // namespace platform
