#include "exch/exch.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "common/colours.h"
#include "platform/ascii.h"
#include "platform/cp866.h"
#include "platform/files/files.h"
#include "platform/platform.h"
#include "platform/shown_name.h"

LoadOutcome LoadNote;
std::optional<std::string> ColourFileRead;

void ResetColourFile() {
    LoadNote = LoadOutcome{};
    ColourFileRead.reset();
}

namespace {

// Month names in the genitive, each with its trailing blank, by month number - 1.
const char *const Months[12] = {
    "января "_866, "февраля "_866, "марта "_866,    "апреля "_866,  "мая "_866,    "июня "_866,
    "июля "_866,   "августа "_866, "сентября "_866, "октября "_866, "ноября "_866, "декабря "_866,
};

// The colour number a token gives: 0 for a token that names none, and for no token.
char colour_number(std::string_view token) {
    const int n = ColourOf(token);
    return char(n < 0 ? 0 : n);
}

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_separator(char c) { return c == ',' || c == ' ' || c == '\t'; }

// The next token of rest, at runs of the separators; empty when none is left.
std::string_view next_token(std::string_view &rest) {
    std::size_t i = 0;
    while (i < rest.size() && is_separator(rest[i])) ++i;
    std::size_t j = i;
    while (j < rest.size() && !is_separator(rest[j])) ++j;
    const std::string_view token = rest.substr(i, j - i);
    rest.remove_prefix(j);
    return token;
}

// Reads at most n - 1 bytes, up to and including an LF, into str and ends them with a NUL, as
// fgets does; returns how many bytes were read, NUL bytes among them included, or 0 at the end
// of the file. What was read ends at the last NUL, the rest of str being filled with LFs first.
std::size_t read_piece(char *str, int n, std::FILE *f) {
    std::memset(str, '\n', std::size_t(n));
    if (!std::fgets(str, n, f)) return 0;
    return std::size_t(static_cast<const char *>(::memrchr(str, '\0', std::size_t(n))) - str);
}

// A colour file's tab after a name: two where the name is shorter than one tab stop.
const char *tabs_after(const char *name) { return std::strlen(name) < 8 ? "\t\t" : "\t"; }

}  // namespace

int ColourOf(std::string_view token) {
    for (int n = 0; n < 16; ++n)
        if (ascii::same_ignoring_case(token, ColourNames[n])) return n;
    return -1;
}

ColourLine DecodeColourLine(std::string_view line) {
    // The line's text ends at a NUL, as in the buffer the reader fills.
    line = line.substr(0, line.find('\0'));
    // The comment, from the first ";" on, is dropped with the line end after it.
    line = line.substr(0, line.find(';'));
    // Nothing left: not an entry. Anything else is one, even without a colour name.
    if (line.empty()) return {false, 0, 0};
    // The names start at the first Latin letter.
    std::size_t start = 0;
    while (start < line.size() && !is_letter(line[start])) ++start;
    std::string_view rest = line.substr(start);
    // Foreground and background are the first two tokens; CR and LF are no separators,
    // so on a line without a comment they stay on the last token, which then names nothing.
    const std::string_view fg = next_token(rest);
    const std::string_view bg = next_token(rest);
    return {true, colour_number(fg), colour_number(bg), {fg, bg}, line.substr(0, start)};
}

int Interpr(char *str) {
    // The line is cut at its comment in place, as the reader hands it over.
    if (char *semi = std::strchr(str, ';')) *semi = '\0';
    const ColourLine c = DecodeColourLine(str);
    if (!c.entry) return 0;
    Col = c.col;
    Gnd = c.gnd;
    return 1;
}

int Assmb(int num, char *str) {
    // Foreground name, tabs, background name, tabs, the comment, CR LF. Names are found
    // by the low four bits, so that no value can index past the sixteen names.
    const char *fg = ColourNames[CM[num] & 15];
    const char *bg = ColourNames[GM[num] & 15];
    const int n = std::snprintf(str, kPieceBytes + 1, "%s%s%s%s%s\r\n", fg, tabs_after(fg), bg, tabs_after(bg), COMM[num]);
    return n < 0 ? 0 : n;
}

const char *HeaderProblem(std::string_view line) {
    if (line == ColourHeader) return nullptr;
    if (line.empty()) return "an empty file";
    if (line.find('\0') != std::string_view::npos) return "not a text file, a NUL byte in the first line";
    // The header with LF alone: a file saved by an editor with Unix line ends.
    const std::string_view header = ColourHeader;
    if (line.size() + 1 == header.size() && line.back() == '\n' &&
        line.substr(0, line.size() - 1) == header.substr(0, header.size() - 2))
        return "saved with Unix line ends, LF without CR";
    if (ascii::same_ignoring_case(line, header)) return "the header in other letter case";
    return "the first line is not the header";
}

