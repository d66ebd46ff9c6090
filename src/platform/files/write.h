// The platform's one write loop: all of a buffer to a descriptor, for the terminal's output and
// the files' contents alike.
#pragma once

#include <cstddef>
#include <sys/types.h>

namespace platform {

// Writes all n bytes and returns 0, or the error that stopped the writing (EIO for a write
// that takes nothing). A write cut short by a signal goes on. A descriptor that does not block
// and is full (EAGAIN) is waited for; with limit_ms >= 0, for at most that long in all, after
// which the rest is given up (ETIMEDOUT). Async-signal-safe.
//   write_all     to a stream, where it stands
//   write_all_at  to a file, from offset `at` on; the file's own offset stays
int write_all(int fd, const void *bytes, std::size_t n, int limit_ms = -1);
int write_all_at(int fd, const void *bytes, std::size_t n, off_t at);

}  // namespace platform
