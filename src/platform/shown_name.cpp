/*
 * Works in two passes over the bytes of the name. The first sets a flag in act for each byte that
 * must not reach the terminal as it is; the second runs only if a flag was set, and writes the
 * name as adjoining quoted pieces. A name with no flagged byte comes back unquoted, even with
 * spaces or quotes in it.
 */
#include "platform/shown_name.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "platform/cp866.h"

namespace platform {

std::string shown_name(std::string_view name) {
    // Which bytes a terminal may act on: C0 controls and DEL, C1 controls written in UTF-8,
    // and every byte that is not part of a well-formed UTF-8 character.
    std::string act(name.size(), 0);
    bool any = false;
    for (std::size_t i = 0; i < name.size();) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        std::size_t len = cp866::utf8_length(c);
        // The length test comes first, so that the loop below never reads past the end; a
        // character cut short there counts as ill-formed.
        bool ok = len > 0 && i + len <= name.size();
        for (std::size_t k = 1; ok && k < len; ++k) ok = (static_cast<unsigned char>(name[i + k]) & 0xC0) == 0x80;
        if (ok && len > 2) {
            const unsigned char d = static_cast<unsigned char>(name[i + 1]);
            // Refuses overlong forms (E0 80, F0 80), surrogates (ED A0) and values above U+10FFFF
            // (F4 90).
            ok = !(c == 0xE0 && d < 0xA0) && !(c == 0xED && d >= 0xA0) && !(c == 0xF0 && d < 0x90) &&
                 !(c == 0xF4 && d >= 0x90);
        }
        const bool control = ok && (c < 0x20 || c == 0x7F || (c == 0xC2 && static_cast<unsigned char>(name[i + 1]) < 0xA0));
        // Only the first byte of a broken sequence is dropped, so E2 41 flags E2 and still shows
        // the A.
        if (!ok) len = 1;
        if (!ok || control) {
            std::fill(act.begin() + std::ptrdiff_t(i), act.begin() + std::ptrdiff_t(i + len), 1);
            any = true;
        }
        i += len;
    }
    if (!any) return std::string(name);

    // Quoted as a shell reads it back: the plain parts in '...', a quote as \', the rest $'...'.
    std::string out;
    bool quoted = false;
    for (std::size_t i = 0; i < name.size();) {
        const char c = name[i];
        if (!act[i]) {
            // Nothing can be escaped inside '...', so the open piece is closed before the \'.
            if (c == '\'') {
                if (quoted) out += '\'';
                quoted = false;
                out += "\\'";
            } else {
                if (!quoted) out += '\'';
                quoted = true;
                out += c;
            }
            ++i;
            continue;
        }
        if (quoted) out += '\'';
        quoted = false;
        out += "$'";
        for (; i < name.size() && act[i]; ++i) {
            static const char named[] = "\a\b\t\n\v\f\r";
            static const char letters[] = "abtnvfr";
            // strchr also finds the terminating zero, so a NUL byte is kept from it and is written
            // as \000.
            const char *at = name[i] == '\0' ? nullptr : std::strchr(named, name[i]);
            if (at) {
                out += '\\';
                out += letters[at - named];
            } else {
                const unsigned char b = static_cast<unsigned char>(name[i]);
                out += '\\';
                // Always three octal digits: 0x1B gives 0, 3, 3.
                out += char('0' + (b >> 6));
                out += char('0' + (b >> 3 & 7));
                out += char('0' + (b & 7));
            }
        }
        out += '\'';
    }
    if (quoted) out += '\'';
    return out;
}

}  // namespace platform
