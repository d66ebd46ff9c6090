/*
 * Loads a console font and finds the glyph for a character. load_psf gathers the unpacked bytes,
 * and parse_psf picks the parser by the leading magic bytes. The parsers copy the bitmaps and,
 * when the font has a Unicode table, fill the map that glyph_index searches. After a failure the
 * Font may be half filled, so it is to be used only when the result is true.
 */
#include "render/psf_font.h"

#include <zlib.h>

#include <cerrno>
#include <cstring>

#include "platform/cp866.h"

namespace render {

namespace {

constexpr std::size_t kMaxFontFile = 1 << 22;  // far more than any console font

// Built byte by byte, so the machine's own byte order does not matter: 20 00 00 00 (hex) gives 32.
// The caller makes sure that four bytes are there.
std::uint32_t le32(std::span<const std::uint8_t> b, std::size_t at) {
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}

// Version 1: a 4-byte header; 256 or 512 glyphs 8 pixels wide; a table of 16-bit code points
// per glyph, each list ended by 0xFFFF, multi-character sequences after a 0xFFFE.
bool parse_psf1(std::span<const std::uint8_t> b, Font &f, std::string &error) {
    // parse_psf has already seen four bytes, so the header can be read without a test.
    const int mode = b[2];
    f.width = 8;
    f.row_bytes = 1;
    f.height = b[3];
    f.glyph_bytes = f.height;
    f.glyphs = (mode & 0x01) ? 512 : 256;
    const std::size_t size = std::size_t(f.glyphs) * std::size_t(f.glyph_bytes);
    // With 256 glyphs of height 16 the bitmaps take 4096 bytes, so the file needs at least 4100.
    if (f.height == 0 || b.size() < 4 + size) {
        error = "the glyphs are cut short";
        return false;
    }
    f.bitmaps.assign(b.begin() + 4, b.begin() + 4 + std::ptrdiff_t(size));
    // Without a table glyph_of stays empty, which tells glyph_index to go by the byte.
    if (!(mode & 0x06)) return true;
    std::size_t at = 4 + size;
    for (int g = 0; g < f.glyphs; ++g) {
        bool in_sequence = false;
        for (;;) {
            if (at + 2 > b.size()) {
                error = "the Unicode table is cut short";
                return false;
            }
            const unsigned u = unsigned(b[at] | b[at + 1] << 8);
            at += 2;
            if (u == 0xFFFF) break;
            // From here to the end of the glyph's list the code points belong to sequences and are
            // skipped. emplace keeps the first glyph when a code point is listed twice.
            if (u == 0xFFFE) in_sequence = true;
            else if (!in_sequence) f.glyph_of.emplace(char32_t(u), g);
        }
    }
    return true;
}

// Version 2: a header of its own size; glyphs of any size; a table of UTF-8 per glyph, each
// list ended by 0xFF, multi-character sequences after a 0xFE.
bool parse_psf2(std::span<const std::uint8_t> b, Font &f, std::string &error) {
    // The last field read below ends at byte 31.
    if (b.size() < 32) {
        error = "the header is cut short";
        return false;
    }
    const std::uint32_t header = le32(b, 8), flags = le32(b, 12), count = le32(b, 16), charsize = le32(b, 20),
                        height = le32(b, 24), width = le32(b, 28);
    // Rows are padded to whole bytes: a 12 x 24 glyph takes 2 bytes a row, 48 in all. The limits
    // also keep the products below small.
    if (width == 0 || height == 0 || width > 64 || height > 64 || count == 0 || count > 65536 ||
        charsize != height * ((width + 7) / 8)) {
        error = "the header gives no sensible glyph size";
        return false;
    }
    f.width = int(width);
    f.height = int(height);
    f.row_bytes = int((width + 7) / 8);
    f.glyph_bytes = int(charsize);
    f.glyphs = int(count);
    const std::size_t size = std::size_t(count) * charsize;
    // The order matters: the subtraction is done only once the header is known to fit, so it
    // cannot wrap below zero.
    if (header < 32 || b.size() < header || b.size() - header < size) {
        error = "the glyphs are cut short";
        return false;
    }
    f.bitmaps.assign(b.begin() + header, b.begin() + std::ptrdiff_t(header + size));
    if (!(flags & 1)) return true;
    std::size_t at = header + size;
    for (int g = 0; g < f.glyphs; ++g) {
        bool in_sequence = false;
        for (;;) {
            if (at >= b.size()) {
                error = "the Unicode table is cut short";
                return false;
            }
            // 0xFF and 0xFE never occur in UTF-8, so they can be tested before decoding.
            if (b[at] == 0xFF) {
                ++at;
                break;
            }
            if (b[at] == 0xFE) {
                in_sequence = true;
                ++at;
                continue;
            }
            // The loop relies on this call moving `at` past what it read.
            const char32_t c = cp866::next_utf8(reinterpret_cast<const char *>(b.data()), b.size(), at);
            if (!in_sequence && c != U'\uFFFD') f.glyph_of.emplace(c, g);
        }
    }
    return true;
}

}  // namespace

bool parse_psf(std::span<const std::uint8_t> bytes, Font &font, std::string &error) {
    // Starts empty, so that no glyph of an earlier font stays in the map.
    font = Font{};
    if (bytes.size() >= 4 && bytes[0] == 0x36 && bytes[1] == 0x04) return parse_psf1(bytes, font, error);
    if (bytes.size() >= 4 && bytes[0] == 0x72 && bytes[1] == 0xB5 && bytes[2] == 0x4A && bytes[3] == 0x86)
        return parse_psf2(bytes, font, error);
    error = "not a PSF font";
    return false;
}

bool load_psf(const std::string &path, Font &font, std::string &error) {
    // zlib reads a plain file as it is, so one path serves both kinds.
    errno = 0;
    gzFile in = gzopen(path.c_str(), "rb");
    if (!in) {
        // errno was cleared before the open, so zero here means that no system call set it.
        error = std::string("cannot open it: ") + (errno ? std::strerror(errno) : "out of memory");
        return false;
    }
    // The limit holds for the unpacked size: reading stops soon after it is passed, however far a
    // small compressed file would expand.
    std::vector<std::uint8_t> bytes;
    std::uint8_t buf[16384];
    int n;
    while ((n = gzread(in, buf, sizeof buf)) > 0 && bytes.size() <= kMaxFontFile) bytes.insert(bytes.end(), buf, buf + n);
    int zerr = Z_OK;
    const char *message = n < 0 ? gzerror(in, &zerr) : nullptr;
    // Copied before gzclose, which frees the handle that owns the message.
    const std::string reason = message ? message : "";
    gzclose(in);
    if (n < 0) {
        error = "cannot read it: " + reason;
        return false;
    }
    if (bytes.size() > kMaxFontFile) {
        error = "it is too large for a console font";
        return false;
    }
    if (!parse_psf(bytes, font, error)) {
        error = "not a usable PSF font: " + error;
        return false;
    }
    return true;
}

// Tries the character itself, then its look-alikes in order, then '?' and the space, and at last
// glyph 0. It always returns an index, so the caller needs no case for a missing character.
int glyph_index(const Font &font, char32_t c, std::uint8_t byte) {
    // A font may have fewer than 256 glyphs; a byte beyond them gets glyph 0.
    if (font.glyph_of.empty()) return byte < font.glyphs ? byte : 0;
    struct LookAlike {
        char32_t c, like[2];
    };
    // A font with U+25B8 but neither U+25BA nor U+25B6 draws U+25BA with the second choice.
    static constexpr LookAlike look_alikes[] = {
        {U'\u25BA', {U'\u25B6', U'\u25B8'}},  // ► as ▶ ▸
        {U'\u25C4', {U'\u25C0', U'\u25C2'}},  // ◄ as ◀ ◂
        {U'\u00A0', {U' ', U' '}},            // no-break space
        {U'\u2219', {U'\u00B7', U'\u2022'}},  // ∙ as · •
    };
    // Missing is -1, because 0 is a real glyph.
    auto find = [&](char32_t want) {
        const auto it = font.glyph_of.find(want);
        return it == font.glyph_of.end() ? -1 : it->second;
    };
    if (const int g = find(c); g >= 0) return g;
    for (const LookAlike &l : look_alikes)
        if (l.c == c)
            for (char32_t want : l.like)
                if (const int g = find(want); g >= 0) return g;
    for (char32_t want : {U'?', U' '})
        if (const int g = find(want); g >= 0) return g;
    return 0;
}

}  // namespace render
