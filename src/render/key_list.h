// The keys a headless run is typed: a list of key names and mouse events (--type), or a file
// of control-file lines (--keys).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/virtual/virtual_backend.h"

namespace render {

// Parses a --type list: key names, single characters, 0xNNNN codes, mouse events (each the
// codes of the events it stands for), '+' for typed ahead. Returns false and an error message
// on a key it does not know or a mouse event off the screen.
bool parse_key_list(std::string_view list, std::vector<platform::ScriptKey> &out, std::string &error);

// Parses a file's worth of control-file lines into keys; blank lines are passed over. A line
// is read as playback reads it: cut at platform::kLongestLine.
bool parse_key_file(std::string_view text, std::vector<platform::ScriptKey> &out, std::string &error);
// The same, read from the named file a line at a time, so that memory stays bounded whatever
// the file holds (at most a million keys).
bool read_key_file(const char *name, std::vector<platform::ScriptKey> &out, std::string &error);

}  // namespace render
