#include "commands/commands.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>

#include "commands/colour_commands.h"
#include "common/palettes.h"
#include "exch/exch.h"
#include "main/main.h"
#include "platform/files/file_errors.h"
#include "platform/joined.h"
#include "platform/shown_name.h"

namespace {

// Every option vegu-colour knows, in one list: before a "--", a word that begins with "-"
// and is none of these, or one out of its place, is a usage error.
struct Option {
    const char *name;
    bool first;   // only as the first word, followed by its files
    bool vision;  // goes with --vision KIND
};
// clang-format off
const Option Options[] = {
    {"--help",     false, false},
    {"-h",         false, false},  // --help
    {"--version",  false, false},
    {"--check",    true,  true},
    {"--list",     true,  false},
    {"--diff",     true,  false},
    {"--palettes", true,  false},
    {"--palette",  true,  false},
    {"--vision",   false, false},  // with its KIND, taken out of the words before the others are looked at
    {"--mouse",    false, false},  // taken out of the words as --vision is
    {"--sound=",   false, false},  // with its choice in the same word, taken out as --vision is
};
// clang-format on

const Option *option_named(const char *word) {
    for (const Option &o : Options)
        if (std::strcmp(o.name, word) == 0) return &o;
    return nullptr;
}

const char *const Usage =
    "usage: vegu-colour [FILE] [mode=make | mode=demo]\n"
    "       vegu-colour --vision KIND [FILE] [mode=make | mode=demo]\n"
    "       vegu-colour --sound=auto|card|speaker|bell|off [FILE] [mode=...]\n"
    "       vegu-colour --check [FILE] | --list [FILE] | --diff OLD NEW\n"
    "       vegu-colour --check --vision KIND|all [FILE]\n"
    "       vegu-colour --palettes | --palette NAME\n"
    "       vegu-colour --help | -h | --version\n";

const char *const Help =
    "\n"
    "Chooses the 40 screen colours of VEGU by eye: seventeen imitations of VEGU's\n"
    "windows are painted in the current palette on an 80 x 25 colour text screen;\n"
    "step through the entries, pick a foreground/background pair in the 16 x 8\n"
    "grid, see every window that uses it repainted, and save.\n"
    "\n"
    "Words:\n"
    "  FILE         the colour file the palette is read from (default: ./vegu.col,\n"
    "               but none beside a mode word alone: the built-in palette);\n"
    "               the palette is always saved to ./vegu.col\n"
    "  mode=make    record every key, and comments typed after Alt-C, into\n"
    "               ./insdemo.ins\n"
    "  mode=demo    replay ./insdemo.ins as a demonstration; Alt-X typed stops it\n"
    "  A mode word, in any letter case, is the last word. A word that begins with\n"
    "  - and is no option is refused; after --, every word is a file or a mode\n"
    "  word, also one that begins with - (or name it as ./-odd.col).\n"
    "  --vision KIND\n"
    "               show every colour on the terminal as a person with that colour\n"
    "               vision sees it: protan, deutan, tritan (no red, green or blue\n"
    "               cones) or achromat (no colour); the terminal's title says so.\n"
    "               Keys, screens, files and recordings stay as without it.\n"
    "  --mouse      report the mouse inside GNU screen too, where it is off by\n"
    "               default: while it reports the mouse, screen holds a lone Esc\n"
    "               back until the next key\n"
    "  --sound=HOW  how the title screens' tune sounds: auto (the default: the\n"
    "               sound card where you sit at this machine, the terminal's bell\n"
    "               over SSH or without a display of this machine), card, speaker\n"
    "               (the PC speaker), bell, or off (no tone and no bell at all).\n"
    "               Where the card or the speaker cannot be had, the speaker or\n"
    "               the bell sounds in its place.\n"
    "\n"
    "Colour files, looked into without a terminal (FILE: ./vegu.col if not named):\n"
    "  --check [FILE]  what VEGU will make of the file, as FILE:LINE: error,\n"
    "                  warning or note: an ignored file, misread names, lines\n"
    "                  missing, doubled or blank that shift the entries, pairs\n"
    "                  that cannot be seen\n"
    "  --check --vision KIND|all [FILE]\n"
    "                  also a note for each text whose contrast falls below 3:1\n"
    "                  as that vision (or any of the four) sees it\n"
    "  --list [FILE]   the palette vegu-colour starts with: each entry's number,\n"
    "                  colours, a sample drawn in them and what it paints\n"
    "  --diff OLD NEW  the entries whose colours differ, as OLD -> NEW; a file\n"
    "                  that gives no palette counts as the built-in one\n"
    "  --palettes      the ready palettes, a line each: builtin, bw, mono, contrast,\n"
    "                  safe\n"
    "  --palette NAME  that palette as a colour file on standard output, as the\n"
    "                  save writes one: vegu-colour --palette safe > vegu.col\n"
    "  Colour only on a terminal, and none when NO_COLOR is set.\n"
    "\n"
    "Keys:\n"
    "  PgDn, PgUp   the next or previous colour entry; row 24 names it\n"
    "  arrows       move the marker in the grid: foreground by column, background\n"
    "               by row\n"
    "  Enter        store the marked pair in the entry and repaint the windows\n"
    "               using it\n"
    "  Esc          put back the pair the entry had when it became current\n"
    "  8 2 4 6      move the raised window up, down, left, right\n"
    "  ?            every key and the mouse, in English\n"
    "  F1           the program's own key help, in Russian\n"
    "  Alt-X        leave: \"Y\" to the question saves ./vegu.col\n"
    "  Alt-C        while recording: a comment for the demonstration\n"
    "  Ctrl-C       draw the screen again\n"
    "  Ctrl-Z       suspend; fg brings the program back\n"
    "  U, R         undo the last pair stored in this run, redo it\n"
    "The mouse: a click on the grid moves the marker there (on the marker: Enter);\n"
    "on a demo window, makes the entry that painted it current; dragging the raised\n"
    "window moves it; the wheel is PgDn and PgUp; the right button is Esc; where any\n"
    "key is waited for, a click is Enter. A recording holds the keys they stand for.\n"
    "\n"
    "Files, in the current directory, in code page 866 with CR LF line ends:\n"
    "  vegu.col     the palette: read at start, written when the save is confirmed\n"
    "  vegu.bak     the old vegu.col, made by a save when there is no vegu.bak yet;\n"
    "               an existing one is kept, so it holds the oldest palette\n"
    "  vegu.col.~N~ a vegu.col the run had not read, kept by the save where vegu.bak\n"
    "               would not keep it, under the lowest number N not taken\n"
    "  vegu.col-journal\n"
    "               the old vegu.col while a save writes it over in place; a start\n"
    "               puts vegu.col back from one that proves itself, and moves one\n"
    "               that does not aside; --check, --list and --diff only name it\n"
    "  insdemo.ins  the recording made by mode=make and played by mode=demo\n"
    "\n"
    "Exit codes:\n"
    "  0            a normal end\n"
    "  1            a bad command line; a palette or recording that could not be\n"
    "               written; a terminal that cannot show the screen or was lost,\n"
    "               or one too small, left at its notice\n"
    "  64           an unknown option, or one out of its place\n"
    "  128+N        ended by signal N\n"
    "  --check: 0 nothing above a note, 1 warnings, 2 the file gives nothing;\n"
    "  --diff: 0 the same, 1 different, 2 an error; --list: 2 when the file\n"
    "  named, or a ./vegu.col that is there, gives no palette; an unknown\n"
    "  palette or vision: 64\n"
    "\n"
    "It needs a terminal of at least 80 x 20: on 25 rows it shows the whole screen,\n"
    "on 20 to 24 the rows around what is worked on (on 24, all but the top bar or\n"
    "the bottom line). In the editor, ? lists every key. A colour file named and\n"
    "missing is said before the screen starts. Once the terminal is given back, a\n"
    "line on standard error says what became of the files.\n"
    "\n"
    "See vegu-colour(1) and vegu.col(5): man vegu-colour, man 5 vegu.col.\n";

// The names of the ready palettes: "builtin, bw, mono, contrast and safe".
std::string palette_names() {
    std::vector<std::string> names;
    for (int k = 0; k < kPalettes; ++k) names.push_back(Palettes[k].name);
    return joined(names);
}

// The words of the simulated visions: "protan, deutan, tritan and achromat".
std::string vision_words() {
    std::vector<std::string> words;
    for (const vision::Kind k : vision::kSimulated) words.push_back(vision::word(k));
    return joined(words);
}

// What a save cut short left is said before any colour file is looked into, and left as it
// is: a command that looks changes nothing.
void recover(std::FILE *err) {
    const std::string said = RecoveryClause(InspectColourFile());
    if (!said.empty()) std::fprintf(err, "vegu-colour: %s\n", said.c_str());
}

// The colour-file commands, each as the first word followed by its files: the words up to
// argc, a "--" among them and --vision taken out already.
bool answer_colour_command(int argc, char **argv, std::span<const vision::Kind> visions, std::FILE *out, std::FILE *err,
                           int &code) {
    const char *word = argv[1];
    const int files = argc - 2;
    if (!visions.empty() && !option_named(word)->vision) {
        std::fprintf(err, "vegu-colour: --vision goes with --check or the editor, not %s\n", word);
        code = UsageError;
        return true;
    }
    if (std::strcmp(word, "--palettes") == 0) {
        if (files > 0) {
            std::fprintf(err, "vegu-colour: --palettes takes no word after it\nusage: vegu-colour --palettes\n");
            code = UsageError;
            return true;
        }
        code = PalettesCommand(out);
        return true;
    }
    if (std::strcmp(word, "--palette") == 0) {
        const Palette *p = files == 1 ? PaletteNamed(argv[2]) : nullptr;
        if (!p) {
            if (files == 1) std::fprintf(err, "vegu-colour: no palette named \"%s\"\n", argv[2]);
            std::fprintf(err, "usage: vegu-colour --palette NAME, NAME one of %s\n", palette_names().c_str());
            code = UsageError;
            return true;
        }
        code = PaletteCommand(*p, out);
        return true;
    }
    auto usage = [&](const char *form) {
        std::fprintf(err, "vegu-colour: %s takes %s\nusage: vegu-colour %s\n", word,
                     std::strcmp(word, "--diff") == 0 ? "two files" : "one file at most", form);
        code = 2;
        return true;
    };
    if (std::strcmp(word, "--check") == 0) {
        if (files > 1) return usage("--check [FILE]");
        recover(err);
        code = CheckCommand(files == 1 ? argv[2] : ColourFileName, out, visions);
        return true;
    }
    if (std::strcmp(word, "--list") == 0) {
        if (files > 1) return usage("--list [FILE]");
        recover(err);
        code = ListCommand(files == 1 ? argv[2] : ColourFileName, files == 1, out);
        return true;
    }
    if (std::strcmp(word, "--diff") == 0) {
        if (files != 2) return usage("--diff OLD NEW");
        recover(err);
        code = DiffCommand(argv[2], argv[3], out, err);
        return true;
    }
    return false;
}

// A word that is not an option where one stands: said in one line, with the usage.
bool usage_error(std::FILE *err, const std::string &why, int &code) {
    std::fprintf(err, "vegu-colour: %s\n%s", why.c_str(), Usage);
    code = UsageError;
    return true;
}

// Takes the n words from argv[i] on out of the first `end` words, the others keeping their
// order (the null after the last word too).
void take_out(int &argc, int &end, char **argv, int i, int n) {
    for (int j = i; j + n <= argc; ++j) argv[j] = argv[j + n];
    argc -= n;
    end -= n;
}

// Takes "--vision KIND" out of the first `end` words wherever it stands, the other words
// keeping their order, and gives the vision it names in visions (all four for "all"). A KIND
// that names none, or none after the word, is a usage error.
bool take_vision(int &argc, int &end, char **argv, std::vector<vision::Kind> &visions, std::FILE *err, int &code) {
    for (int i = 1; i < end; ++i) {
        if (std::strcmp(argv[i], "--vision") != 0) continue;
        const char *kind = i + 1 < end ? argv[i + 1] : "";
        visions.clear();
        if (std::strcmp(kind, "all") == 0) visions.assign(vision::kSimulated.begin(), vision::kSimulated.end());
        else if (const auto k = vision::kind_named(kind)) visions.push_back(*k);
        if (visions.empty()) {
            if (*kind) std::fprintf(err, "vegu-colour: no vision named \"%s\"\n", kind);
            std::fprintf(err, "usage: vegu-colour --vision KIND, KIND one of %s (or all, with --check)\n",
                         vision_words().c_str());
            code = UsageError;
            return false;
        }
        take_out(argc, end, argv, i--, 2);
    }
    return true;
}

// Takes "--sound=HOW" out of the first `end` words wherever it stands, the last one counting,
// into sound. A HOW that names no choice is a usage error.
bool take_sound(int &argc, int &end, char **argv, term::SoundChoice &sound, std::FILE *err, int &code) {
    constexpr std::string_view prefix = "--sound=";
    for (int i = 1; i < end; ++i) {
        const std::string_view word = argv[i];
        if (word != "--sound" && word.substr(0, prefix.size()) != prefix) continue;
        const auto choice = word == "--sound" ? std::nullopt : term::sound_choice_named(word.substr(prefix.size()));
        if (!choice) {
            if (word != "--sound") std::fprintf(err, "vegu-colour: no sound named \"%s\"\n", argv[i] + prefix.size());
            std::fprintf(err, "usage: vegu-colour --sound=%s\n", term::sound_words().c_str());
            code = UsageError;
            return false;
        }
        sound = *choice;
        take_out(argc, end, argv, i--, 1);
    }
    return true;
}

// Takes every `word` out of the first `end` words, the others keeping their order: whether
// there was one.
bool take_word(int &argc, int &end, char **argv, const char *word) {
    bool found = false;
    for (int i = 1; i < end; ++i) {
        if (std::strcmp(argv[i], word) != 0) continue;
        take_out(argc, end, argv, i--, 1);
        found = true;
    }
    return found;
}

}  // namespace

