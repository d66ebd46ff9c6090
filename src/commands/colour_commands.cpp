/*
 * Runs the colour-file commands: each writes its answer to a stream and returns the process exit
 * code, which becomes 2 when that stream cannot be written or flushed. Loading a file fills the
 * shared palette CM and GM and leaves its outcome in LoadNote, so a command must take what it
 * needs from them before the next load. Check, list and diff turn what they find into the exit
 * code, while the palette commands fail only on output.
 */
#include "commands/colour_commands.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "common/colours.h"
#include "exch/check.h"
#include "exch/exch.h"
#include "platform/clock.h"
#include "platform/shown_name.h"
#include "platform/text/text_out.h"

namespace {

// "1 note", "2 notes".
std::string counted(int n, const char *one, const char *more) { return std::to_string(n) + " " + (n == 1 ? one : more); }

// The end of every answer: what was written reached the stream, or exit code 2.
int finished(std::FILE *out, int code) { return std::fflush(out) == 0 && !std::ferror(out) ? code : 2; }

// A colour name padded to the longest, LIGHTMAGENTA.
std::string padded(int colour) {
    // The colour is an unchecked index, so it must be a palette value, 0-15.
    std::string s = ColourNames[colour];
    s.resize(12, ' ');
    return s;
}

}  // namespace

// Returns 2 if there is an error, 1 if there are warnings but no errors, and 0 with notes alone or
// no findings.
int CheckCommand(const char *name, std::FILE *out, std::span<const vision::Kind> visions) {
    const platform::TextOut o = platform::text_out(out);
    const CheckResult c = CheckColourFile(name, visions);
    static const char *const level_names[] = {"note", "warning", "error"};
    // Indexed by the finding's level, like level_names: 0 note, 1 warning, 2 error.
    int counts[3] = {0, 0, 0};
    for (const Finding &f : c.findings) {
        ++counts[int(f.level)];
        // A finding whose line is 0 concerns no single line, so the name stands without a number.
        const std::string where =
            f.line > 0 ? platform::shown_name(name) + ":" + std::to_string(f.line) : platform::shown_name(name);
        std::fprintf(out, "%s: %s: %s\n", where.c_str(), level_names[int(f.level)], platform::shown(o, f.text).c_str());
    }
    std::string summary = platform::shown_name(name) + ": " + counted(c.entries, "entry", "entries");
    // Errors are named only when there are some; warnings and notes are given even at zero, as in
    // "40 entries, 0 warnings, 1 note".
    if (counts[2] > 0) summary += ", " + counted(counts[2], "error", "errors");
    summary += ", " + counted(counts[1], "warning", "warnings") + ", " + counted(counts[0], "note", "notes");
    std::fprintf(out, "%s\n", summary.c_str());
    return finished(out, counts[2] > 0 ? 2 : counts[1] > 0 ? 1 : 0);
}

// Does not reset the palette first, so the entries reported as built in are so only if nothing
// changed the table before the call.
int ListCommand(const char *name, bool named, std::FILE *out) {
    const platform::TextOut o = platform::text_out(out);
    const int n = LoadColours(name);
    // Where the palette comes from.
    const std::string fault = LoadFault(name);
    if (const std::string warning = LoadWarning(name); !warning.empty()) std::fprintf(out, "%s\n", warning.c_str());
    // Entries count from 0, so n is also the number of the first one not filled: 38 read gives
    // "38-39 built in", 39 gives "entry 39 built in".
    if (!fault.empty()) std::fprintf(out, "%s: the built-in palette\n", fault.c_str());
    else if (n == SIZE) std::fprintf(out, "%s: %d entries\n", platform::shown_name(name).c_str(), n);
    else if (n == 0) std::fprintf(out, "%s: no entries, the built-in palette\n", platform::shown_name(name).c_str());
    else if (n == SIZE - 1)
        std::fprintf(out, "%s: %d entries, entry %d built in\n", platform::shown_name(name).c_str(), n, n);
    else
        std::fprintf(out, "%s: %d %s, %d-39 built in\n", platform::shown_name(name).c_str(), n, n == 1 ? "entry" : "entries",
                     n);
    // Number, names, a sample drawn in the pair (on a terminal that shows colour), comment.
    for (int i = 0; i < SIZE; ++i) {
        std::string line =
            std::string(i < 10 ? " " : "") + std::to_string(i) + "  " + padded(CM[i]) + " on " + padded(GM[i]) + "  ";
        if (o.colours) line += platform::painted(o, " Sample ", CM[i], GM[i]) + "  ";
        line += platform::shown(o, EntryComment(i));
        std::fprintf(out, "%s\n", line.c_str());
    }
    // A missing file is a failure only if the user named it; without a name the built-in palette
    // is a normal answer.
    const bool missing_default = !named && LoadNote.err == ENOENT;
    return finished(out, fault.empty() || missing_default ? 0 : 2);
}

// Returns 0 for equal palettes, 1 for differing ones and 2 for trouble.
int DiffCommand(const char *old_name, const char *new_name, std::FILE *out, std::FILE *err) {
    const platform::TextOut o = platform::text_out(out);
    // Each file read over the built-in palette, as the program reads it at start. One that
    // cannot be opened or read (missing, a directory) is trouble, as for diff; one that is read
    // but gives no palette counts as the built-in one.
    bool trouble = false;
    // Without the reset, entries the second file lacks would keep the first file's colours and
    // hide a difference.
    auto read = [&](const char *name) {
        ResetColours();
        LoadColours(name);
        const std::string fault = LoadFault(name);
        if (LoadNote.err) std::fprintf(err, "vegu-colour: %s\n", fault.c_str());
        else if (!fault.empty()) std::fprintf(err, "vegu-colour: %s: counted as the built-in palette\n", fault.c_str());
        if (const std::string warning = LoadWarning(name); !warning.empty())
            std::fprintf(err, "vegu-colour: %s\n", warning.c_str());
        // Once set it stays set, so a good second file does not cancel a failed first one.
        trouble = trouble || LoadNote.err;
    };
    read(old_name);
    // The second read overwrites CM and GM, so the old palette is kept here.
    char cm[SIZE], gm[SIZE];
    std::memcpy(cm, CM, SIZE);
    std::memcpy(gm, GM, SIZE);
    read(new_name);
    // Tested after both reads, so that both files' messages appear; no differences are listed.
    if (trouble) return 2;
    bool differ = false;
    for (int i = 0; i < SIZE; ++i) {
        if (cm[i] == CM[i] && gm[i] == GM[i]) continue;
        differ = true;
        const std::string line = std::to_string(i) + "  " + platform::shown(o, EntryComment(i)) + "  " +
                                 platform::painted(o, PairName(cm[i], gm[i]), cm[i], gm[i]) + " -> " +
                                 platform::painted(o, PairName(CM[i], GM[i]), CM[i], GM[i]);
        std::fprintf(out, "%s\n", line.c_str());
    }
    return finished(out, differ ? 1 : 0);
}

int PalettesCommand(std::FILE *out) {
    for (const Palette &p : Palettes) {
        std::string name = p.name;
        name.resize(10, ' ');
        std::fprintf(out, "%s%s\n", name.c_str(), p.purpose);
    }
    return finished(out, 0);
}

// UsePalette must come first: ColourFileText is given only the date and takes the colours from the
// shared table.
int PaletteCommand(const Palette &p, std::FILE *out) {
    UsePalette(p);
    const std::string text = ColourFileText(platform::local_today());
    // Written by length, not as a format; a short write is caught by the stream's error flag in
    // finished.
    std::fwrite(text.data(), 1, text.size(), out);
    return finished(out, 0);
}
