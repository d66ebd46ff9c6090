// vegu_xwd_cells: reads a window dump of xwd (an xterm of 80 x 25 cells with no inner border)
// and tells the xterm test what its cells show.
//
//   vegu_xwd_cells match DUMP SCREEN   compares the cells' colours with a screen image of the
//                                      headless runner (--raw); status 0: every cell shows
//                                      exactly its VGA colours; 1: the same screen in other
//                                      colours; 2: another screen (or none yet)
//   vegu_xwd_cells cell DUMP COL ROW   the colours of one cell (1-based), as RRGGBB, the most
//                                      pixels first
//   vegu_xwd_cells row DUMP ROW        the pixels of one row of cells, as text, for cmp
//   vegu_xwd_cells png DUMP FILE       the dump as a PNG picture
//
// Status 3 for a bad command line or a dump it cannot read, with a message.
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/cp866.h"
#include "platform/vga.h"

namespace {

constexpr int kCols = 80, kRows = 25;

// A window dump as 0xRRGGBB pixels, rows from the top, and the size of one cell.
struct Dump {
    int width = 0, height = 0, cell_width = 0, cell_height = 0;
    std::vector<std::uint32_t> px;
    std::uint32_t at(int x, int y) const { return px[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};

[[noreturn]] void fail(const std::string &message) {
    std::fprintf(stderr, "vegu_xwd_cells: %s\n", message.c_str());
    std::exit(3);
}

std::vector<std::uint8_t> read_file(const char *name) {
    std::ifstream in(name, std::ios::binary);
    if (!in) fail(std::string("cannot read ") + name);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t big_endian(const std::uint8_t *p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// One channel of a pixel by its mask, scaled to 8 bits.
std::uint32_t channel(std::uint32_t pixel, std::uint32_t mask) {
    if (mask == 0) return 0;
    int shift = 0;
    while (!(mask >> shift & 1)) ++shift;
    const std::uint32_t top = mask >> shift, value = (pixel & mask) >> shift;
    return value * 255 / top;
}

// The dump format: a header of 25 big-endian words and the window's name, the colour map
// (12 bytes an entry), then the pixels in the byte order the header gives. Only the true-colour
// pixmaps of 24 or 32 bits a pixel that Xvfb makes are taken.
Dump read_dump(const char *name) {
    const std::vector<std::uint8_t> file = read_file(name);
    if (file.size() < 100) fail(std::string(name) + " is not a window dump of xwd");
    std::uint32_t h[25];
    for (int i = 0; i < 25; ++i) h[i] = big_endian(&file[std::size_t(i) * 4]);
    const std::uint32_t header_size = h[0], version = h[1], format = h[2], width = h[4], height = h[5], byte_order = h[7],
                        bits_per_pixel = h[11], bytes_per_line = h[12], visual_class = h[13], colours = h[19];
    if (version != 7 || format != 2) fail(std::string(name) + " is not a pixmap dump of xwd");
    if (visual_class != 4 || (bits_per_pixel != 32 && bits_per_pixel != 24))
        fail(std::string(name) + ": only true-colour dumps of 24 or 32 bits a pixel are read");
    const std::size_t data = std::size_t(header_size) + std::size_t(colours) * 12;
    if (width == 0 || height == 0 || bytes_per_line < width * (bits_per_pixel / 8) ||
        file.size() < data + std::size_t(bytes_per_line) * height)
        fail(std::string(name) + " is cut short");
    if (width % kCols != 0 || height % kRows != 0)
        fail(std::string(name) + " is " + std::to_string(width) + " x " + std::to_string(height) +
             " pixels: not 80 x 25 cells");

    Dump d;
    d.width = int(width);
    d.height = int(height);
    d.cell_width = d.width / kCols;
    d.cell_height = d.height / kRows;
    d.px.resize(std::size_t(width) * height);
    const int bytes = int(bits_per_pixel / 8);
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint8_t *p = &file[data + std::size_t(y) * bytes_per_line + std::size_t(x) * std::size_t(bytes)];
            std::uint32_t pixel = 0;
            for (int i = 0; i < bytes; ++i) pixel |= std::uint32_t(p[i]) << (byte_order == 0 ? 8 * i : 8 * (bytes - 1 - i));
            d.px[std::size_t(y) * width + x] =
                channel(pixel, h[14]) << 16 | channel(pixel, h[15]) << 8 | channel(pixel, h[16]);
        }
    return d;
}

// The colours of one cell (0-based) with their pixel counts, the most pixels first.
std::vector<std::pair<std::uint32_t, int>> cell_colours(const Dump &d, int col, int row) {
    std::map<std::uint32_t, int> count;
    for (int y = 0; y < d.cell_height; ++y)
        for (int x = 0; x < d.cell_width; ++x) ++count[d.at(col * d.cell_width + x, row * d.cell_height + y)];
    std::vector<std::pair<std::uint32_t, int>> out(count.begin(), count.end());
    std::stable_sort(out.begin(), out.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    return out;
}

std::string hex(std::uint32_t rgb) {
    char s[8];
    std::snprintf(s, sizeof s, "%06X", unsigned(rgb));
    return s;
}

std::string where(int col, int row) { return "row " + std::to_string(row + 1) + ", column " + std::to_string(col + 1); }

// What each colour number of the image shows as in the dump, for foregrounds and backgrounds
// apart: 0xRRGGBB | kKnown, or 0 while not known (so that black is told from not known).
struct Shown {
    std::uint32_t fg[16]{}, bg[8]{};
};
constexpr std::uint32_t kKnown = 1u << 24;

// Each colour number not known yet shows as the colour that most of its votes name.
template <std::size_t N>
void elect(const std::map<int, std::map<std::uint32_t, int>> &votes, std::uint32_t (&out)[N]) {
    for (const auto &[number, colours] : votes)
        if (!out[number])
            out[number] = kKnown | std::max_element(colours.begin(), colours.end(), [](const auto &a, const auto &b) {
                                       return a.second < b.second;
                                   })->first;
}

// Whether the dump shows the screen image, and in which colours.
//
// What each colour of the image shows as is learnt from the dump, so that the screen is known
// whatever colours the terminal puts in place of the VGA ones: a blank cell (a blank or a no-break
// space) shows its background only, and a cell of two colours, one of them its background's,
// shows its foreground in the other. The screen is the image's when no two backgrounds show as one
// colour and nearly every cell then shows no colour but its foreground's and its background's (a
// free-memory figure of other digits or a marker in its other blink phase keeps the colours of
// its cells). The colours are exact when
// every cell shows only its VGA foreground and background.
int match(const Dump &d, const std::vector<std::uint8_t> &img) {
    std::vector<std::vector<std::pair<std::uint32_t, int>>> colours(std::size_t(kCols) * kRows);
    for (int row = 0; row < kRows; ++row)
        for (int col = 0; col < kCols; ++col) colours[std::size_t(row * kCols + col)] = cell_colours(d, col, row);
    auto fg_of = [&](std::size_t i) { return img[i * 2 + 1] & 15; };
    auto bg_of = [&](std::size_t i) { return img[i * 2 + 1] >> 4 & 7; };

    Shown shown;
    std::map<int, std::map<std::uint32_t, int>> votes;
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const char32_t c = cp866::to_unicode[img[i * 2]];
        if ((c == U' ' || c == U'\u00A0') && colours[i].size() == 1) ++votes[bg_of(i)][colours[i][0].first];
    }
    elect(votes, shown.bg);
    // The other colour of a two-colour cell whose one colour is known.
    auto other = [&](std::size_t i, std::uint32_t known) -> const std::uint32_t * {
        if (colours[i].size() != 2 || !known) return nullptr;
        for (int k = 0; k < 2; ++k)
            if ((colours[i][std::size_t(k)].first | kKnown) == known) return &colours[i][std::size_t(1 - k)].first;
        return nullptr;
    };
    votes.clear();
    for (std::size_t i = 0; i < colours.size(); ++i)
        if (const std::uint32_t *rgb = other(i, shown.bg[bg_of(i)])) ++votes[fg_of(i)][*rgb];
    elect(votes, shown.fg);
    votes.clear();
    for (std::size_t i = 0; i < colours.size(); ++i)
        if (const std::uint32_t *rgb = other(i, shown.fg[fg_of(i)])) ++votes[bg_of(i)][*rgb];
    elect(votes, shown.bg);

    std::map<std::uint32_t, int> backgrounds;  // colour shown -> how many backgrounds show as it
    for (std::uint32_t rgb : shown.bg)
        if (rgb) ++backgrounds[rgb];

    int disagree = 0, wrong = 0;
    std::string cells;
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const std::uint32_t fg = shown.fg[fg_of(i)], bg = shown.bg[bg_of(i)];
        int unknown = !fg + !bg, strange = bg && backgrounds[bg] > 1 ? 2 : 0;
        bool exact = true;
        std::string found;
        for (const auto &[rgb, n] : colours[i]) {
            strange += (rgb | kKnown) != fg && (rgb | kKnown) != bg;
            exact = exact && (rgb == vga::rgb[std::size_t(fg_of(i))] || rgb == vga::rgb[std::size_t(bg_of(i))]);
            found.append(" ").append(hex(rgb));
        }
        disagree += strange > unknown;
        if (!exact && ++wrong <= 3)
            cells += where(int(i % kCols), int(i / kCols)) + ": " + hex(vga::rgb[std::size_t(fg_of(i))]) + " on " +
                     hex(vga::rgb[std::size_t(bg_of(i))]) + ", shows" + found + "\n";
    }
    if (disagree > int(colours.size()) / 100) {
        std::printf("not the expected screen: %d of the 2000 cells show other colours than it has\n", disagree);
        return 2;
    }
    if (wrong == 0) return 0;
    for (int b = 0; b < 8; ++b)
        if (shown.bg[b] && (shown.bg[b] & ~kKnown) != vga::rgb[std::size_t(b)])
            std::printf("the background %s shows as %s\n", hex(vga::rgb[std::size_t(b)]).c_str(),
                        hex(shown.bg[b] & ~kKnown).c_str());
    for (int f = 0; f < 16; ++f)
        if (shown.fg[f] && (shown.fg[f] & ~kKnown) != vga::rgb[std::size_t(f)])
            std::printf("the foreground %s shows as %s\n", hex(vga::rgb[std::size_t(f)]).c_str(),
                        hex(shown.fg[f] & ~kKnown).c_str());
    std::printf("%s%d of the 2000 cells show other colours than their VGA ones\n", cells.c_str(), wrong);
    return 1;
}

bool write_png(const Dump &d, const char *name) {
    std::vector<std::uint8_t> rgb;
    rgb.reserve(d.px.size() * 3);
    for (std::uint32_t p : d.px) {
        rgb.push_back(std::uint8_t(p >> 16));
        rgb.push_back(std::uint8_t(p >> 8));
        rgb.push_back(std::uint8_t(p));
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(d.width);
    image.height = png_uint_32(d.height);
    image.format = PNG_FORMAT_RGB;
    const bool ok = png_image_write_to_file(&image, name, 0, rgb.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return ok;
}

int number(const char *text, int low, int high) {
    char *end = nullptr;
    const long n = std::strtol(text, &end, 10);
    if (*text == '\0' || *end != '\0' || n < low || n > high)
        fail(std::string("not a number from ") + std::to_string(low) + " to " + std::to_string(high) + ": " + text);
    return int(n);
}

}  // namespace

int main(int argc, char **argv) {
    const std::string what = argc > 1 ? argv[1] : "";
    if (what == "match" && argc == 4) {
        const Dump d = read_dump(argv[2]);
        const std::vector<std::uint8_t> img = read_file(argv[3]);
        if (img.size() != std::size_t(kCols) * kRows * 2) fail(std::string(argv[3]) + " is not a screen image");
        return match(d, img);
    }
    if (what == "cell" && argc == 5) {
        const Dump d = read_dump(argv[2]);
        std::string out;
        for (const auto &[rgb, n] : cell_colours(d, number(argv[3], 1, kCols) - 1, number(argv[4], 1, kRows) - 1))
            out.append(out.empty() ? "" : " ").append(hex(rgb));
        std::printf("%s\n", out.c_str());
        return 0;
    }
    if (what == "row" && argc == 4) {
        const Dump d = read_dump(argv[2]);
        const int row = number(argv[3], 1, kRows) - 1;
        for (int y = row * d.cell_height; y < (row + 1) * d.cell_height; ++y) {
            std::string line;
            for (int x = 0; x < d.width; ++x) line += hex(d.at(x, y));
            std::printf("%s\n", line.c_str());
        }
        return 0;
    }
    if (what == "png" && argc == 4) {
        if (!write_png(read_dump(argv[2]), argv[3])) fail(std::string("cannot write ") + argv[3]);
        return 0;
    }
    std::fprintf(stderr, "usage: vegu_xwd_cells match DUMP SCREEN | cell DUMP COL ROW | row DUMP ROW | png DUMP FILE\n");
    return 3;
}
