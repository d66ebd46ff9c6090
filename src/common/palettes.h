// The ready palettes a user may start from, each written as a colour file by
// `vegu-colour --palette NAME`. Every one keeps the backgrounds to 0-7, as the selector does.
#pragma once

#include <string_view>

#include "common/colours.h"

struct Palette {
    const char *name;     // as the command line names it
    const char *purpose;  // what it is for, in one line
    const Pair *pairs;    // SIZE pairs (backgrounds 0-7), by entry; null for the built-in palette
};

inline constexpr int kPalettes = 5;
extern const Palette Palettes[kPalettes];

// The palette of that name; null when there is none.
const Palette *PaletteNamed(std::string_view name);

// Puts the palette's pairs into the table.
void UsePalette(const Palette &p);
