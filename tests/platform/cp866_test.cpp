/*
 * Checks the CP866 table against the system's iconv for the upper half, against fixed glyphs for
 * some bytes below it, and the compile-time encoding of literals against known bytes.
 */
#include <gtest/gtest.h>

#include <iconv.h>

#include <string>

#include "platform/cp866.h"

namespace {

TEST(Cp866, UpperHalfAgreesWithTheSystemIconv) {
    iconv_t cd = iconv_open("UTF-32LE", "CP866");
    ASSERT_NE(cd, (iconv_t)-1);
    for (int b = 0x80; b <= 0xFF; ++b) {
        char in[1] = {char(b)};
        // UTF-32LE output carries no byte order mark, so on a little-endian machine the four bytes
        // written here are the code point itself.
        char32_t out = 0;
        char *ip = in, *op = reinterpret_cast<char *>(&out);
        std::size_t il = 1, ol = sizeof out;
        ASSERT_NE(iconv(cd, &ip, &il, &op, &ol), std::size_t(-1)) << std::hex << b;
        EXPECT_EQ(cp866::to_unicode[std::size_t(b)], out) << "byte 0x" << std::hex << b;
    }
    iconv_close(cd);
}

TEST(Cp866, ScreenGlyphsOfTheControlBytes) {
    EXPECT_EQ(cp866::to_unicode[0x00], U' ');
    EXPECT_EQ(cp866::to_unicode[0x10], U'►');
    EXPECT_EQ(cp866::to_unicode[0x11], U'◄');
    EXPECT_EQ(cp866::to_unicode[0x1E], U'▲');
    EXPECT_EQ(cp866::to_unicode[0x7F], U'⌂');
    EXPECT_EQ(cp866::to_unicode['A'], U'A');
}

TEST(Cp866, LiteralsAreEncodedAtCompileTime) {
    static_assert(cp866::from_unicode(U' ') == 0x20);
    // A character that has no CP866 byte gives -1, which no byte value can equal.
    static_assert(cp866::from_unicode(U'€') == -1);
    EXPECT_EQ(std::string("; основной экран"_866), "\x3B\x20\xAE\xE1\xAD\xAE\xA2\xAD\xAE\xA9\x20\xED\xAA\xE0\xA0\xAD");
    EXPECT_EQ(std::string("╔═►"_866), "\xC9\xCD\x10");
}

}  // namespace
