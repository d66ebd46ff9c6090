// What can go wrong with a file, in numbers and in words: every operation of the file layer
// returns 0 or an error number, the system's (positive) or one of the file layer's own below
// (negative).
#pragma once

#include <cstddef>
#include <string>

namespace platform {

// The file layer's own error numbers, beside the system's (which are all positive).
// A name that leads to something other than a regular file or a directory: a named pipe, a
// device or a socket. Such a file is never read, written over or replaced.
inline constexpr int kNotRegularFile = -1;
// A name that must not lead elsewhere does: a symbolic link.
inline constexpr int kSymbolicLink = -2;
// Another run holds the lock of the directory for longer than a save takes.
inline constexpr int kLockBusy = -3;
// Another run records into the control file.
inline constexpr int kBeingRecorded = -4;
// The numbered backups of a file have reached the highest number they are given.
inline constexpr int kNoNumberLeft = -5;
// The operation needs the lock of the directory, which cannot be had there (the directory
// cannot be opened, or its file system has no locks).
inline constexpr int kNoLock = -6;
// A file to be written in place cannot have its journal: something else lies under the
// journal's name, and the start could not clear it.
inline constexpr int kJournalInTheWay = -7;

// The text for an error number, the system's or the file layer's own, in English.
const char *error_text(int err);

// A line that tells the user a file was not written and why, at most `room` characters:
// lead, then the reason (cut where it would not fit), then a full stop.
std::string failure_line(const char *lead, int err, std::size_t room = 76);

}  // namespace platform
