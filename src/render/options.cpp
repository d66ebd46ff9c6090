/*
 * Turns the argument vector into an Options. One pass from the second argument on answers a
 * request for help or version, hands an option's value to its handler in the table, or keeps the
 * argument as a word for the program. The handlers write into the same Options and return nothing
 * when the value is taken; a status from one ends the pass at once, with o left partly filled.
 * File names are made absolute after the pass, so parsing has to be over before the caller enters
 * the --dir directory.
 */
#include "render/options.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <unistd.h>

#include "main/main.h"
#include "platform/shown_name.h"
#include "render/key_list.h"
#include "render/picture.h"
#include "render/wav.h"

namespace render {

namespace {

// The figures are spliced in from the constants the code itself uses, so they follow a change
// there. A new row in the table of options needs its lines here by hand.
const std::string usage =
    "usage: vegu-colour-render [OPTION]... [--] [WORD]...\n"
    "  WORD...            the program's own command-line words, as vegu-colour\n"
    "                     takes them\n"
    "  --type KEYS        keys typed, separated by blanks: Up Down Left Right Home\n"
    "                     End PgUp PgDn Ins Del Enter Esc Backspace Tab F1 Alt-X\n"
    "                     Alt-C Space Break, a single character, or a key code\n"
    "                     0xNNNN; mouse events at a place on the screen (column\n"
    "                     1-80, row 1-25): Click@COL,ROW RightClick@COL,ROW\n"
    "                     WheelUp@COL,ROW WheelDown@COL,ROW and\n"
    "                     Drag@COL,ROW:COL,ROW (pressed at the first place, moved\n"
    "                     and let go at the second). A leading + types a key or\n"
    "                     mouse event ahead. May be repeated.\n"
    "  --keys FILE        more keys, from a file of control-file lines\n"
    "  --dir DIR          the working directory of the run\n"
    "  --free-memory N    the figure of free memory the program is shown\n"
    "                     (default " +
    std::to_string(kDefaultFreeMemory) +
    ")\n"
    "  --date YYYY-MM-DD  the date the program is given (default: today)\n"
    "  --raw FILE         write the final screen image, " +
    std::to_string(platform::kScreenBytes) +
    " bytes\n"
    "  --text FILE        write the final screen as 25 lines of UTF-8 text\n"
    "  --png FILE         write the final screen as a " +
    std::to_string(kPictureWidth) + " x " + std::to_string(kPictureHeight) +
    " PNG picture\n"
    "  --font FILE        the " +
    std::to_string(kCellWidth) + " x " + std::to_string(kCellHeight) +
    " PSF font of the picture (default: the VGA font\n"
    "                     of console-setup-linux,\n"
    "                     " +
    std::string(kConsoleFont) +
    ")\n"
    "  --html FILE        write the final screen as a self-contained HTML page\n"
    "  --cast FILE        write every composition of the run as an asciicast v2\n"
    "                     recording\n"
    "  --wav FILE         write what the run's speaker played as a 16-bit mono\n"
    "                     WAV file at " +
    std::to_string(kWavRate) +
    " Hz: each tone a square wave, and silence\n"
    "                     between the tones as long as the run's clock says\n"
    "  --vision KIND      draw the --png, --html and --cast pictures as a person\n"
    "                     with this colour vision sees them: protan, deutan,\n"
    "                     tritan or achromat (--raw, --text and files unchanged)\n"
    "  --help, -h         this text; --version: the version\n"
    "\n"
    "Runs vegu-colour on a virtual screen and keyboard. Prints 'stopped: waiting\n"
    "for a key' when the program waits after the keys have run out (status 0), or\n"
    "'exit N' when it ended with code N (status N). Usage errors give status " +
    std::to_string(kUsageError) +
    ", a\n"
    "--png without a usable font " +
    std::to_string(kNoFont) + ", an internal failure " + std::to_string(kInternalError) +
    ", an output file it\n"
    "cannot write " +
    std::to_string(kOutputError) + ". See vegu-colour-render(1).\n";

// Takes exactly ten characters with hyphens at positions 4 and 7, then checks the calendar; d is
// written only when the date holds.
bool parse_date(std::string_view s, platform::Date &d) {
    int y, m, day;
    char tail;
    // sscanf needs a terminating NUL, which a string_view does not promise.
    const std::string str(s);
    // The length is tested first, so that s[4] and s[7] exist. The final %c catches leftovers:
    // "2024-01-5x" has the right length and hyphens, but converts four items, not three.
    if (s.size() != 10 || s[4] != '-' || s[7] != '-' || std::sscanf(str.c_str(), "%4d-%2d-%2d%c", &y, &m, &day, &tail) != 3)
        return false;
    // February has 29 here; the next test but one refuses that day outside leap years.
    static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1 || m < 1 || m > 12 || day < 1 || day > days[m - 1]) return false;
    // Leap years by the Gregorian rule: 29 February is taken in 2000 and 2024, refused in 1900 and
    // 2023.
    if (m == 2 && day == 29 && !(y % 4 == 0 && (y % 100 != 0 || y % 400 == 0))) return false;
    // The initialiser goes year, day, month, not in the order of the text.
    d = platform::Date{y, day, m};
    return true;
}

// The options that take a value: the name, and what the value does (a usage error's status,
// or nothing when it is taken).
using Take = std::optional<int> (*)(const std::string &value, Options &o);
struct Valued {
    const char *name;
    Take take;
};

// The member pointer is a template argument, so each plain string option gets a function of its
// own that fits Take without a capture. The value is stored unchecked, and a repeated option
// overwrites the earlier value.
template <std::string Options::*name>
std::optional<int> set(const std::string &value, Options &o) {
    o.*name = value;
    return std::nullopt;
}

std::optional<int> take_type(const std::string &value, Options &o) {
    std::string error;
    if (!parse_key_list(value, o.keys, error)) return usage_error("--type: " + error);
    return std::nullopt;
}

// The file is read here, during parsing, so its name counts from the starting directory without
// help from name_from_start.
std::optional<int> take_keys(const std::string &value, Options &o) {
    std::string error;
    if (!read_key_file(value.c_str(), o.keys, error))
        return usage_error("--keys " + platform::shown_name(value) + ": " + error);
    return std::nullopt;
}

std::optional<int> take_free_memory(const std::string &value, Options &o) {
    char *end = nullptr;
    // strtoull sets errno on overflow but does not clear it on success, so an older ERANGE would
    // refuse a good number.
    errno = 0;
    const unsigned long long n = std::strtoull(value.c_str(), &end, 10);
    // strtoull itself would turn "-1" into 18446744073709551615, hence the look at the first
    // character. Base 10 stops at the x of "0x10", and whatever is left at end refuses the value.
    if (value.empty() || value[0] == '-' || *end != '\0' || errno == ERANGE)
        return usage_error("--free-memory takes a number of bytes, not '" + value + "'");
    o.free = n;
    return std::nullopt;
}

std::optional<int> take_date(const std::string &value, Options &o) {
    if (!parse_date(value, o.date)) return usage_error("--date takes YYYY-MM-DD, not '" + value + "'");
    return std::nullopt;
}

std::optional<int> take_vision(const std::string &value, Options &o) {
    const auto k = vision::kind_named(value);
    if (!k) return usage_error("--vision takes protan, deutan, tritan or achromat, not '" + value + "'");
    o.vision = *k;
    return std::nullopt;
}

// parse_options compares these names whole, so abbreviations do not match. --help, -h and
// --version take no value and are answered before the table is searched.
const Valued valued[] = {
    {"--type", take_type},           {"--keys", take_keys},
    {"--dir", set<&Options::dir>},   {"--free-memory", take_free_memory},
    {"--date", take_date},           {"--raw", set<&Options::raw>},
    {"--text", set<&Options::text>}, {"--png", set<&Options::png>},
    {"--font", set<&Options::font>}, {"--html", set<&Options::html>},
    {"--cast", set<&Options::cast>}, {"--vision", take_vision},
    {"--wav", set<&Options::wav>},
};

// Writes text on standard output, for --help and --version: the status to end with.
int answer(const std::string &text) {
    std::fputs(text.c_str(), stdout);
    // The text may still sit in stdio's buffer after fputs, so a full disk can show only at the
    // flush.
    return std::fflush(stdout) == 0 ? 0 : kOutputError;
}

// The files named from the directory the runner was started in, before --dir changes it.
void name_from_start(Options &o) {
    char here[4096];
    const std::string start_dir = getcwd(here, sizeof here) ? here : ".";
    // Started in /work, "a.png" becomes "/work/a.png". An empty name stays empty, since that means
    // the output is not wanted, and the default font is absolute already. o.dir is not in the
    // list: it is entered from the starting directory itself.
    for (std::string *name : {&o.raw, &o.text, &o.png, &o.font, &o.html, &o.cast, &o.wav})
        if (!name->empty() && (*name)[0] != '/') *name = start_dir + "/" + *name;
}

}  // namespace

