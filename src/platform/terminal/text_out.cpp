/*
 * Works out from the locale and the environment how text on a stream should look, and turns code
 * page 866 bytes into it. text_out stores the glyph table and the optional colours in a TextOut,
 * which shown and painted then read without asking the environment again.
 */
#include "platform/terminal/text_out.h"

#include <langinfo.h>
#include <locale.h>
#include <unistd.h>

#include <cstdlib>

namespace platform {

std::string locale_codeset() {
    // The empty name picks the locale from the user's environment; the process's global locale
    // stays untouched.
    locale_t loc = ::newlocale(LC_CTYPE_MASK, "", locale_t(0));
    if (loc == locale_t(0)) return "ANSI_X3.4-1968";
    // Copied before freelocale, since the returned string may belong to loc.
    std::string cs = ::nl_langinfo_l(CODESET, loc);
    ::freelocale(loc);
    return cs;
}

term::ColourSigns colour_signs() {
    term::ColourSigns s;
    s.term = std::getenv("TERM");
    s.colorterm = std::getenv("COLORTERM");
    s.in_screen = term::in_gnu_screen(std::getenv("STY"), s.term, std::getenv("TMUX"));
    const char *tmux = std::getenv("TMUX");
    // An empty TMUX counts as unset, and screen wins where both seem present.
    s.in_tmux = !s.in_screen && tmux && *tmux;
    s.info = terminfo::lookup(s.term);
    return s;
}

std::optional<term::Colours> text_colours(bool terminal, const char *no_color, const term::ColourSigns &signs) {
    if (!terminal || (no_color && *no_color)) return std::nullopt;
    // Lines of text take the exact colours or the sixteen everyone has, nothing in between.
    if (term::colours_for(signs) == term::Colours::True) return term::Colours::True;
    return term::Colours::Ansi16;
}

TextOut text_out(std::FILE *f) {
    TextOut o;
    const bool terminal = ::isatty(::fileno(f)) == 1;
    o.colours = text_colours(terminal, std::getenv("NO_COLOR"), terminal ? colour_signs() : term::ColourSigns{});
    o.glyphs = term::glyphs_for(locale_codeset().c_str());
    return o;
}

std::string shown(const TextOut &o, std::string_view cp866) {
    std::string out;
    // Where char is signed, byte 0x80 would index -128 without the cast; with it, 128.
    for (const char c : cp866) out += o.glyphs[static_cast<unsigned char>(c)];
    return out;
}

std::string painted(const TextOut &o, std::string_view cp866, int fg, int bg) {
    if (!o.colours) return shown(o, cp866);
    return term::pair_sgr(*o.colours, fg, bg) + shown(o, cp866) + "\x1b[0m";
}

}  // namespace platform
