// vegu-colour-render: runs the program on the virtual platform from a command line of its own
// and writes out what the screen shows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/virtual/virtual_backend.h"

namespace render {

using Program = int (*)(int, char **);

// Parses a --type list: key names, single characters, 0xNNNN codes, mouse events (each the
// codes of the events it stands for), '+' for typed ahead. Returns false and an error message
// on a key it does not know or a mouse event off the screen.
bool parse_key_list(std::string_view list, std::vector<platform::ScriptKey> &out, std::string &error);

// Parses a file's worth of control-file lines into keys; blank lines are passed over. A line
// is read as playback reads it: cut at platform::kLongestLine.
bool parse_key_file(std::string_view text, std::vector<platform::ScriptKey> &out, std::string &error);
// The same, read from the named file a line at a time, so that memory stays bounded whatever
// the file holds (at most a million keys).
bool read_key_file(const char *name, std::vector<platform::ScriptKey> &out, std::string &error);

// How one run ended.
struct RunResult {
    bool stopped;        // the program waited for a key after the script ran out
    int code;            // the exit code, when it ended
    std::string report;  // the program's word on its files, when it ended or stopped; may be empty
};

// Runs program with the words on backend b (selected for the run), until it ends or the
// script runs out.
RunResult run_virtual(platform::VirtualBackend &b, Program program, const std::vector<std::string> &words);

// The screen as 25 lines of UTF-8 text, each ended by a newline.
std::string screen_text(const std::uint8_t *img);

// The whole runner: options, the run, the outputs; returns the process's exit status.
int run_render(int argc, char **argv, Program program);

}  // namespace render
