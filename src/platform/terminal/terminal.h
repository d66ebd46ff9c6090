// The terminal backend: the program on the terminal it was started in.
#pragma once

namespace platform {

// Runs program(argc, argv) on the terminal and gives the terminal back however it ends;
// returns the program's exit code.
int run_terminal(int argc, char **argv, int (*program)(int, char **));

}  // namespace platform
