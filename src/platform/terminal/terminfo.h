// The terminal's type: whether the program can run on it at all, from the type and its terminfo
// entry, and whether it is the Linux console.
#pragma once

#include <string>

#include "platform/terminal/terminfo_db.h"

namespace term {

// Why the program cannot show its screen on the terminal type term, in one line; empty when it
// can. A type missing from the database is given the benefit of the doubt: most terminals speak
// the common sequences.
std::string refusal(const char *term, const terminfo::Entry &info);

// Whether the terminal type term (TERM; null when not set) is the Linux console, which has
// colours of its own and no window title, meta setting, keyboard protocol or mouse reports.
bool linux_console(const char *term);

}  // namespace term
