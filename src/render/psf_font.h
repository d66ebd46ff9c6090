// Bitmap console fonts in the PSF formats of the Linux console (version 1 and 2, plain or
// gzip-compressed), with the Unicode table that says which characters each glyph draws.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace render {

// The VGA typeface of the Linux console in the character set that holds all of code page 866
// (Latin, Cyrillic, single and double box drawing, blocks, the PC's glyphs), as Debian's
// console-setup-linux installs it: 8 x 16 pixels. Its smaller sets (Uni2-VGA16 and the like)
// draw double box lines as single ones and lack the PC's glyphs.
inline constexpr const char *kConsoleFont = "/usr/share/consolefonts/FullCyrSlav-VGA16.psf.gz";
inline constexpr const char *kConsoleFontPackage = "console-setup-linux";

struct Font {
    int width = 0, height = 0;                   // pixels of one glyph
    int row_bytes = 0;                           // bytes of one glyph row, the leftmost pixel in bit 7
    int glyph_bytes = 0;                         // bytes of one glyph
    int glyphs = 0;                              // how many glyphs there are
    std::vector<std::uint8_t> bitmaps;           // glyph after glyph, rows from the top
    std::unordered_map<char32_t, int> glyph_of;  // empty when the font has no Unicode table
};

// Text in, font out; false and a reason when the bytes are not a whole PSF font.
bool parse_psf(std::span<const std::uint8_t> bytes, Font &font, std::string &error);

// Reads a font file, gzip-compressed or plain.
bool load_psf(const std::string &path, Font &font, std::string &error);

// The glyph that shows character c, the screen byte `byte`. A character the font lacks is
// drawn as a look-alike (the pointers 0x10 and 0x11 as the triangles ▶ ◀, a no-break space as
// a blank), else as '?'. A font without a Unicode table is taken to be in the screen's own
// byte order, so the screen byte picks the glyph.
int glyph_index(const Font &font, char32_t c, std::uint8_t byte);

// Whether pixel (x, y) of glyph g is set.
inline bool glyph_pixel(const Font &font, int g, int x, int y) {
    const std::uint8_t b =
        font.bitmaps[std::size_t(g) * std::size_t(font.glyph_bytes) + std::size_t(y * font.row_bytes + x / 8)];
    return (b >> (7 - x % 8)) & 1;
}

}  // namespace render
