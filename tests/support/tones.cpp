/*
 * Decodes the bytes of a WAV file into samples, recovers the tones of a square wave from them and
 * checks those tones against a fixed tune. Data passes in that order: read_wav fills a Wav,
 * tones_in cuts its samples into runs of one sign and gathers these into FoundTone records, and
 * plays_the_tune judges the records, using shown for its failure messages. Bytes that read_wav
 * rejects leave no samples, and so no tones.
 */
#include "support/tones.h"

#include <cmath>
#include <cstdio>

namespace vt {

namespace {

// The cast to uint8_t comes first because char may be signed: a byte 0x80 would otherwise widen to
// 0xFFFFFF80 and swamp the other byte. The caller keeps at + 1 within the bytes.
unsigned u16(const std::string &b, std::size_t at) {
    return unsigned(std::uint8_t(b[at])) | unsigned(std::uint8_t(b[at + 1])) << 8;
}
std::uint32_t u32(const std::string &b, std::size_t at) { return u16(b, at) | std::uint32_t(u16(b, at + 2)) << 16; }

}  // namespace

Wav read_wav(const std::string &bytes) {
    Wav w;
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) return w;
    unsigned rate = 0;
    bool pcm16 = false;
    // The chunks after the RIFF header: the format, then the samples.
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::string id = bytes.substr(at, 4);
        std::size_t size = u32(bytes, at + 4);
        if (id == "fmt " && at + 24 <= bytes.size()) {
            // Tag 1 is plain PCM. A data chunk met before this one finds pcm16 still false, and
            // the result stays empty.
            pcm16 = u16(bytes, at + 8) == 1 && u16(bytes, at + 10) == 1 && u16(bytes, at + 22) == 16;
            rate = u32(bytes, at + 12);
        } else if (id == "data") {
            if (size == 0 || at + 8 + size > bytes.size()) size = bytes.size() - at - 8;
            if (!pcm16) return w;
            w.rate = rate;
            for (std::size_t i = at + 8; i + 1 < at + 8 + size; i += 2) w.samples.push_back(std::int16_t(u16(bytes, i)));
            return w;
        }
        // RIFF pads a chunk of odd size with a byte that the size leaves out: 5 bytes of content
        // move on by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    return w;
}

std::vector<FoundTone> tones_in(const Wav &w) {
    // The runs of samples of one sign (half periods) and of silence, in order.
    struct Run {
        std::size_t from, length;
        int sign;
    };
    std::vector<Run> runs;
    for (std::size_t i = 0; i < w.samples.size();) {
        const int sign = (w.samples[i] > 0) - (w.samples[i] < 0);
        std::size_t j = i;
        while (j < w.samples.size() && (w.samples[j] > 0) - (w.samples[j] < 0) == sign) ++j;
        runs.push_back({i, j - i, sign});
        i = j;
    }
    // Half periods of about the same length make one tone. Where one tone gives way to the
    // next, the last half period is cut short: alone, it goes with the tone before; run into
    // the next tone's first, it starts that tone but does not count for its frequency.
    std::vector<FoundTone> tones;
    std::vector<std::size_t> halves;  // the lengths of the current tone's whole half periods
    bool open = false;                // a tone is being gathered
    std::size_t from = 0, to = 0;     // its samples
    auto end_tone = [&] {
        if (open && !halves.empty()) {
            double sum = 0;
            for (const std::size_t h : halves) sum += double(h);
            const double rate = w.rate;
            // Two half periods make a period: at 44100 samples a second, 40 halves of 882 samples
            // in all give 44100 * 40 / (2 * 882) = 1000 Hz. The length also covers runs kept out
            // of halves.
            tones.push_back(
                {double(from) * 1000 / rate, double(to - from) * 1000 / rate, rate * double(halves.size()) / (2 * sum)});
        }
        open = false;
        halves.clear();
    };
    auto near = [](std::size_t a, std::size_t b) { return (a > b ? a - b : b - a) <= 1; };
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const Run &run = runs[r];
        if (run.sign == 0) {
            end_tone();
            continue;
        }
        if (open && !halves.empty()) {
            double mean = 0;
            for (const std::size_t h : halves) mean += double(h) / double(halves.size());
            // The extra sample allows for lengths rounded to whole samples: a mean of 22 takes 19
            // to 25, while 17 ends the tone.
            if (std::fabs(double(run.length) - mean) <= 0.1 * mean + 1) {
                halves.push_back(run.length);
                to = run.from + run.length;
                continue;
            }
            if (double(run.length) < mean) {
                to = run.from + run.length;
                end_tone();
                continue;
            }
            end_tone();
        } else if (open) {
            // Only a tone whose first run was run_into has no halves yet; this run gives it its
            // first length.
            halves.push_back(run.length);
            to = run.from + run.length;
            continue;
        }
        open = true;
        from = run.from;
        to = run.from + run.length;
        // Runs of 30, 22 and 22 show a merged start: the last two agree within a sample and the
        // first does not, so 30 stays out of halves.
        const bool run_into = r + 2 < runs.size() && runs[r + 1].sign != 0 && runs[r + 2].sign != 0 &&
                              !near(run.length, runs[r + 1].length) && near(runs[r + 1].length, runs[r + 2].length);
        if (!run_into) halves.push_back(run.length);
    }
    // Samples may end without silence, which leaves the last tone still open.
    end_tone();
    return tones;
}

std::string shown(const std::vector<FoundTone> &tones) {
    std::string s;
    char line[80];
    for (const FoundTone &t : tones) {
        std::snprintf(line, sizeof line, "%.0f Hz %.1f ms at %.1f ms\n", t.hz, t.ms, t.at_ms);
        s += line;
    }
    return s.empty() ? "no tone\n" : s;
}

::testing::AssertionResult plays_the_tune(const std::vector<FoundTone> &tones, int tunes) {
    const double tune[] = {1000, 1300, 1000, 1700};
    if (tones.size() != std::size_t(4 * tunes))
        return ::testing::AssertionFailure() << tones.size() << " tones, not " << 4 * tunes << ":\n" << shown(tones);
    for (std::size_t i = 0; i < tones.size(); ++i) {
        const FoundTone &t = tones[i];
        // The first tone of each tune may come after a pause; testing that first also keeps
        // tones[i - 1] from being read at i = 0.
        const bool follows = i % 4 == 0 || std::fabs(t.at_ms - (tones[i - 1].at_ms + tones[i - 1].ms)) <= 2;
        if (std::fabs(t.hz - tune[i % 4]) > 0.02 * tune[i % 4] || std::fabs(t.ms - 20) > 2 || !follows)
            return ::testing::AssertionFailure() << "tone " << i + 1 << " is not " << tune[i % 4] << " Hz for 20 ms:\n"
                                                 << shown(tones);
    }
    return ::testing::AssertionSuccess();
}

}  // namespace vt
