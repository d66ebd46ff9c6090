#include "platform/terminal/glyphs.h"

#include <cstring>
#include <iconv.h>

#include "platform/cp866.h"

namespace term {

namespace {

// The plain ASCII characters that stand in where the codeset has none: the arrows point the
// same way, and the three shades stay three, lighter to darker, so that a half-filled progress
// bar still shows where it stands. The first range that holds a character gives its stand-in,
// so a single character stands before the range it lies in.
struct StandIn {
    char32_t from, to;
    char ascii;
};
constexpr StandIn kStandIns[] = {
    {U'\u2500', U'\u2500', '-'}, {U'\u2550', U'\u2550', '-'},  // ─ ═
    {U'\u2502', U'\u2502', '|'}, {U'\u2551', U'\u2551', '|'},  // │ ║
    {U'\u2500', U'\u257F', '+'},                               // the other box-drawing pieces
    {U'\u25C4', U'\u25C4', '<'}, {U'\u2190', U'\u2190', '<'},  // ◄ ←
    {U'\u25BA', U'\u25BA', '>'}, {U'\u2192', U'\u2192', '>'},  // ► →
    {U'\u25B2', U'\u25B2', '^'}, {U'\u2191', U'\u2191', '^'},  // ▲ ↑
    {U'\u25BC', U'\u25BC', 'v'}, {U'\u2193', U'\u2193', 'v'},  // ▼ ↓
    {U'\u2591', U'\u2591', '.'},                               // ░
    {U'\u2592', U'\u2592', ':'},                               // ▒
    {U'\u2593', U'\u2593', '%'},                               // ▓
    {U'\u2580', U'\u259F', '#'}, {U'\u25A0', U'\u25A0', '#'},  // the other blocks, ■
    {U'\u00A0', U'\u00A0', ' '},                               // no-break space
};

// The stand-in for c: c itself when it is printable ASCII, '?' when nothing stands in.
char stand_in(char32_t c) {
    if (c < 0x7F && c >= 0x20) return char(c);
    for (const StandIn &s : kStandIns)
        if (c >= s.from && c <= s.to) return s.ascii;
    return '?';
}

// The Cyrillic letters of code page 866 in Latin letters, where the character set has no
// Cyrillic: ISO 9, one letter for one letter, so that every cell keeps its column. Where the
// character set lacks the letter with its diacritic, its plain ASCII letter stands in.
struct Latin {
    char32_t iso9;
    char ascii;
};
Latin latin_of(char32_t c) {
    static const std::u32string cyrillic = U"АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯЄЇЎабвгдеёжзийклмнопрстуфхцчшщъыьэюяєїў";
    static const std::u32string iso9 = U"ABVGDEËŽZIJKLMNOPRSTUFHCČŠŜʺYʹÈÛÂÊÏǓabvgdeëžzijklmnoprstufhcčšŝʺyʹèûâêïǔ";
    static const std::string ascii = "ABVGDEEZZIJKLMNOPRSTUFHCCSS\"Y'EUAEIUabvgdeezzijklmnoprstufhccss\"y'euaeiu";
    const std::size_t i = cyrillic.find(c);
    if (i == std::u32string::npos) return {0, 0};
    return {iso9[i], ascii[i]};
}

// What the terminal shows as it is: something, and no control character.
bool printable(const std::string &s) {
    for (const char c : s)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    return !s.empty();
}

}  // namespace

Glyphs glyphs_for(const char *codeset) {
    Glyphs g;
    const bool utf8 = codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
    iconv_t cd = utf8 ? iconv_t(-1) : iconv_open(codeset ? codeset : "ASCII", "UTF-8");
    // The character in the codeset, or nothing where it has none.
    auto convert = [&](char32_t c) {
        std::string u;
        cp866::append_utf8(u, c);
        if (utf8 || cd == iconv_t(-1)) return utf8 ? u : std::string();
        char in[8], outbuf[16];
        std::memcpy(in, u.data(), u.size());
        char *ip = in, *op = outbuf;
        std::size_t il = u.size(), ol = sizeof outbuf;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        const bool ok = iconv(cd, &ip, &il, &op, &ol) != std::size_t(-1) && il == 0;
        return ok ? std::string(outbuf, op) : std::string();
    };
    for (std::size_t b = 0; b < 256; ++b) {
        const char32_t c = cp866::to_unicode[b];
        g[b] = convert(c);
        if (printable(g[b])) continue;
        if (const Latin l = latin_of(c); l.ascii) {
            g[b] = convert(l.iso9);
            if (!printable(g[b])) g[b] = std::string(1, l.ascii);
            continue;
        }
        g[b] = std::string(1, stand_in(c));
    }
    if (cd != iconv_t(-1)) iconv_close(cd);
    return g;
}

}  // namespace term
