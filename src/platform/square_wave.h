// The speaker's sound as samples: a square wave, the shape the PC speaker gives a tone, for
// the sound card and for the runner's recording of what a run played.
#pragma once

#include <cstdint>

namespace platform {

// Loud enough to be heard beside other sounds, far from the loudest a square wave can be.
inline constexpr std::int16_t kSquareAmplitude = 6000;

// Sample k of a tone of hz counted from the tone's start, at rate samples a second: the first
// half of each period high, the second low; 0 for silence (hz 0). Whole periods come out
// exactly, so that the tone's frequency does not drift over a long tone.
inline std::int16_t square_sample(std::uint64_t k, unsigned hz, unsigned rate) {
    if (hz == 0 || rate == 0) return 0;
    return (k * hz * 2 / rate) % 2 == 0 ? kSquareAmplitude : std::int16_t(-kSquareAmplitude);
}

// The number of samples from the start to ms milliseconds later, at rate samples a second.
inline std::uint64_t samples_in(std::uint64_t ms, unsigned rate) { return ms * rate / 1000; }

}  // namespace platform
