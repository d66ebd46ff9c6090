// vegu-colour-render: runs the program on the virtual platform from a command line of its own
// and writes out what the screen shows.
#pragma once

#include <string>
#include <vector>

#include "platform/virtual/virtual_backend.h"

namespace render {

using Program = int (*)(int, char **);

// How one run ended.
struct RunResult {
    bool stopped;        // the program waited for a key after the script ran out
    int code;            // the exit code, when it ended
    std::string report;  // the program's word on its files, when it ended or stopped; may be empty
};

// Runs program with the words on backend b (selected for the run), until it ends or the
// script runs out.
RunResult run_virtual(platform::VirtualBackend &b, Program program, const std::vector<std::string> &words);

// The whole runner: options, the run, the outputs; returns the process's exit status.
int run_render(int argc, char **argv, Program program);

}  // namespace render
