/*
 * Reads the system's calendar and monotonic clocks.
 */
#include "platform/clock.h"

#include <ctime>

namespace platform {

Date local_today() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    ::localtime_r(&t, &tm);
    // tm_year counts from 1900 and tm_mon from 0.
    return Date{tm.tm_year + 1900, tm.tm_mday, tm.tm_mon + 1};
}

std::uint64_t monotonic_ms() {
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    // 2 s and 345678901 ns give 2345.
    return std::uint64_t(t.tv_sec) * 1000 + std::uint64_t(t.tv_nsec) / 1000000;
}

}  // namespace platform
