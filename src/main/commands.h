// The words that vegu-colour answers on standard output before anything else runs, with no
// terminal needed: --help, -h and --version, exactly so, anywhere; and --check, --list, --diff,
// --palettes and --palette, exactly so, as the first word, followed by their files or name. Every other word keeps the
// meaning the command line gives it.
#pragma once

#include <cstdio>
#include <span>
#include <vector>

#include "platform/colour_vision.h"

// When one of the words is such a command: writes its answer to out (and what goes wrong to
// err), sets code and returns true. Otherwise returns false and writes nothing. visions: what
// --vision named, for --check.
bool AnswerCommand(int argc, char **argv, std::FILE *out, std::FILE *err, int &code,
                   std::span<const vision::Kind> visions = {});

// Takes "--vision KIND" out of the words wherever it stands, the other words keeping their
// order, and gives the vision it names in visions (all four for "all"). A KIND that names none,
// or none after the word, is a usage error: false, with the usage on err and code 64.
bool TakeVision(int &argc, char **argv, std::vector<vision::Kind> &visions, std::FILE *err, int &code);

// The version of both programs.
extern const char *const Version;
