// The colour file: the palette read from it at start and written back on the way out.
#pragma once

inline const char *const ColourFileName = "vegu.col";
inline const char *const BackupFileName = "vegu.bak";

// Reads the named colour file into the table; returns the number of entries filled.
int LoadColours(const char *name);
// Writes the whole table to vegu.col. Returns 1 when the file was written.
int SaveColours();
