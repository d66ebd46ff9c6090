// The colour file: the palette read from it at start and written back on the way out.
#pragma once

#include <string_view>

#include "platform/files.h"

inline const char *const ColourFileName = "vegu.col";
inline const char *const BackupFileName = "vegu.bak";

// Forgets what the last load and save found, as at start.
void ResetColourFile();

// Reads the named colour file into the table; returns the number of entries filled (0-SIZE).
int LoadColours(const char *name);

// What the last LoadColours found, for the report at the end of the run.
struct LoadOutcome {
    int err = 0;                   // why the file could not be opened or read; 0 when it was
    const char *header = nullptr;  // why its first line is not the header; null when it is
    int entries = 0;               // entries filled
};
extern LoadOutcome LoadNote;

// Why a colour file's first line, as the reader takes it (at most 59 bytes, NUL-terminated),
// is not the header line, in a few words; null when it is. The whole file is ignored then.
const char *HeaderProblem(const char *line);

// Writes the whole table to vegu.col, keeping the old file as vegu.bak when no vegu.bak exists.
// Where vegu.col is a symbolic link, the file it leads to is written and the link stays; a file
// with other names, or an owner or group a new file cannot take, is written over in place.
// Returns 1 when the file was written; 0 when it was not, vegu.col and vegu.bak then being as
// they were and SaveFault saying why.
int SaveColours();

// What the last SaveColours did: its error (0 when saved), the file written, whether it was
// written in place, and whether vegu.bak was made now or an older one stayed.
extern platform::SaveOutcome LastSave;

// After a failed save, the line that tells the user so and why, for a message box (at most 76
// characters); empty after a successful one.
extern char SaveFault[77];

// One line of a colour file, as read (NUL-terminated, its line end kept): cuts it at the
// comment in place and returns 1 when it is an entry, its colours then in Col and Gnd;
// returns 0, leaving Col and Gnd alone, when it is not.
int Interpr(char *str);

// Builds the entry line of entry num, CR LF and NUL included, in str (at least 80 bytes);
// returns its length.
int Assmb(int num, char *str);

// What one colour-file line holds, as Interpr reads it: whether it is an entry, and its colours.
// The text ends at a NUL or at the end of the view; nothing is changed.
struct ColourLine {
    bool entry;
    char col, gnd;
};
ColourLine DecodeColourLine(std::string_view line);
