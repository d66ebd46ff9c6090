// The terminal backend: the program on the terminal it was started in.
#pragma once

#include <string>

#include "platform/colour_vision.h"
#include "platform/terminal/speaker.h"

namespace platform {

// Runs program(argc, argv) on the terminal and gives the terminal back however it ends;
// returns the program's exit code. With a vision other than normal, every colour reaches the
// terminal as that vision sees it, and the terminal's title says so while the program runs.
// Its tones sound as `sound` chooses. Inside GNU screen the mouse is reported only with
// mouse_in_screen. A line `first` that is not empty is said on standard error once the terminal
// is known to be one the program runs on, before it is taken.
int run_terminal(int argc, char **argv, int (*program)(int, char **), vision::Kind seen = vision::Kind::Normal,
                 term::SoundChoice sound = term::SoundChoice::Auto, bool mouse_in_screen = false,
                 const std::string &first = {});

}  // namespace platform
