// Whether the program can run on the terminal at all, from its type and terminfo entry.
#pragma once

#include <string>

#include "platform/terminal/terminfo_db.h"

namespace term {

// Why the program cannot show its screen on the terminal type term, in one line; empty when it
// can. A type missing from the database is given the benefit of the doubt: most terminals speak
// the common sequences.
std::string refusal(const char *term, const terminfo::Entry &info);

}  // namespace term
