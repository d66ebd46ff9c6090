/*
 * Scans a meminfo file for its MemAvailable line.
 */
#include "platform/terminal/meminfo.h"

#include <cstdio>

namespace term {

std::uint64_t available_memory(const char *meminfo) {
    std::FILE *f = std::fopen(meminfo, "r");
    if (!f) return 0;
    char line[256];
    std::uint64_t kb = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "MemAvailable: %lu kB", &kb) == 1) break;
    std::fclose(f);
    // Rounded down to whole MiB, in bytes: 2047 kB gives 1048576; no match gives 0.
    return kb / 1024 * 1024 * 1024;
}

}  // namespace term
