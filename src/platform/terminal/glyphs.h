// The characters of code page 866 as the terminal's character set shows them.
#pragma once

#include <array>
#include <string>

namespace term {

// What the terminal shows of each code page 866 byte: UTF-8 for a UTF-8 codeset, else the
// character in that codeset (through iconv), or a plain ASCII stand-in where it has none.
// No entry holds a control character; 0x00 shows as a blank.
using Glyphs = std::array<std::string, 256>;
Glyphs glyphs_for(const char *codeset);

}  // namespace term
