/*
 * Judges a terminal by its TERM name and the entry already looked up for it.
 */
#include "platform/terminal/terminfo.h"

#include <cstring>

namespace term {

std::string refusal(const char *term, const terminfo::Entry &info) {
    const std::string t = term ? term : "";
    const std::string need = "vegu-colour needs a terminal that places the cursor and shows colours";
    if (t.empty()) return "TERM is not set; " + need;
    // The name dumb is refused even without an entry; other names need a found entry that is
    // generic or lacks cup.
    if (t == "dumb" || (info.found && (info.generic || !info.cursor)))
        return "the terminal type TERM=" + t + " cannot place the cursor; " + need + " (such as xterm-256color)";
    return {};
}

bool linux_console(const char *term) { return term && std::strcmp(term, "linux") == 0; }

}  // namespace term
