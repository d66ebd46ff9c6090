// The memory the system has available, as the kernel's /proc/meminfo gives it.
#pragma once

#include <cstdint>

namespace term {

// MemAvailable of the file, in bytes rounded down to a whole MiB; 0 where the file cannot be
// read or has no such line.
std::uint64_t available_memory(const char *meminfo = "/proc/meminfo");

}  // namespace term