int LoadColours(const char *name, const std::function<void(const LineRead &)> &seen) {
    LoadNote = LoadOutcome{};
    ColourFileRead.reset();
    // A file that cannot be opened leaves the table as it is. The file is read whole at once,
    // so that what was read of vegu.col is known to the save.
    platform::Snapshot snap;
    std::FILE *f = platform::open_for_reading(name, &snap);
    if (!f) {
        LoadNote.err = errno;
        return 0;
    }
    // A file read while another run may be writing it is not taken as what vegu.col holds: a
    // save then keeps what it finds there.
    LoadNote.unsure = snap.unlocked;
    if (!snap.unlocked && platform::same_file(snap, ColourFileName)) ColourFileRead = snap.bytes;
    // The first line, read in a piece of at most kHeaderBytes, must be the header line exactly.
    char str[kPieceBytes + 1];
    const std::size_t first = read_piece(str, kHeaderBytes + 1, f);
    // A named pipe that gives nothing at once is not an empty file: it is not read at all.
    if (first == 0 && S_ISFIFO(snap.kind)) LoadNote.header = "a named pipe with nothing to read";
    else if (first == 0 && std::ferror(f)) LoadNote.err = errno;
    if (LoadNote.err || LoadNote.header || (LoadNote.header = HeaderProblem(std::string_view(str, first))) != nullptr) {
        std::fclose(f);
        return 0;
    }
    // Every entry line fills the next entry; a line longer than kPieceBytes is read, and
    // counts, in pieces of kPieceBytes. Lines after the last entry are not read, unless someone
    // watches: then they are reported, and fill nothing.
    int i = 0;
    int line = 2, piece = 0;
    std::size_t len;
    while ((i < SIZE || seen) && (len = read_piece(str, kPieceBytes + 1, f)) > 0) {
        // The watcher sees the piece before Interpr cuts it, decoded as Interpr decodes it.
        if (seen) {
            const ColourLine read = DecodeColourLine(std::string_view(str, len));
            seen(LineRead{line, piece, std::string_view(str, len), read, read.entry ? i : -1});
        }
        if (Interpr(str)) {
            if (i < SIZE) {
                CM[i] = Col;
                GM[i] = Gnd;
            }
            ++i;
        }
        if (str[len - 1] == '\n') {
            ++line;
            piece = 0;
        } else {
            ++piece;
        }
    }
    std::fclose(f);
    if (i > SIZE) i = SIZE;
    LoadNote.entries = i;
    return i;
}

std::string LoadFault(const char *name) {
    const std::string shown = platform::shown_name(name);
    if (LoadNote.err) return shown + " not read (" + platform::error_text(LoadNote.err) + ")";
    if (LoadNote.header) return shown + " ignored (" + LoadNote.header + ")";
    return {};
}

namespace {

// The words of one finding, each kind its own: the journal shown, and the reason of a step that
// failed, in brackets.
std::string untrusted_clause(const platform::Recovery &r, const std::string &journal, const std::string &reason) {
    const std::string col = ColourFileName;
    const std::string clause = journal + " cannot be trusted as the journal of " + col + " (" + r.why + "): ";
    if (r.looked) return clause + "left as it is; a start of the editor moves it aside";
    if (r.err) return clause + "not moved aside" + reason + ", " + col + " left as it is";
    return clause + "moved aside as " + platform::shown_name(r.aside) + ", " + col + " left as it is";
}

std::string spent_clause(const platform::Recovery &r, const std::string &journal, const std::string &reason) {
    const std::string of =
        journal + (r.found == platform::Recovery::Found::Finished ? ", left by a save that finished"
                                                                  : ", left by a save that wrote nothing");
    if (r.looked) return of + ", found and left as it is";
    if (r.err && r.marked) return of + ", could not be removed" + reason + ": it is marked done, never put back";
    if (r.err) return of + ", could not be removed" + reason;
    return {};
}

std::string restored_clause(const platform::Recovery &r, const std::string &journal, const std::string &reason) {
    const std::string col = ColourFileName;
    std::string clause;
    if (r.looked)
        clause = journal + ", left by a save that did not finish, found and left as it is: a start of the editor puts " +
                 col + " back from it";
    else if (r.err) clause = journal + ", left by a save that did not finish, not put back into " + col + reason;
    else clause = col + " put back from " + journal + ", left by a save that did not finish";
    if (!r.kept.empty()) clause += "; what " + col + " held kept as " + platform::shown_name(r.kept);
    return clause;
}

std::string leftovers_clause(const platform::Recovery &r) {
    if (!r.looked || r.leftovers.empty()) return {};
    std::string names;
    for (const std::string &n : r.leftovers) names += (names.empty() ? "" : ", ") + platform::shown_name(n);
    return "temporary files of a save that did not finish, left as they are: " + names;
}

}  // namespace

