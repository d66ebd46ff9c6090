// The runner's command line: its options, the program's own words, and the statuses the
// runner ends with.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <sysexits.h>
#include <vector>

#include "platform/clock.h"
#include "platform/colour_vision.h"
#include "platform/virtual/virtual_backend.h"
#include "render/psf_font.h"

namespace render {

// The runner's own exit statuses, beside the program's exit codes, which it passes on:
// the standard codes of <sysexits.h>.
inline constexpr int kUsageError = EX_USAGE;        // a command line it cannot follow
inline constexpr int kNoFont = EX_UNAVAILABLE;      // --png without a usable font
inline constexpr int kInternalError = EX_SOFTWARE;  // a failure inside that nothing foresaw
inline constexpr int kOutputError = EX_CANTCREAT;   // an output file it cannot write

// The figure of free memory the program is shown unless --free-memory says otherwise.
inline constexpr std::uint64_t kDefaultFreeMemory = 524288;

// What the command line asks for. The output files and the font are named from the directory
// the runner was started in, whatever --dir says: their names are absolute, or empty.
struct Options {
    std::vector<platform::ScriptKey> keys;
    std::string dir;
    std::uint64_t free = kDefaultFreeMemory;
    platform::Date date = platform::local_today();
    std::string raw, text, png, html, cast;
    std::string wav;  // the sound the run played
    std::string font = kConsoleFont;
    vision::Kind vision = vision::Kind::Normal;
    std::vector<std::string> words;  // the program's own
};

// Reads the command line into o. Returns the status to end with at once: after --help or
// --version, answered on standard output, or after a usage error, said on standard error;
// nothing when the run is to go on.
std::optional<int> parse_options(int argc, char **argv, Options &o);

// Says on standard error what is wrong with the command line, and where to look; returns
// kUsageError.
int usage_error(const std::string &what);

}  // namespace render
