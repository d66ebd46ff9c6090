// The PNG picture of the screen: its size, the VGA colours of the cells, the glyphs of the
// console font, the blink attribute, and the font's own errors.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/cp866.h"
#include "platform/vga.h"
#include "render/picture.h"
#include "render/picture_screen.h"
#include "render/psf_font.h"
#include "support/screen.h"

namespace {

using render::kCellHeight;
using render::kCellWidth;

render::Font console_font() {
    render::Font f;
    std::string error;
    EXPECT_TRUE(render::load_psf(render::kConsoleFont, f, error))
        << render::kConsoleFont << ": " << error << " (Debian package " << render::kConsoleFontPackage << ")";
    return f;
}

// The colours of one cell's pixels, and its pattern: '#' for pixels in colour `ink`.
std::set<std::uint32_t> cell_colours(const vt::Rgb &p, int col, int row) {
    std::set<std::uint32_t> s;
    for (int y = 0; y < kCellHeight; ++y)
        for (int x = 0; x < kCellWidth; ++x) s.insert(p.at((col - 1) * kCellWidth + x, (row - 1) * kCellHeight + y));
    return s;
}
std::string cell_pattern(const vt::Rgb &p, int col, int row, std::uint32_t ink) {
    std::string s;
    for (int y = 0; y < kCellHeight; ++y) {
        for (int x = 0; x < kCellWidth; ++x)
            s += p.at((col - 1) * kCellWidth + x, (row - 1) * kCellHeight + y) == ink ? '#' : '.';
        s += '\n';
    }
    return s;
}
std::string glyph_pattern(const render::Font &f, int g) {
    std::string s;
    for (int y = 0; y < f.height; ++y) {
        for (int x = 0; x < f.width; ++x) s += render::glyph_pixel(f, g, x, y) ? '#' : '.';
        s += '\n';
    }
    return s;
}
int glyph_of(const render::Font &f, const char *utf8) {
    std::size_t i = 0;
    const char32_t c = cp866::next_utf8(utf8, std::strlen(utf8), i);
    return render::glyph_index(f, c, std::uint8_t(cp866::from_unicode(c)));
}

TEST(Png, KnownScreenInVgaColoursWithTheConsoleFont) {
    std::uint8_t img[platform::kScreenBytes];
    vt::known_screen(img);
    const render::Font font = console_font();
    vt::TempDir d;
    std::string error;
    ASSERT_TRUE(render::write_png(d.file("s.png"), img, font, error)) << error;
    vt::Rgb p;
    ASSERT_TRUE(vt::read_png(d.file("s.png"), p));
    ASSERT_EQ(p.width, 640);
    ASSERT_EQ(p.height, 400);

    // A full block shows its foreground alone, a blank its background alone.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(cell_colours(p, 2 + i, vt::kBarRow), std::set<std::uint32_t>{vga::rgb[std::size_t(i)]})
            << "foreground " << i;
    for (int j = 0; j < 8; ++j)
        EXPECT_EQ(cell_colours(p, 2 + j, vt::kBackRow), std::set<std::uint32_t>{vga::rgb[std::size_t(j)]})
            << "background " << j;
    EXPECT_EQ(cell_colours(p, 1, 25), std::set<std::uint32_t>{vga::rgb[1]});

    // Blink: the background is bits 4-6 (blue, not light blue) and the character is shown.
    const std::uint32_t yellow = vga::rgb[14], blue = vga::rgb[1], white = vga::rgb[15];
    EXPECT_EQ(cell_colours(p, vt::kBlinkCol, vt::kBlinkRow), (std::set<std::uint32_t>{blue, yellow}));
    EXPECT_EQ(cell_pattern(p, vt::kBlinkCol, vt::kBlinkRow, yellow), glyph_pattern(font, glyph_of(font, "X")));

    // The Russian text in its own glyphs, none of them the stand-in '?'.
    const std::string question = glyph_pattern(font, glyph_of(font, "?"));
    std::size_t at = 0;
    for (int col = vt::kTextCol; at < vt::kRussianText.size(); ++col) {
        const std::size_t start = at;
        cp866::next_utf8(vt::kRussianText.data(), vt::kRussianText.size(), at);
        const std::string ch = vt::kRussianText.substr(start, at - start);
        const std::string got = cell_pattern(p, col, vt::kTextRow, yellow);
        EXPECT_EQ(got, glyph_pattern(font, glyph_of(font, ch.c_str()))) << "'" << ch << "' at column " << col;
        EXPECT_NE(got, question) << "'" << ch << "'";
    }

    // Double box lines: two strokes that run through the whole cell, so that cells join.
    const std::string top = cell_pattern(p, 11, 5, white), side = cell_pattern(p, 10, 6, white);
    // Strokes: runs of pixel rows (or columns) that are set at both ends of the cell.
    auto strokes = [](auto through, int n) {
        int count = 0;
        for (int k = 0; k < n; ++k) count += through(k) && (k == 0 || !through(k - 1));
        return count;
    };
    const int across =
        strokes([&](int y) { return top[std::size_t(y * 9)] == '#' && top[std::size_t(y * 9 + 7)] == '#'; }, kCellHeight);
    const int down =
        strokes([&](int x) { return side[std::size_t(x)] == '#' && side[std::size_t(15 * 9 + x)] == '#'; }, kCellWidth);
    EXPECT_EQ(across, 2) << "═ as drawn:\n" << top;
    EXPECT_EQ(down, 2) << "║ as drawn:\n" << side;
}

TEST(Png, ConsoleFontGivesEveryCharacterOfTheCodePageAGlyphOfItsOwn) {
    const render::Font font = console_font();
    ASSERT_EQ(font.width, 8);
    ASSERT_EQ(font.height, 16);
    const int question = render::glyph_index(font, U'?', '?');
    std::map<int, int> byte_of_glyph;
    for (int b = 1; b < 256; ++b) {
        if (b == 0x20 || b == 0xFF) continue;  // the blank and the no-break space look alike
        const int g = render::glyph_index(font, cp866::to_unicode[std::size_t(b)], std::uint8_t(b));
        if (b != '?') {
            EXPECT_NE(g, question) << "byte 0x" << std::hex << b << " has no glyph";
        }
        const auto [it, fresh] = byte_of_glyph.emplace(g, b);
        EXPECT_TRUE(fresh) << std::hex << "bytes 0x" << it->second << " and 0x" << b << " share a glyph";
    }
}

TEST(Png, RunnerPictureIsTheRawScreenOfTheSameRun) {
    vt::TempDir d;
    const vt::Render r = vt::render({"--png", d.file("s.png"), "--raw", d.file("s.raw"), "--", "mode=make", "a"});
    ASSERT_EQ(r.output, "stopped: waiting for a key\n");
    const std::string raw = d.read("s.raw");
    ASSERT_EQ(raw.size(), 4000u);
    vt::Rgb p;
    ASSERT_TRUE(vt::read_png(d.file("s.png"), p));
    ASSERT_EQ(p.width, 640);
    ASSERT_EQ(p.height, 400);

    const std::vector<std::uint8_t> want =
        render::screen_pixels(reinterpret_cast<const std::uint8_t *>(raw.data()), console_font());
    int wrong = 0;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 640; ++x) wrong += p.at(x, y) != vga::rgb[want[std::size_t(y) * 640 + std::size_t(x)]];
    EXPECT_EQ(wrong, 0) << "pixels that differ from the --raw image";

