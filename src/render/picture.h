// Pictures of a screen image (25 rows of 80 cells, character then attribute): its text, a PNG
// drawn with a console font, an HTML page of text, and an asciicast recording of the
// compositions.
//
// Every picture reads the attribute as the colour text display does: foreground in bits 0-3,
// background in bits 4-6, bit 7 blink. A still picture shows a blinking cell in its "on"
// phase, the character visible. The sixteen colours are the VGA colours, or the colours a
// vision sees in their place (vision::vga_seen).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/screen_size.h"
#include "platform/vga.h"
#include "render/psf_font.h"

namespace render {

inline constexpr int kCellWidth = 8, kCellHeight = 16;
inline constexpr int kPictureWidth = platform::kScreenWidth * kCellWidth,
                     kPictureHeight = platform::kScreenHeight * kCellHeight;  // 640 x 400

// The screen as 25 lines of UTF-8 text, each ended by a newline.
std::string screen_text(const std::uint8_t *img);

// Why the font cannot draw the screen, in a few words: its glyphs are not kCellWidth x
// kCellHeight pixels. Empty when it can.
std::string font_problem(const Font &font);

// The screen drawn with an 8 x 16 font (kCellWidth x kCellHeight): one byte per pixel, the
// colour number 0-15 of the VGA palette, rows from the top.
std::vector<std::uint8_t> screen_pixels(const std::uint8_t *img, const Font &font);

using Colours16 = std::array<std::uint32_t, 16>;  // 0xRRGGBB by colour number

// The screen as a palette PNG of kPictureWidth x kPictureHeight in the sixteen colours.
bool write_png(const std::string &path, const std::uint8_t *img, const Font &font, std::string &error,
               const Colours16 &colours = vga::rgb);

// The screen as one self-contained HTML page: the text in a monospace grid, coloured, the
// blinking cells blinking, with no script and no reference to anything outside the page.
std::string screen_html(const std::uint8_t *img, const Colours16 &colours = vga::rgb);

// An asciicast v2 recording, built one composition at a time.
struct Cast {
    std::string text;                              // the header line, then one event line per frame
    std::uint8_t shown[platform::kScreenBytes]{};  // the screen as the last frame left it
    bool started = false;
    Colours16 colours = vga::rgb;  // the colours its frames are drawn in
};
void cast_begin(Cast &cast);
// One frame at virtual time ms: the changes since the last frame (the whole screen first).
void cast_frame(Cast &cast, const std::uint8_t *img, std::uint64_t ms);

}  // namespace render