std::string LoadWarning(const char *name) {
    if (!LoadNote.unsure) return {};
    return platform::shown_name(name) + " was read while another run was saving it: it may not be whole";
}

std::string RecoveryClause(const platform::Recovery &r) {
    using Found = platform::Recovery::Found;
    const std::string journal = platform::shown_name(r.journal);
    const std::string reason = r.err ? std::string(" (") + platform::error_text(r.err) + ")" : "";
    std::string clause;
    switch (r.found) {
    case Found::Nothing: break;
    case Found::InTheWay: clause = journal + " is " + r.why + ", not a journal: left as it is"; break;
    case Found::Unproven: clause = untrusted_clause(r, journal, reason); break;
    case Found::Finished:
    case Found::Unchanged: clause = spent_clause(r, journal, reason); break;
    case Found::Restored: clause = restored_clause(r, journal, reason); break;
    }
    const std::string left = leftovers_clause(r);
    if (!left.empty()) clause += (clause.empty() ? "" : "; ") + left;
    return clause;
}

std::string RecoveryBox(const platform::Recovery &r) {
    using Found = platform::Recovery::Found;
    const std::string col = ColourFileName;
    std::string line;
    switch (r.found) {
    case Found::Nothing: return {};
    case Found::InTheWay: line = " Journal of " + col + " Is " + r.why + ", Left As It Is."; break;
    case Found::Unproven:
        line = r.err ? " Untrusted Journal of " + col + " Not Moved Aside: " + platform::error_text(r.err) + "."
                     : " Untrusted Journal of " + col + " Moved Aside as " + platform::shown_name(r.aside) + ".";
        break;
    case Found::Finished:
    case Found::Unchanged:
        if (!r.err) return {};
        line = " Journal of " + col + " Not Removed: " + platform::error_text(r.err) + (r.marked ? "; Marked Done." : ".");
        break;
    case Found::Restored:
        line = r.err ? " " + col + " Not Put Back from Its Journal: " + platform::error_text(r.err) + "."
                     : " " + col + " Put Back from Its Journal, Was Kept as " + platform::shown_name(r.kept) + ".";
        break;
    }
    // The key that closes the box, where the line leaves room to say so.
    const std::string hint = " Hit Key to Continue.";
    if (line.size() + hint.size() <= 76) return line + hint;
    return line.size() > 76 ? line.substr(0, 73) + "..." : line;
}

platform::Recovery RecoverColourFile() { return platform::recover_file(ColourFileName, BackupFileName); }

platform::Recovery InspectColourFile() { return platform::inspect_file(ColourFileName, BackupFileName); }

std::string ColourFileText(const platform::Date &d) {
    std::string text;
    char str[kPieceBytes + 1];

    // The header, the date line and the column header.
    const char *month = d.da_mon >= 1 && d.da_mon <= 12 ? Months[d.da_mon - 1] : "";
    text += ColourHeader;
    text += ";\r\n";
    std::snprintf(str, sizeof str, "%s%d %s%d %s\r\n", "; цвета созданы : "_866, d.da_day, month, d.da_year, "года"_866);
    text += str;
    std::snprintf(str, sizeof str, "%s\t%s\t%s\r\n", "; цвет  "_866, "фон    "_866, "          коментарий"_866);
    text += str;
    text += ";\r\n";
    // One line for each entry.
    for (int num = 0; num < SIZE; ++num) {
        Assmb(num, str);
        text += str;
    }
    return text;
}

int SaveColours(FileReport &report) {
    report.save_asked = true;
    report.save_fault.clear();
    platform::Date d;
    platform::getdate(&d);
    const std::string text = ColourFileText(d);

    // The old vegu.col is kept as vegu.bak too, unless a vegu.bak exists: that one stays, and
    // a vegu.col this run did not read is kept beside it.
    const platform::SaveOutcome &out = report.last_save =
        platform::save_file(ColourFileName, BackupFileName, text, ColourFileRead ? &*ColourFileRead : nullptr);
    // What vegu.col holds is what this run read, for a save tried again.
    if (out.err == 0 || out.placed) ColourFileRead = text;
    if (out.err == 0) return 1;

    // A failed save leaves both old files as they were, and says why; or says where the old
    // palette is, or that the new one is in vegu.col though not safe on disk.
    const char *lead = out.placed             ? " New Pallet in vegu.col, Not Safe on Disk: "
                       : !out.journal.empty() ? " New Pallet Not Written; Next Start Puts vegu.col Back: "
                                              : " New Pallet Not Written to vegu.col: ";
    report.save_fault = platform::failure_line(lead, out.err, 76);
    return 0;
}