std::optional<int> parse_options(int argc, char **argv, Options &o) {
    bool words_only = false;  // after "--", every argument is a word, also one that begins with "-"
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--" && !words_only) {
            words_only = true;
            continue;
        }
        // Answered at once, before any option is acted on; after "--" they are the program's.
        if (!words_only && (arg == "--help" || arg == "-h")) return answer(usage);
        if (!words_only && arg == "--version") return answer(std::string("vegu-colour-render ") + Version + "\n");
        // An option's value follows its name after '=', or is the next word.
        std::string name = arg, value;
        // Kept apart from value, so that "--text=" counts as an empty value given and does not
        // swallow the next argument.
        bool has_value = false;
        // The cut is at the first '=', so "--text=a=b" gives the value "a=b". A word without the
        // leading "--" keeps its '=' whole.
        if (arg.rfind("--", 0) == 0 && arg.find('=') != std::string::npos) {
            name = arg.substr(0, arg.find('='));
            value = arg.substr(arg.find('=') + 1);
            has_value = true;
        }
        const Valued *option = nullptr;
        for (const Valued &v : valued)
            if (name == v.name) option = &v;
        // Any other word is the program's, but an unknown option before "--": a word that
        // begins with "-" (a file of that name goes after "--", or as ./NAME).
        if (!option) {
            // The message and the word list both use arg, not name, so nothing after an '=' is
            // lost. An empty argument has '\0' at arg[0] and passes as a word.
            if (arg[0] == '-' && !words_only) return usage_error("unknown option " + platform::shown_name(arg));
            o.words.push_back(arg);
            continue;
        }
        if (!has_value) {
            if (i + 1 >= argc) return usage_error(name + " needs a value");
            // The next argument is taken whatever it looks like: "--raw --text" names a file
            // "--text". Advancing i keeps it from being read again as an option.
            value = argv[++i];
        }
        if (const std::optional<int> status = option->take(value, o)) return status;
    }
    name_from_start(o);
    return std::nullopt;
}

// Returns the status so that a caller can report and leave in one statement; run code outside the
// parser uses it the same way for a --dir it cannot enter.
int usage_error(const std::string &what) {
    std::fprintf(stderr, "vegu-colour-render: %s\nvegu-colour-render: see vegu-colour-render --help\n", what.c_str());
    return kUsageError;
}

}  // namespace render
