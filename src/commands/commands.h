// The words that vegu-colour answers on standard output before anything else runs, with no
// terminal needed: --help, -h and --version, anywhere; and --check, --list, --diff, --palettes
// and --palette, as the first word, followed by their files or name. --vision KIND,
// --sound=HOW and --mouse may stand anywhere before a "--". Before a "--", any other word that begins with "-" is a usage
// error; after it, every word is the program's. Words without "--" keep the meaning the
// command line gives them.
#pragma once

#include <cstdio>
#include <string>
#include <sysexits.h>
#include <vector>

#include "platform/colour_vision.h"
#include "platform/terminal/speaker.h"

// The exit code of a usage error, the standard one of <sysexits.h>.
inline constexpr int UsageError = EX_USAGE;

// When one of the words is such a command, or a usage error: writes its answer to out (and
// what goes wrong to err), sets code and returns true. Otherwise returns false and writes
// nothing, argc and argv then holding the program's words, the "--" that ends the options and
// --vision KIND taken out, and visions the one vision the editor is to show the colours as
// (none for normal vision); --sound=HOW taken out too, into sound (left as it was without one);
// and --mouse, mouse saying whether it was given.
bool AnswerCommand(int &argc, char **argv, std::FILE *out, std::FILE *err, int &code, std::vector<vision::Kind> &visions,
                   term::SoundChoice &sound, bool &mouse);

// The line that says the colour file the program's words name is not there, to be said before
// the screen starts, so that a misspelt name is seen at once, not only at the end; empty where
// the words name none or it is there.
std::string MissingColourFileLine(int argc, char **argv);
