// The terminal input decoder on arbitrary byte streams. The first byte chooses where the rest
// is cut; the rest is decoded once whole and once fed in those pieces, as reads from the
// terminal bring it, keeping what NeedMore left for the next piece. Besides what the sanitizers
// find: both give the same keys and mouse reports; every step uses at least one byte and no
// more than it has; every key is a 16-bit code or the break key; every mouse report has a
// place of the terminal, and once on the screen (with a centring the first byte chooses) is
// carried whole by its code; once the wait for more has run out nothing needs more. What is no
// key is read as an answer to the start-up probe, and what needs more looked at as the start of
// one, for the sanitizers.
#include <cstdint>
#include <random>
#include <span>
#include <vector>

#include "fuzz_input.h"
#include "platform/backend.h"
#include "platform/mouse.h"
#include "platform/terminal/decode.h"

namespace {

// A key, or a mouse report (key 0).
struct Event {
    int key;
    term::MouseReport mouse;
    bool operator==(const Event &) const = default;
};

// Decodes what `input` holds, appending the keys and mouse reports to `events`, and leaves in it
// the bytes of a key not complete yet; with timed_out, the wait for the rest is over and nothing
// is left. `left` and `top` place the screen on the terminal.
void decode_all(std::vector<std::uint8_t> &input, bool timed_out, int left, int top, std::vector<Event> &events) {
    std::size_t i = 0;
    while (i < input.size()) {
        const std::span<const std::uint8_t> rest = std::span(input).subspan(i);
        const term::Decoded d = term::decode_key(rest, timed_out);
        if (d.what == term::Decode::NeedMore) {
            FUZZ_CHECK(!timed_out);
            FUZZ_CHECK(d.used == 0);
            // Whether it may be an answer cut off, for the sanitizers.
            [[maybe_unused]] const bool answer = term::may_be_answer(rest, rest.size() % 2 == 0);
            break;
        }
        FUZZ_CHECK(d.used >= 1 && d.used <= rest.size());
        if (d.what == term::Decode::Key) {
            FUZZ_CHECK((d.key >= 0 && d.key <= 0xFFFF) || d.key == platform::kBreakKey || d.key == term::kSuspendKey);
            events.push_back({d.key, {}});
        }
        if (d.what == term::Decode::Mouse) {
            FUZZ_CHECK(d.key == 0 && d.mouse.x >= 1 && d.mouse.y >= 1);
            if (const auto m = term::on_screen(d.mouse, left, top))
                FUZZ_CHECK(platform::mouse_of(platform::mouse_code(*m)) == *m);
            events.push_back({0, d.mouse});
        }
        // What is no key may be an answer to the start-up probe.
        if (d.what == term::Decode::NotAKey) {
            term::Answers answers;
            term::take_answer(rest.first(d.used), answers);
        }
        i += d.used;
    }
    input.erase(input.begin(), input.begin() + long(i));
    FUZZ_CHECK(!timed_out || input.empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t cuts = data[0];
    const std::vector<std::uint8_t> stream(data + 1, data + size);

    // Whole: all bytes at once, then the wait for more runs out.
    const int left = cuts % 7, top = cuts % 5;
    std::vector<Event> whole;
    {
        std::vector<std::uint8_t> input = stream;
        decode_all(input, false, left, top, whole);
        decode_all(input, true, left, top, whole);
    }

    // In pieces: 0 cuts after every byte; any other value gives pieces of 1 to (cuts % 16) + 1
    // bytes, from a generator it seeds.
    std::vector<Event> pieces;
    {
        std::minstd_rand rng(cuts);
        std::vector<std::uint8_t> input;
        for (std::size_t at = 0; at < stream.size();) {
            const std::size_t n = cuts == 0 ? 1 : 1 + rng() % (cuts % 16 + 1);
            const std::size_t end = at + n < stream.size() ? at + n : stream.size();
            input.insert(input.end(), stream.begin() + long(at), stream.begin() + long(end));
            decode_all(input, false, left, top, pieces);
            at = end;
        }
        decode_all(input, true, left, top, pieces);
    }
    FUZZ_CHECK(whole == pieces);
    return 0;
}
