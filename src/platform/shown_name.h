// File names as the user's terminal is shown them.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// A file name as a terminal may be shown it: as it is, unless it holds a control character or
// bytes that are no UTF-8, which could colour or move the terminal or break the line; such a
// name is quoted as a shell reads it back, those bytes written as $'\n' or $'\033'.
std::string shown_name(std::string_view name);

}  // namespace platform
