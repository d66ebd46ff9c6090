/*
 * Builds a temporary locale to learn the codeset, and gathers colour signs from environment
 * variables and terminfo.
 */
#include "platform/terminal/environment.h"

#include <langinfo.h>
#include <locale.h>

#include <cstdlib>

namespace term {

std::string locale_codeset() {
    locale_t loc = ::newlocale(LC_CTYPE_MASK, "", locale_t(0));
    if (loc == locale_t(0)) return "ANSI_X3.4-1968";
    // Copied before freelocale, which may invalidate the returned pointer.
    std::string cs = ::nl_langinfo_l(CODESET, loc);
    ::freelocale(loc);
    return cs;
}

ColourSigns colour_signs() {
    ColourSigns s;
    s.term = std::getenv("TERM");
    s.colorterm = std::getenv("COLORTERM");
    s.in_screen = in_gnu_screen(std::getenv("STY"), s.term, std::getenv("TMUX"));
    const char *tmux = std::getenv("TMUX");
    // GNU screen takes precedence; an empty TMUX counts as unset.
    s.in_tmux = !s.in_screen && tmux && *tmux;
    s.info = terminfo::lookup(s.term);
    return s;
}

}  // namespace term
