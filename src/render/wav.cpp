#include "render/wav.h"

#include <algorithm>

#include "platform/square_wave.h"

namespace render {

namespace {

void put16(std::string &s, unsigned v) {
    s += char(v & 0xFF);
    s += char((v >> 8) & 0xFF);
}

void put32(std::string &s, std::uint32_t v) {
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
}

}  // namespace

std::string wav_of(const std::vector<platform::Tone> &speaker, std::uint64_t end_ms) {
    if (!speaker.empty()) end_ms = std::max(end_ms, speaker.back().at_ms);
    // A WAV file holds at most 4 GiB, about twelve hours at this rate: a longer run is cut short.
    const std::uint64_t samples = std::min<std::uint64_t>(platform::samples_in(end_ms, kWavRate), (0xFFFFFFFFu - 36) / 2);
    const auto data_bytes = std::uint32_t(samples * 2);

    // The header: RIFF, then the format (PCM, one channel, 16 bits), then the samples.
    std::string s = "RIFF";
    put32(s, 36 + data_bytes);
    s += "WAVEfmt ";
    put32(s, 16);
    put16(s, 1);
    put16(s, 1);
    put32(s, kWavRate);
    put32(s, kWavRate * 2);
    put16(s, 2);
    put16(s, 16);
    s += "data";
    put32(s, data_bytes);
    s.reserve(s.size() + data_bytes);

    // Each switching's tone up to the next one; a tone switched on again at the same
    // frequency goes on without a break in its wave.
    unsigned hz = 0;
    std::uint64_t k = 0, at = 0;
    auto run_to = [&](std::uint64_t to) {
        for (to = std::min(to, samples); at < to; ++at, ++k)
            put16(s, std::uint16_t(platform::square_sample(k, hz, kWavRate)));
    };
    for (const platform::Tone &t : speaker) {
        run_to(platform::samples_in(t.at_ms, kWavRate));
        if (t.hz != hz) k = 0;
        hz = t.hz;
    }
    run_to(samples);
    return s;
}

}  // namespace render
