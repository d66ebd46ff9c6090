/*
 * Chooses colours and glyphs for a stream once, in text_out, and renders code page 866 text from
 * that choice in shown and painted.
 */
#include "platform/text/text_out.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/terminal/environment.h"

namespace platform {

std::optional<term::Colours> text_colours(bool terminal, const char *no_color, const term::ColourSigns &signs) {
    if (!terminal || (no_color && *no_color)) return std::nullopt;
    // Lines of text take the exact colours or the sixteen everyone has, nothing in between.
    if (term::colours_for(signs) == term::Colours::True) return term::Colours::True;
    return term::Colours::Ansi16;
}

TextOut text_out(std::FILE *f) {
    TextOut o;
    const bool terminal = ::isatty(::fileno(f)) == 1;
    // Empty signs do for a non-terminal: text_colours returns none before it looks at them.
    o.colours = text_colours(terminal, std::getenv("NO_COLOR"), terminal ? term::colour_signs() : term::ColourSigns{});
    o.glyphs = term::glyphs_for(term::locale_codeset().c_str());
    return o;
}

std::string shown(const TextOut &o, std::string_view cp866) {
    std::string out;
    // One input byte may add several output bytes, so the result's length is no column count.
    for (const char c : cp866) out += o.glyphs[static_cast<unsigned char>(c)];
    return out;
}

std::string painted(const TextOut &o, std::string_view cp866, int fg, int bg) {
    // Without colours no escape sequence is written, not even the closing reset.
    if (!o.colours) return shown(o, cp866);
    return term::pair_sgr(*o.colours, fg, bg) + shown(o, cp866) + "\x1b[0m";
}

}  // namespace platform