bool AnswerCommand(int &argc, char **argv, std::FILE *out, std::FILE *err, int &code, std::vector<vision::Kind> &visions,
                   term::SoundChoice &sound, bool &mouse) {
    // Options end at the first "--"; the words after it are the program's, whatever they hold.
    int end = 1;
    while (end < argc && std::strcmp(argv[end], "--") != 0) ++end;
    // --help, -h and --version are answered wherever they stand before it.
    for (int i = 1; i < end; ++i) {
        const char *word = argv[i];
        if (std::strcmp(word, "--help") == 0 || std::strcmp(word, "-h") == 0) {
            std::fputs(Usage, out);
            std::fputs(Help, out);
            code = 0;
            return true;
        }
        if (std::strcmp(word, "--version") == 0) {
            std::fprintf(out, "vegu-colour %s\n", Version);
            code = 0;
            return true;
        }
    }
    // --vision KIND may stand anywhere before it; the places of the others are counted without it.
    if (!take_vision(argc, end, argv, visions, err, code)) return true;
    // And --sound=HOW, which goes with the editor alone.
    const int before_sound = argc;
    if (!take_sound(argc, end, argv, sound, err, code)) return true;
    if (argc != before_sound && end > 1 && option_named(argv[1]) && option_named(argv[1])->first)
        return usage_error(err, std::string("--sound goes with the editor, not ") + argv[1], code);
    mouse = take_word(argc, end, argv, "--mouse");
    // Every other word that begins with "-" must be an option, in its place, before anything
    // is drawn: a mistyped one (-v, --verbose) would otherwise be taken for a colour file's name.
    for (int i = 1; i < end; ++i) {
        const char *word = argv[i];
        if (word[0] != '-') continue;
        const Option *o = option_named(word);
        if (!o) {
            const std::string name = platform::shown_name(word);
            return usage_error(
                err, "unknown option \"" + name + "\" (a file of that name goes after --, or as ./" + name + ")", code);
        }
        if (o->first && i != 1) return usage_error(err, std::string(word) + " must be the first word", code);
    }
    const Option *first = end > 1 ? option_named(argv[1]) : nullptr;
    const bool command = first && first->first;
    // The "--" is taken out of the words.
    if (end < argc) {
        for (int i = end; i < argc; ++i) argv[i] = argv[i + 1];
        --argc;
    }
    if (command && mouse) return usage_error(err, "--mouse goes with the editor, not " + std::string(argv[1]), code);
    if (command) return answer_colour_command(argc, argv, visions, out, err, code);
    // The editor shows one vision at a time.
    if (visions.size() > 1)
        return usage_error(err, "--vision all goes with --check; the editor takes one of " + vision_words(), code);
    return false;
}

std::string MissingColourFileLine(int argc, char **argv) {
    const char *name = NamedColourFile(argc, argv);
    struct stat st {};
    if (!name || ::stat(name, &st) == 0 || (errno != ENOENT && errno != ENOTDIR)) return "";
    return platform::shown_name(name) + " not read (" + platform::error_text(ENOENT) + "): the built-in palette is shown";
}
