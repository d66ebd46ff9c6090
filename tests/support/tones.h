// Test support: the tones in a 16-bit mono PCM WAV file, found by their zero crossings, for the
// tests of what the runner and the sound card play.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vt {

struct Wav {
    unsigned rate = 0;  // 0: the bytes are no 16-bit mono PCM WAV file
    std::vector<std::int16_t> samples;
};
// The samples of the file's data chunk, to the end of the bytes where the header gives no
// length.
Wav read_wav(const std::string &bytes);

// A tone: a square wave of one frequency, from its start, in milliseconds from the file's.
struct FoundTone {
    double at_ms, ms, hz;
};
// The tones, in order: each run of half periods of about the same length is one tone; a tone
// ends at the next of another length, or at silence (zero samples).
std::vector<FoundTone> tones_in(const Wav &w);

// The tones as a failure message shows them: "1000 Hz 20.0 ms at 1.0 ms", a line each.
std::string shown(const std::vector<FoundTone> &tones);

// The title screens' tune `tunes` times over: 1000, 1300, 1000 and 1700 Hz, 20 ms each, one
// after the other without a pause; each within 2 % of its frequency and 2 ms of its length.
::testing::AssertionResult plays_the_tune(const std::vector<FoundTone> &tones, int tunes);

}  // namespace vt
