// CRC-32C (Castagnoli), the checksum a journal proves its bytes with.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

// The CRC-32C of the bytes, continued from `crc` (the CRC of the bytes before them; 0 to
// start). crc32c("123456789") is 0xE3069283.
std::uint32_t crc32c(std::string_view bytes, std::uint32_t crc = 0);

}  // namespace platform
