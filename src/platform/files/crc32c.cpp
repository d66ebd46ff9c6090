#include "platform/files/crc32c.h"

#include <array>

namespace platform {

namespace {

// The remainder of each byte, the polynomial reflected (0x82F63B78), made once at compile time.
constexpr std::array<std::uint32_t, 256> kTable = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = c & 1 ? 0x82F63B78u ^ (c >> 1) : c >> 1;
        t[n] = c;
    }
    return t;
}();

}  // namespace

std::uint32_t crc32c(std::string_view bytes, std::uint32_t crc) {
    crc = ~crc;
    for (const char b : bytes) crc = kTable[(crc ^ std::uint8_t(b)) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

}  // namespace platform
