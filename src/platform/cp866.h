// Code page 866, the character set of every text on the screen and in the files.
// Source files are UTF-8; "..."_866 turns a literal into code page 866 bytes at compile time,
// and to_unicode turns a screen byte into the character a PC screen shows for it.
#pragma once

#include <array>
#include <cstddef>
#include <string>

namespace cp866 {

// The character a PC text screen shows for each byte: a blank for 0x00, and the screen font's
// glyphs for 0x01-0x1F and 0x7F (0x10 ►, 0x11 ◄, 0x1E ▲, ...).
inline constexpr std::array<char32_t, 256> to_unicode = [] {
    std::array<char32_t, 256> t{};
    // clang-format off
    constexpr char32_t low[32] = {
        U' ',     U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
        U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
        U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
        U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC'};
    constexpr char32_t box[48] = {
        U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u2561', U'\u2562', U'\u2556',
        U'\u2555', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u255C', U'\u255B', U'\u2510',
        U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u255E', U'\u255F',
        U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u2567',
        U'\u2568', U'\u2564', U'\u2565', U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B',
        U'\u256A', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u258C', U'\u2590', U'\u2580'};
    constexpr char32_t last[16] = {
        U'\u0401', U'\u0451', U'\u0404', U'\u0454', U'\u0407', U'\u0457', U'\u040E', U'\u045E',
        U'\u00B0', U'\u2219', U'\u00B7', U'\u221A', U'\u2116', U'\u00A4', U'\u25A0', U'\u00A0'};
    // clang-format on
    for (std::size_t i = 0; i < 32; ++i) t[i] = low[i];
    for (std::size_t i = 32; i < 127; ++i) t[i] = char32_t(i);
    t[0x7F] = U'\u2302';
    for (std::size_t i = 0; i < 48; ++i) t[0x80 + i] = char32_t(U'\u0410' + i);  // А-Я, а-п
    for (std::size_t i = 0; i < 48; ++i) t[0xB0 + i] = box[i];
    for (std::size_t i = 0; i < 16; ++i) t[0xE0 + i] = char32_t(U'\u0440' + i);  // р-я
    for (std::size_t i = 0; i < 16; ++i) t[0xF0 + i] = last[i];
    return t;
}();

// The byte that shows character c, or -1 when code page 866 has none. A blank is 0x20.
constexpr int from_unicode(char32_t c) {
    for (int i = 1; i < 256; ++i)
        if (to_unicode[std::size_t(i)] == c) return i;
    return -1;
}

// The length of the UTF-8 sequence that byte b starts: 1 for ASCII, 2 to 4 for a lead byte
// that may start a well-formed character, 0 for any other byte.
constexpr std::size_t utf8_length(unsigned char b) {
    if (b < 0x80) return 1;
    if (b >= 0xC2 && b <= 0xDF) return 2;
    if (b >= 0xE0 && b <= 0xEF) return 3;
    if (b >= 0xF0 && b <= 0xF4) return 4;
    return 0;
}

// Decodes one UTF-8 sequence at s[i]; advances i. Malformed input gives U+FFFD.
constexpr char32_t next_utf8(const char *s, std::size_t n, std::size_t &i) {
    const unsigned char b = static_cast<unsigned char>(s[i++]);
    int more = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    if (more < 0) return U'\uFFFD';
    char32_t c = more == 0 ? b : more == 1 ? (b & 0x1F) : more == 2 ? (b & 0x0F) : (b & 0x07);
    for (; more > 0; --more) {
        if (i >= n || (static_cast<unsigned char>(s[i]) >> 6) != 2) return U'\uFFFD';
        c = (c << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    return c;
}

// Appends character c in UTF-8.
inline void append_utf8(std::string &out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

template <std::size_t N>
struct Utf8Literal {
    char s[N];
    consteval Utf8Literal(const char (&a)[N]) {
        for (std::size_t i = 0; i < N; ++i) s[i] = a[i];
    }
    consteval std::size_t chars() const {
        std::size_t count = 0;
        for (std::size_t i = 0; i < N - 1;) {
            next_utf8(s, N - 1, i);
            ++count;
        }
        return count;
    }
};

template <Utf8Literal L>
struct Encoded {
    static constexpr std::array<char, L.chars() + 1> bytes = [] {
        std::array<char, L.chars() + 1> out{};
        std::size_t o = 0;
        for (std::size_t i = 0; i < sizeof(L.s) - 1;) {
            const int b = from_unicode(next_utf8(L.s, sizeof(L.s) - 1, i));
            if (b < 0) throw "character not in code page 866";  // stops the compilation
            out[o++] = static_cast<char>(b);
        }
        return out;
    }();
};

}  // namespace cp866

// "цвет %d : %s"_866: the literal as a NUL-terminated code page 866 text with static storage.
template <cp866::Utf8Literal L>
constexpr const char *operator""_866() {
    return cp866::Encoded<L>::bytes.data();
}
