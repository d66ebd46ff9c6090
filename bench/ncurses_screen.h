// The baseline for the terminal's bytes: an ncursesw program that draws the same frames, each
// cell as term::shown_cell shows it (blink drawn as the frame writer draws it, no A_BLINK),
// the same characters in UTF-8, a colour pair for each VGA pair, and one refresh() per frame.
#pragma once

#include <string>
#include <vector>

#include "terminal_frames.h"

namespace bench {

struct NcursesRun {
    std::string setup;                // what newterm wrote before the first frame
    std::vector<std::string> frames;  // what each refresh() wrote, frame by frame
    std::string error;                // why ncurses could not draw them; empty when it did
};

// The frames drawn by ncurses for a terminal of type `terminal` (e.g. xterm-256color, which
// has 256 colours) of 80 x 25 cells, its output going to a temporary file. Colours as in mode
// X256 (the xterm-256 colour nearest to each VGA colour) or Ansi16 (the sixteen ANSI colours).
NcursesRun draw_with_ncurses(const std::vector<Frame> &frames, bool blink_on, term::Colours mode, const char *terminal);

}  // namespace bench
