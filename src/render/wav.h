// The sound of a run as a WAV file: what the program's speaker played, on the runner's clock.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/virtual/virtual_backend.h"

namespace render {

inline constexpr unsigned kWavRate = 48000;  // samples a second, 16-bit, one channel

// The bytes of a 16-bit mono PCM WAV file of the speaker's switchings: each tone a square wave
// from its switching on to the next switching, silence before the first and after the speaker
// is off, to end_ms (or the last switching, if later) on the same clock.
std::string wav_of(const std::vector<platform::Tone> &speaker, std::uint64_t end_ms);

}  // namespace render
