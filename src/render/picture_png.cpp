/*
 * Draws the screen image as one palette index per pixel and has libpng's simplified API write it
 * as a colour-mapped PNG. The pixels depend only on the image and the font; the sixteen colours
 * enter as the colour map, so another set changes no pixel.
 */
#include <png.h>

#include <cstring>

#include "platform/cp866.h"
#include "platform/vga.h"
#include "render/picture.h"

namespace render {

std::string font_problem(const Font &font) {
    if (font.width == kCellWidth && font.height == kCellHeight) return {};
    return "the font's glyphs are " + std::to_string(font.width) + " x " + std::to_string(font.height) + " pixels, not " +
           std::to_string(kCellWidth) + " x " + std::to_string(kCellHeight);
}

std::vector<std::uint8_t> screen_pixels(const std::uint8_t *img, const Font &font) {
    std::vector<std::uint8_t> px(std::size_t(kPictureWidth) * kPictureHeight);
    for (int row = 0; row < platform::kScreenHeight; ++row)
        for (int col = 0; col < platform::kScreenWidth; ++col) {
            // Two bytes a cell: row 1, column 2 has its character at (80 + 2) * 2 = 164 and its
            // attribute at 165.
            const int at = (row * platform::kScreenWidth + col) * 2;
            const std::uint8_t ch = img[at], attr = img[at + 1];
            const std::uint8_t fg = std::uint8_t(vga::foreground(attr)), bg = std::uint8_t(vga::background(attr));
            const int g = glyph_index(font, cp866::to_unicode[ch], ch);
            for (int y = 0; y < kCellHeight; ++y) {
                // For row 1, column 2 and y = 3 this is 19 * 640 + 16 = 12176, the cell's leftmost
                // pixel on that line.
                std::uint8_t *line = &px[std::size_t(row * kCellHeight + y) * kPictureWidth + std::size_t(col * kCellWidth)];
                for (int x = 0; x < kCellWidth; ++x) line[x] = glyph_pixel(font, g, x, y) ? fg : bg;
            }
        }
    return px;
}

bool write_png(const std::string &path, const std::uint8_t *img, const Font &font, std::string &error,
               const Colours16 &rgb) {
    // The size is checked before drawing because screen_pixels reads 8 x 16 pixels of each glyph
    // whatever the font's own size.
    if (std::string problem = font_problem(font); !problem.empty()) {
        error = problem;
        return false;
    }
    const std::vector<std::uint8_t> px = screen_pixels(img, font);
    std::uint8_t colours[16 * 3];
    for (int i = 0; i < 16; ++i) {
        // Red, green, blue, as the format below expects: 0xAA5500 becomes AA, 55, 00.
        colours[i * 3] = std::uint8_t(rgb[std::size_t(i)] >> 16);
        colours[i * 3 + 1] = std::uint8_t(rgb[std::size_t(i)] >> 8);
        colours[i * 3 + 2] = std::uint8_t(rgb[std::size_t(i)]);
    }
    png_image image;
    // libpng wants the structure zeroed and its version set before the write call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = kPictureWidth;
    image.height = kPictureHeight;
    image.format = PNG_FORMAT_RGB_COLORMAP;
    image.colormap_entries = 16;
    if (!png_image_write_to_file(&image, path.c_str(), 0, px.data(), kPictureWidth, colours)) {
        error = image.message[0] ? image.message : "libpng failed";
        png_image_free(&image);
        return false;
    }
    return true;
}

}  // namespace render
