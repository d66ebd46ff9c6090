// The terminal's entry in the terminfo database, as far as the program needs it. Apart from the
// rest of the terminal backend, whose namespace the database library's header would clash with.
#pragma once

namespace terminfo {

struct Entry {
    bool found = false;    // the entry is in the database
    bool generic = false;  // a generic type ("gn"), such as dumb
    bool cursor = false;   // it can place the cursor ("cup")
    int colors = -1;       // "colors"; -1 when it does not say
    bool direct = false;   // 24-bit colour: the "RGB" or "Tc" flag, or "setrgbf"
    bool erase = false;    // "ech" with back-colour erase ("bce"): erased cells take the colours in force
    bool repeat = false;   // "rep": it repeats the character before
    bool shift = false;    // "ich" or "ich1", and "dch" or "dch1": it inserts and deletes cells
};

// The entry for the terminal type term; nothing found for a type the database does not know,
// or with no database.
Entry lookup(const char *term);

}  // namespace terminfo
