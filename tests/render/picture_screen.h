// A screen whose cells the picture tests know, built through the window manager.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/backend.h"

namespace vt {

// Cells of the known screen, screen columns and rows from 1.
inline constexpr int kBarRow = 20;                    // "█" in foreground i on black at column 2 + i, i = 0-15
inline constexpr int kBackRow = 21;                   // " " on background j at column 2 + j, j = 0-7
inline constexpr int kBlinkCol = 60, kBlinkRow = 12;  // "X", yellow (14) on blue (1) + blink
inline constexpr int kTextCol = 12, kTextRow = 6;     // the Russian text, yellow on blue
inline const std::string kRussianText = "цвет 0 :  основной экран";
inline constexpr int kMarkupCol = 12, kMarkupRow = 7;  // kMarkupText, light green on black
inline const std::string kMarkupText = "<b>&amp;\"Q\"\\</b>";
// The rest: blanks, light grey on blue; a double frame, white on blue, over columns 10-45 of
// rows 5-9; the free-memory readout in row 1.

// Composes the known screen on a machine of its own and copies it into img.
void known_screen(std::uint8_t *img);

// A decoded picture, 0xRRGGBB per pixel.
struct Rgb {
    int width = 0, height = 0;
    std::vector<std::uint32_t> px;
    std::uint32_t at(int x, int y) const { return px[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};
// Reads a PNG file with libpng; false when it is not one.
bool read_png(const std::string &path, Rgb &out);

// One recording, parsed: the header line and the events; false and a reason when a line is
// not valid JSON of the asciicast v2 shape.
struct CastEvent {
    double time;
    std::string type, data;
};
bool parse_cast(const std::string &text, std::string &header, std::vector<CastEvent> &events, std::string &error);

}  // namespace vt
