/*
 * Copies the needed capabilities out of terminfo into a plain Entry, so that nothing of the
 * library's state outlives the call.
 */
#include "platform/terminal/terminfo_db.h"

#include <curses.h>
#include <term.h>

namespace terminfo {

Entry lookup(const char *term) {
    Entry e;
    if (!term || !*term) return e;
    int err = 0;
    // Looked up without a terminal: file descriptor -1 asks for no sizes.
    if (setupterm(term, -1, &err) != OK || err != 1) return e;
    e.found = true;
    auto flag = [](const char *name) { return tigetflag(const_cast<char *>(name)) > 0; };
    auto has_string = [](const char *name) {
        const char *s = tigetstr(const_cast<char *>(name));
        // tigetstr has two failure values: null for an absent capability and -1 for a name that is
        // not a string capability.
        return s != nullptr && s != reinterpret_cast<char *>(-1);
    };
    e.generic = flag("gn");
    e.cursor = has_string("cup");
    const int colors = tigetnum(const_cast<char *>("colors"));
    e.colors = colors > 0 ? colors : -1;
    e.direct = flag("RGB") || flag("Tc") || has_string("setrgbf");
    e.erase = flag("bce") && has_string("ech");
    e.repeat = has_string("rep");
    e.shift = (has_string("ich") || has_string("ich1")) && (has_string("dch") || has_string("dch1"));
    // Frees what setupterm allocated, so every capability must be read before this.
    del_curterm(cur_term);
    return e;
}

}  // namespace terminfo
