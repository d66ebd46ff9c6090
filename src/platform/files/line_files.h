// Control files: read or recorded one line at a time. Every operation that can fail returns
// 0 or an error number (file_errors.h).
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "platform/files/file_errors.h"

namespace platform {

// Opens a file for playback: a regular file only, opened without waiting (a named pipe would
// hold the open until someone writes to it). Null, with err set, when it cannot be.
std::FILE *open_regular_for_reading(const char *name, int &err);

// Creates a file for recording, or empties the regular file of that name; never through a
// symbolic link, never a named pipe or a device, and never into a file that has other names:
// a new file takes the name instead. The stream holds the file's lock until it is closed, so
// that a second recording into it is refused (kBeingRecorded). It is unbuffered: what is
// written reaches the file at once, and a signal that ends the process loses nothing of it.
std::FILE *create_for_recording(const char *name, int &err);

// Writes all n bytes at the end of the stream. A write that fails midway is taken back, so
// that the file never ends in a part of them; where it cannot be, the error is that of taking
// it back.
int append_whole(std::FILE *f, const void *bytes, std::size_t n);

// Closes a stream; 0 or the error the close reported.
int close_stream(std::FILE *f);

// The longest line a control file is read in: a longer one is cut there, and its rest, up to
// its LF, is passed over, so that memory stays bounded whatever the file holds.
inline constexpr std::size_t kLongestLine = 4096;

// Reads the next line, with its LF, into line; false at the end of the file. A line longer
// than kLongestLine comes cut, its rest not read yet: `cut` tells, and skip_line passes over it.
bool read_line(std::FILE *f, std::string &line, bool &cut);
void skip_line(std::FILE *f);

}  // namespace platform
