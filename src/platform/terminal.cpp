/*
 * Prints one line to stderr and returns 1, ignoring its arguments and never calling the function
 * passed in.
 */
#include "platform/terminal.h"

#include <cstdio>

namespace platform {

int run_terminal(int, char **, int (*)(int, char **)) {
    std::fputs("vegu-colour: this build cannot drive a terminal yet; "
               "vegu-colour-render runs the program on a virtual screen\n",
               stderr);
    return 1;
}

}  // namespace platform
