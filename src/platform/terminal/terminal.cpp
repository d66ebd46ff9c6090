/*
 * Runs the program on a terminal backend and turns each way it can end into an exit code and a
 * message. Unsuitable terminals are turned away first, then the backend is started, selected for
 * the program's calls, and stopped before anything more is printed. Exceptions from the program
 * stop here, so the terminal is given back after them too.
 */
#include "platform/terminal/terminal.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <unistd.h>

#include "platform/backend.h"
#include "platform/terminal/terminal_backend.h"
#include "platform/terminal/terminfo.h"
#include "platform/terminal/tty.h"

namespace platform {

int run_terminal(int argc, char **argv, int (*program)(int, char **), vision::Kind seen, term::SoundChoice sound,
                 bool mouse_in_screen, const std::string &first) {
    if (!::isatty(term::kIn) || !::isatty(term::kOut)) {
        std::fputs(
            "vegu-colour: standard input and output must be a terminal; "
            "vegu-colour-render runs the program without one\n",
            stderr);
        return 1;
    }
    // A terminal that cannot show the screen is refused before anything is written to it.
    const char *term_name = std::getenv("TERM");
    if (const std::string why = term::refusal(term_name, terminfo::lookup(term_name)); !why.empty()) {
        std::fprintf(stderr, "vegu-colour: %s\n", why.c_str());
        return 1;
    }
    if (!first.empty()) std::fprintf(stderr, "vegu-colour: %s\n", first.c_str());
    // The choice takes effect at the next open_speaker, so it is set before the terminal is taken.
    term::choose_sound(sound);
    TerminalBackend b;
    if (!b.start(seen, mouse_in_screen)) {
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
    // An exception's own text comes first. ended_why covers a run the backend ended through
    // ExitRequest, such as on too small a terminal. Either one makes the exit code 1.
    if (failure.empty()) failure = b.ended_why;
    if (!failure.empty()) {
        std::fprintf(stderr, "vegu-colour: %s\n", failure.c_str());
        code = 1;
    }
    const std::string said = report();
    if (!said.empty()) std::fprintf(stderr, "vegu-colour: %s\n", said.c_str());
    // The backend is a local object, so it is deselected before it goes out of scope.
    select_backend(nullptr);
    return code;
}

}  // namespace platform
