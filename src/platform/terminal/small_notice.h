// What a terminal too small for a view of the screen shows in its place.
#pragma once

#include <string>

namespace term {

// The bytes that clear a terminal of cols x rows and show the notice there, its text cut at
// blanks to the terminal's width, as many lines as fit. At the start it says how to leave;
// later, that the run goes on once the terminal is big enough again. It says too how the
// screen shows on fewer than 25 rows, and that "?" lists the keys.
std::string small_notice(int cols, int rows, bool at_start);

}  // namespace term
