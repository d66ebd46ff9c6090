// What the process's environment and locale say of the terminal, without asking it: read by
// the terminal backend at start and by the text written on standard output.
#pragma once

#include <string>

#include "platform/terminal/colour_policy.h"

namespace term {

// The codeset of the user's locale, read without changing the program's own locale.
std::string locale_codeset();

// What the environment says of the terminal's colours: TERM, COLORTERM, STY, TMUX and TERM's
// terminfo entry. The terminal is not asked.
ColourSigns colour_signs();

}  // namespace term
