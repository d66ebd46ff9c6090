#include "platform/shown_name.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "platform/cp866.h"

namespace platform {

namespace {

unsigned char byte_at(std::string_view s, std::size_t i) { return static_cast<unsigned char>(s[i]); }

// The length of the well-formed UTF-8 character at s[i]: its lead byte's length when every
// continuation byte follows and the second byte keeps it from being overlong, a surrogate or
// beyond U+10FFFF; 0 when it is not one.
std::size_t character_length(std::string_view s, std::size_t i) {
    const unsigned char c = byte_at(s, i);
    const std::size_t len = cp866::utf8_length(c);
    if (len == 0 || i + len > s.size()) return 0;
    for (std::size_t k = 1; k < len; ++k)
        if ((byte_at(s, i + k) & 0xC0) != 0x80) return 0;
    if (len > 2) {
        const unsigned char d = byte_at(s, i + 1);
        if ((c == 0xE0 && d < 0xA0) || (c == 0xED && d >= 0xA0) || (c == 0xF0 && d < 0x90) || (c == 0xF4 && d >= 0x90))
            return 0;
    }
    return len;
}

// Whether the well-formed character at s[i] is a control: C0 and DEL, or C1 written in UTF-8.
bool control_at(std::string_view s, std::size_t i) {
    const unsigned char c = byte_at(s, i);
    return c < 0x20 || c == 0x7F || (c == 0xC2 && byte_at(s, i + 1) < 0xA0);
}

// Which bytes a terminal may act on (1): C0 controls and DEL, C1 controls written in UTF-8,
// and every byte that is not part of a well-formed UTF-8 character. Empty when there is none.
std::string acting_bytes(std::string_view name) {
    std::string act(name.size(), 0);
    bool any = false;
    for (std::size_t i = 0; i < name.size();) {
        std::size_t len = character_length(name, i);
        const bool ok = len > 0;
        if (!ok) len = 1;
        if (!ok || control_at(name, i)) {
            std::fill(act.begin() + std::ptrdiff_t(i), act.begin() + std::ptrdiff_t(i + len), 1);
            any = true;
        }
        i += len;
    }
    return any ? act : std::string();
}

// One byte inside $'...': the shell's letter for the controls that have one, else octal.
void append_escaped(std::string &out, char c) {
    static const char named[] = "\a\b\t\n\v\f\r";
    static const char letters[] = "abtnvfr";
    const char *at = c == '\0' ? nullptr : std::strchr(named, c);
    out += '\\';
    if (at) {
        out += letters[at - named];
    } else {
        const unsigned char b = static_cast<unsigned char>(c);
        out += char('0' + (b >> 6));
        out += char('0' + (b >> 3 & 7));
        out += char('0' + (b & 7));
    }
}

// A byte the terminal does not act on, inside '...' (opened where it is not yet), or a quote
// as \' (outside it).
void append_plain(std::string &out, bool &quoted, char c) {
    const bool quote = c == '\'';
    if (quoted == quote) out += '\'';
    quoted = !quote;
    if (quote) out += "\\'";
    else out += c;
}

}  // namespace

std::string shown_name(std::string_view name) {
    const std::string act = acting_bytes(name);
    if (act.empty()) return std::string(name);

    // Quoted as a shell reads it back: the plain parts in '...', a quote as \', the rest $'...'.
    std::string out;
    bool quoted = false;
    for (std::size_t i = 0; i < name.size();) {
        if (!act[i]) {
            append_plain(out, quoted, name[i++]);
            continue;
        }
        if (quoted) out += '\'';
        quoted = false;
        out += "$'";
        for (; i < name.size() && act[i]; ++i) append_escaped(out, name[i]);
        out += '\'';
    }
    if (quoted) out += '\'';
    return out;
}

}  // namespace platform
