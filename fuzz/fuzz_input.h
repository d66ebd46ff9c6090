// Reading a fuzz input as a sequence of small values; past its end every value is 0, so that
// any input, however short, decodes to something.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz {

class Input {
public:
    Input(const std::uint8_t *data, std::size_t size) : data_(data), size_(size) {}

    bool empty() const { return pos_ >= size_; }
    std::uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    // A value of -128 to 127: off the screen on either side, and every place on it.
    int small() { return static_cast<std::int8_t>(byte()); }
    // A window number: mostly 0-99, sometimes out of range on either side.
    int window() {
        const std::uint8_t b = byte();
        return b < 200 ? b % 100 : static_cast<std::int8_t>(b) * 3;
    }
    // A text of up to 255 bytes, without NUL.
    std::string text() {
        std::string s;
        for (int n = byte(); n > 0 && !empty(); --n) {
            const char c = static_cast<char>(byte());
            s += c == '\0' ? ' ' : c;
        }
        return s;
    }

private:
    const std::uint8_t *data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

// A broken invariant: names it and aborts, which libFuzzer and the replay driver report.
[[noreturn]] inline void fail(const char *what) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}
#define FUZZ_CHECK(cond) ((cond) ? (void)0 : ::fuzz::fail(#cond))

}  // namespace fuzz
