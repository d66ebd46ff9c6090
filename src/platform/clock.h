// The machine's clocks: the calendar where the user is, and a steady count of milliseconds.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace platform {

// Today's date in the user's time zone.
Date local_today();

// Milliseconds on a clock that only goes forward, from some fixed start. Async-signal-safe.
std::uint64_t monotonic_ms();

}  // namespace platform