    // " Wrong Command Line. Hit Key to Exit. " in light grey on black from column 21 of row 13;
    // the free-memory readout of row 1 stands on black in black.
    const std::uint32_t grey = vga::rgb[7], black = vga::rgb[0];
    EXPECT_EQ(cell_colours(p, 22, 13), (std::set<std::uint32_t>{black, grey}));
    EXPECT_EQ(cell_colours(p, 21, 13), std::set<std::uint32_t>{black});
    EXPECT_EQ(cell_colours(p, 2, 1), std::set<std::uint32_t>{black});
    EXPECT_EQ(cell_colours(p, 20, 12), (std::set<std::uint32_t>{black, grey})) << "the corner ╔";
}

// A font of the test's own, 8 x 16: a blank, '?', 'A' (a full block) and '▶' (the top half).
std::string small_font(int version, bool gzip, int height = 16) {
    std::vector<std::uint8_t> glyphs(std::size_t(4 * height), 0);
    for (int y = 0; y < height; ++y) glyphs[std::size_t(2 * height + y)] = 0xFF;
    for (int y = 0; y < height / 2; ++y) glyphs[std::size_t(3 * height + y)] = 0xFF;
    glyphs[std::size_t(height + 2)] = 0x3C;  // a mark that tells '?' from the blank
    std::string f;
    auto le32 = [&](std::uint32_t v) {
        for (int k = 0; k < 4; ++k) f += char(v >> (8 * k));
    };
    if (version == 1) {
        // Version 1 always holds 256 glyphs: the rest are blank and draw no character.
        glyphs.resize(std::size_t(256 * height), 0);
        f += "\x36\x04\x02";
        f += char(height);
        f.append(glyphs.begin(), glyphs.end());
        std::vector<unsigned> table = {0x20, 0xFFFF, 0x3F, 0xFFFF, 0x41, 0xFFFE, 0x42, 0x43, 0xFFFF, 0x25B6, 0xFFFF};
        table.insert(table.end(), 252, 0xFFFF);
        for (unsigned u : table) {
            f += char(u & 0xFF);
            f += char(u >> 8);
        }
    } else {
        f += "\x72\xB5\x4A\x86";
        le32(0);
        le32(32);
        le32(1);
        le32(4);
        le32(std::uint32_t(height));
        le32(std::uint32_t(height));
        le32(8);
        f.append(glyphs.begin(), glyphs.end());
        f += " \xFF?\xFF"
             "A\xFE"
             "BC\xFF"
             "\xE2\x96\xB6\xFF";
    }
    if (!gzip) return f;
    vt::TempDir d;
    gzFile out = gzopen(d.file("f.gz").c_str(), "wb");
    gzwrite(out, f.data(), unsigned(f.size()));
    gzclose(out);
    return d.read("f.gz");
}

