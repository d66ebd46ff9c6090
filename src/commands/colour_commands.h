// The colour-file commands, answered on standard output without taking the terminal: what VEGU
// will make of a colour file (--check), its palette (--list), what differs between two
// (--diff), and the ready palettes (--palettes, --palette). Each returns the exit code.
#pragma once

#include <cstdio>
#include <span>

#include "common/palettes.h"
#include "platform/colour_vision.h"

// Diagnostics as compilers give them, FILE:LINE: error|warning|note: text, and a summary
// line: 0 with nothing above a note, 1 with warnings, 2 when the file gives nothing.
// With visions, also the notes where a text's contrast falls below 3:1 as any of them sees it.
int CheckCommand(const char *name, std::FILE *out, std::span<const vision::Kind> visions = {});

// A first line saying where the palette comes from, then one line for each entry. named: FILE
// was given; a missing ./vegu.col is then no fault, the built-in palette being what
// vegu-colour starts with. 2 when a file was there and gave nothing, else 0.
int ListCommand(const char *name, bool named, std::FILE *out);

// One line for each entry whose pair differs; a file that is read but gives nothing counts as
// the built-in palette, which err says. 0 when equal, 1 when they differ, 2 on an error: a file
// that cannot be opened or read, said on err, or output that cannot be written.
int DiffCommand(const char *old_name, const char *new_name, std::FILE *out, std::FILE *err);

// The ready palettes, a line each: the name and what it is for. 0, or 2 when the lines could not
// be written.
int PalettesCommand(std::FILE *out);

// The palette as a colour file, byte for byte as the save writes it (code page 866, CR LF, the
// date line of today): 0, or 2 when it could not be written.
int PaletteCommand(const Palette &p, std::FILE *out);
