// The words that vegu-colour answers on standard output before anything else runs, with no
// terminal needed: --help, -h and --version, exactly so, anywhere; and --check, --list, --diff,
// --palettes and --palette, exactly so, as the first word, followed by their files or name. Every other word keeps the
// meaning the command line gives it.
#pragma once

#include <cstdio>

// When one of the words is such a command: writes its answer to out (and what goes wrong to
// err), sets code and returns true. Otherwise returns false and writes nothing.
bool AnswerCommand(int argc, char **argv, std::FILE *out, std::FILE *err, int &code);

// The version of both programs.
extern const char *const Version;
