// The colour file: the palette read from it at start and written back on the way out.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files/files.h"
#include "platform/platform.h"

inline const char *const ColourFileName = "vegu.col";
inline const char *const BackupFileName = "vegu.bak";
// The first line of every colour file; the reader takes it byte for byte, CR LF and case.
inline const char *const ColourHeader = "VEGU-V5.0 Colour Configuration File\r\n";

// The reader takes the file in pieces, as VEGU does: a line up to and including its LF, or the
// first kPieceBytes bytes of a longer one, each piece taken as a line of its own; the header
// line in one piece of at most kHeaderBytes.
inline constexpr int kPieceBytes = 79;
inline constexpr int kHeaderBytes = 59;

// Forgets what the last load and save found, as at start.
void ResetColourFile();

struct LineRead;
// Reads the named colour file into the table; returns the number of entries filled (0-SIZE).
// A caller that wants to see what the reader met gives `seen`: it is called for every piece
// of the file after the header, in order, and then the reader goes on to the end of the file,
// reporting the lines after the last entry too (which fill nothing).
int LoadColours(const char *name, const std::function<void(const LineRead &)> &seen = nullptr);

// What the last LoadColours found, for the report at the end of the run.
struct LoadOutcome {
    int err = 0;                   // why the file could not be opened or read; 0 when it was
    const char *header = nullptr;  // why its first line is not the header; null when it is
    int entries = 0;               // entries filled
    bool unsure = false;           // read while another run held the lock: it may not be whole
};
extern LoadOutcome LoadNote;

// The bytes of vegu.col as this run read them at start, when the palette came from vegu.col;
// none when it came from another file or from none. A save that finds other bytes in vegu.col
// keeps them as a numbered backup where vegu.bak would not keep them.
extern std::optional<std::string> ColourFileRead;

// What became of vegu.col in this run, for what the user is told of it: what the start found
// of a save that did not finish, and what the last save did. The run keeps one, fills it from
// what RecoverColourFile returns and hands it to every SaveColours.
struct FileReport {
    platform::Recovery start;         // what the start found and did
    bool save_asked = false;          // a save was tried: last_save tells what became of it
    platform::SaveOutcome last_save;  // what the last save did
    std::string save_fault;           // after a failed save, the line that tells the user so and
                                      // why, for a message box (at most 76 characters); empty
                                      // after a successful one
};

// Deals with what a save of vegu.col that did not finish left (its journal, its temporary
// files): puts vegu.col back where its journal proves it should, moves aside a journal that
// proves nothing, and removes the temporary files. Returns what it found and did.
platform::Recovery RecoverColourFile();
// The same for the commands that only look: nothing changes, what is there is said.
platform::Recovery InspectColourFile();

// What a start found of a save that did not finish and what it did, in words for the line on
// standard error; empty when there is nothing worth a word.
std::string RecoveryClause(const platform::Recovery &r);
// The same for a message box before the editor starts (at most 76 characters); empty when
// there is nothing worth a word.
std::string RecoveryBox(const platform::Recovery &r);

// The line that says why the file of the last LoadColours gave no palette: its name, then
// "not read (reason)" or "ignored (why its first line is not the header)"; empty when it did.
std::string LoadFault(const char *name);
// The line that warns that the file of the last LoadColours was read while another run was
// saving it (the wait for its lock given up), and so may not be whole; empty when it was not.
std::string LoadWarning(const char *name);

// Why a colour file's first line, as the reader takes it (at most kHeaderBytes, NUL bytes among
// them kept), is not the header line, in a few words; null when it is. The whole file is
// ignored then.
const char *HeaderProblem(std::string_view line);

// The whole table as SaveColours writes it on day d: the header, the date line and the column
// header, then one line for each entry with its comment, in code page 866 with CR LF.
std::string ColourFileText(const platform::Date &d);

// Writes the whole table to vegu.col, keeping the old file as vegu.bak when no vegu.bak exists.
// Where vegu.col is a symbolic link, the file it leads to is written and the link stays; a file
// with other names, or an owner or group a new file cannot take, is written over in place.
// Returns 1 when the file was written; 0 when it was not, vegu.col and vegu.bak then being as
// they were and report.save_fault saying why, and what vegu.col holds where it is not the old
// palette. What the save did goes into report.last_save.
int SaveColours(FileReport &report);

// One line of a colour file, as read (NUL-terminated, its line end kept): cuts it at the
// comment in place and returns 1 when it is an entry, its colours then in Col and Gnd;
// returns 0, leaving Col and Gnd alone, when it is not.
int Interpr(char *str);

// Builds the entry line of entry num, CR LF and NUL included, in str (at least kPieceBytes + 1);
// returns its length.
int Assmb(int num, char *str);

// The colour number a token of a colour-file line names, by the sixteen names in any case of
// ASCII letters; -1 when it names none.
int ColourOf(std::string_view token);

// What one colour-file line holds, as Interpr reads it: whether it is an entry, and its colours.
// The text ends at a NUL or at the end of the view; nothing is changed.
// The names are the first two tokens as they stand in the line (empty where there is none);
// a token that names none of the sixteen colours gives 0. What stands before the first Latin
// letter is passed over: `skipped`.
struct ColourLine {
    bool entry;
    char col, gnd;
    std::string_view names[2] = {};
    std::string_view skipped = {};
};
ColourLine DecodeColourLine(std::string_view line);

// One piece of a colour file as LoadColours read it (see kPieceBytes).
struct LineRead {
    int line;               // the line of the file it comes from, counted from 1 (the header)
    int piece;              // 0 for a line's first piece, 1 for the next kPieceBytes, ...
    std::string_view text;  // the bytes read, NUL bytes included, line end kept
    ColourLine read;        // what the reader made of it
    int entry;              // the entry it counts as, or -1; SIZE and above fill nothing
};
