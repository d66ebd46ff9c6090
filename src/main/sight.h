// What the user works on, for a terminal that shows only some of the screen's rows.
#pragma once

#include <vector>

#include "platform/platform.h"

// The rows to keep in sight, most important first: every box over the demo screen, the topmost
// first (a message, a help box, a comment being typed, a title screen's box); then, once the
// grid is there, the marker's row, the demo windows that use the current entry, and the info
// bar that names it. Installed with platform::on_sight.
std::vector<platform::RowSpan> InSight();
