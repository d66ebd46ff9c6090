/*
 * Chooses the colour mode and the use of REP by chains of tests in which the first that holds
 * decides, so their order matters. colours_for and worth_probing share says_direct, so a terminal
 * whose signs already promise 24-bit colour is not probed. Nothing is kept between calls.
 */
#include "platform/terminal/colour_policy.h"

#include <string>

#include "platform/terminal/terminfo.h"

namespace term {

namespace {

// Outside GNU screen and tmux: the terminal keeps 24-bit colour.
bool says_direct(const ColourSigns &s) {
    const std::string ct = s.colorterm ? s.colorterm : "", t = s.term ? s.term : "";
    const bool named = t == "st" || t.rfind("st-", 0) == 0 || t == "alacritty";
    return s.answered_direct || s.info.direct || ct == "truecolor" || ct == "24bit" || named;
}

}  // namespace

bool in_gnu_screen(const char *sty, const char *term, const char *tmux) {
    if (sty && *sty) return true;
    const std::string t = term ? term : "";
    return t.rfind("screen", 0) == 0 && !(tmux && *tmux);
}

Colours colours_for(const ColourSigns &s) {
    if (linux_console(s.term)) return Colours::Console;
    const std::string t = s.term ? s.term : "";
    // Inside screen s.info.direct alone counts, even with in_tmux set or COLORTERM truecolor: all
    // after the colon is the other branch.
    if (s.in_screen ? s.info.direct : s.in_tmux || says_direct(s)) return Colours::True;
    // An entry of 88 colours gives Ansi16; one with 0 falls through to the name tests.
    if (s.info.found && s.info.colors > 0) return s.info.colors >= 256 ? Colours::X256 : Colours::Ansi16;
    if (t.find("256") != std::string::npos || t.rfind("xterm", 0) == 0) return Colours::X256;
    return Colours::Ansi16;
}

bool worth_probing(const ColourSigns &s) { return !linux_console(s.term) && !s.in_screen && !s.in_tmux && !says_direct(s); }

Repeat repeat_for(const ColourSigns &s, const Answers &a) {
    if (!a.attributes || s.in_screen || a.gnu_screen || a.mosh) return Repeat::None;
    // in_tmux without a.tmux gives None, even where a.repeats_every is set.
    if (s.in_tmux || a.tmux) return a.tmux ? Repeat::Ascii : Repeat::None;
    return a.repeats_every ? Repeat::Every : Repeat::None;
}

}  // namespace term
