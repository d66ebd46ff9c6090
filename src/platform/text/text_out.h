// Standard output as lines of text, for the commands that answer there without taking the
// terminal: in the character set of the user's locale, and in colour only where a terminal
// shows it and the user has not asked for none (NO_COLOR).
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "platform/terminal/colour_policy.h"
#include "platform/terminal/glyphs.h"

namespace platform {

// How the text written to one stream shows.
struct TextOut {
    std::optional<term::Colours> colours;  // none: plain text
    term::Glyphs glyphs;                   // code page 866 in the locale's character set
};

// The colours of text on a stream: none where it is no terminal or NO_COLOR is set and not
// empty; else the VGA colours themselves where the terminal takes them, and otherwise the
// sixteen ANSI colours.
std::optional<term::Colours> text_colours(bool terminal, const char *no_color, const term::ColourSigns &signs);

// For the stream f, from the process's environment and locale.
TextOut text_out(std::FILE *f);

// Code page 866 text as the stream shows it.
std::string shown(const TextOut &o, std::string_view cp866);

// The same, drawn in foreground fg on background bg (0-15; 8-15 blinking) and followed by the
// terminal's default colours again; plain where the stream takes no colour.
std::string painted(const TextOut &o, std::string_view cp866, int fg, int bg);

}  // namespace platform