TEST(Png, FontFromFontOptionInEitherPsfVersionPlainOrCompressed) {
    // A, then B (only in a sequence: missing, drawn as '?'), then the pointer 0x10 (drawn as
    // its look-alike ▶), then 0xFF (a no-break space, drawn as the blank).
    std::uint8_t img[platform::kScreenBytes];
    for (int i = 0; i < platform::kScreenBytes; i += 2) {
        img[i] = ' ';
        img[i + 1] = 0x1E;
    }
    img[0] = 'A';
    img[2] = 'B';
    img[4] = 0x10;
    img[6] = 0xFF;
    const std::uint32_t ink = vga::rgb[14];
    struct Case {
        int version;
        bool gzip;
    };
    for (const Case c : {Case{1, false}, Case{1, true}, Case{2, false}, Case{2, true}}) {
        vt::TempDir d;
        d.write("font", small_font(c.version, c.gzip));
        render::Font f;
        std::string error;
        ASSERT_TRUE(render::load_psf(d.file("font"), f, error)) << error;
        ASSERT_TRUE(render::write_png(d.file("s.png"), img, f, error)) << error;
        vt::Rgb p;
        ASSERT_TRUE(vt::read_png(d.file("s.png"), p));
        const std::string label = "PSF" + std::to_string(c.version) + (c.gzip ? ".gz" : "");
        EXPECT_EQ(cell_pattern(p, 1, 1, ink), glyph_pattern(f, 2)) << label;
        EXPECT_EQ(cell_pattern(p, 2, 1, ink), glyph_pattern(f, 1)) << label;
        EXPECT_EQ(cell_pattern(p, 3, 1, ink), glyph_pattern(f, 3)) << label;
        EXPECT_EQ(cell_pattern(p, 4, 1, ink), glyph_pattern(f, 0)) << label;
    }
}

TEST(Png, WithoutAUsableFontTheRunnerSaysWhatToInstallAndRunsNothing) {
    vt::TempDir d;
    d.write("text", "not a font\n");
    d.write("short", small_font(2, true).substr(0, 40));
    d.write("small", small_font(2, false, 8));
    const std::string fonts[] = {d.file("missing.psf.gz"), d.file("text"), d.file("short"), d.file("small")};
    for (const std::string &font : fonts) {
        const vt::Render r = vt::render_all({"--png", d.file("s.png"), "--font", font, "--", "mode=make", "a"});
        EXPECT_EQ(r.status, 69) << font;
        EXPECT_NE(r.output.find(font), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("console-setup-linux"), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("stopped"), std::string::npos) << "the program does not run: " << r.output;
        EXPECT_FALSE(d.exists("s.png")) << font;
    }
}

}  // namespace
