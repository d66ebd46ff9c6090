// The checksum a journal proves its bytes with is the standard CRC-32C, so that its header can
// be checked by any tool that knows it.
#include <gtest/gtest.h>

#include <string>

#include "platform/files/crc32c.h"

namespace {

TEST(Crc32c, GivesTheStandardValues) {
    struct Case {
        std::string bytes;
        std::uint32_t crc;
    };
    const Case cases[] = {
        {"", 0x00000000u},
        {"123456789", 0xE3069283u},
        {std::string(32, '\0'), 0x8A9136AAu},
        {std::string(32, '\xff'), 0x62A8AB43u},
    };
    for (const Case &c : cases) EXPECT_EQ(platform::crc32c(c.bytes), c.crc) << c.bytes.size() << " bytes";
}

TEST(Crc32c, GoesOnFromTheBytesBefore) {
    const std::string all = "VEGU-V5.0 Colour Configuration File\r\n";
    for (std::size_t cut = 0; cut <= all.size(); ++cut)
        EXPECT_EQ(platform::crc32c(all.substr(cut), platform::crc32c(all.substr(0, cut))), platform::crc32c(all)) << cut;
}

}  // namespace
