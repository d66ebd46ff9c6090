// What a person with a colour-vision deficiency sees of a colour, and the WCAG contrast that
// the check and the palettes are measured by.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/colour_vision.h"
#include "platform/vga.h"

namespace {

using vision::Kind;

std::string hex(std::uint32_t rgb) {
    char s[8];
    std::snprintf(s, sizeof s, "%06X", unsigned(rgb));
    return s;
}

// The colours seen in place of the primaries, of a VGA colour and of two of the palette's, as
// the published matrices (severity 1.0, in linear RGB, clipped and rounded back to sRGB) give
// them, worked out apart from the program. A matrix entry mistyped, rows and columns swapped,
// or the matrix put on the sRGB values without linearising them, each changes some of these.
TEST(ColourVision, DichromaciesFollowThePublishedMatrices) {
    struct Case {
        std::uint32_t in;
        std::uint32_t protan, deutan, tritan;
    };
    const Case cases[] = {
        {0xFF0000, 0x6D5F00, 0xA39000, 0xFF000F},  // red: dark yellow to protans, ochre to deutans
        {0x00FF00, 0xFFE500, 0xEFD63A, 0x00F7D9},  // green: yellow to both, as red is
        {0x0000FF, 0x0059FF, 0x003DFB, 0x006B96},  // blue: tritans see a dark teal
        {0xAA5500, 0x6E6000, 0x837400, 0xBB4148},  // VGA brown
        {0x5555FF, 0x0076FF, 0x0066FC, 0x0082A3},  // VGA light blue
        {0xFFFF55, 0xFFF53B, 0xFFFA61, 0xFFEFDD},  // VGA yellow: near white to tritans
    };
    for (const Case &c : cases) {
        EXPECT_EQ(hex(vision::seen(c.in, Kind::Protan)), hex(c.protan)) << hex(c.in) << " protan";
        EXPECT_EQ(hex(vision::seen(c.in, Kind::Deutan)), hex(c.deutan)) << hex(c.in) << " deutan";
        EXPECT_EQ(hex(vision::seen(c.in, Kind::Tritan)), hex(c.tritan)) << hex(c.in) << " tritan";
    }
}

// Each row of the matrices adds up to 1: a grey is seen as itself by every kind, and normal
// vision changes nothing.
TEST(ColourVision, GreysStayAndNormalVisionChangesNothing) {
    for (const std::uint32_t grey : {0x000000u, 0x555555u, 0x808080u, 0xAAAAAAu, 0xFFFFFFu})
        for (const Kind k : vision::kSimulated) EXPECT_EQ(hex(vision::seen(grey, k)), hex(grey)) << vision::word(k);
    for (const std::uint32_t c : vga::rgb) EXPECT_EQ(vision::seen(c, Kind::Normal), c);
    EXPECT_EQ(vision::vga_seen(Kind::Normal), vga::rgb);
    EXPECT_EQ(hex(vision::vga_seen(Kind::Deutan)[4]), hex(vision::seen(0xAA0000, Kind::Deutan)));
}

// Without colour vision a colour is a grey of its own luminance: pure red, whose luminance is
// 0.2126, is 7F7F7F; the luminance stays within a rounding step for every VGA colour.
TEST(ColourVision, AchromatopsiaKeepsTheLuminanceAlone) {
    EXPECT_EQ(hex(vision::seen(0xFF0000, Kind::Achromat)), "7F7F7F");
    EXPECT_EQ(hex(vision::seen(0x00FF00, Kind::Achromat)), "DCDCDC");
    EXPECT_EQ(hex(vision::seen(0x0000FF, Kind::Achromat)), "4C4C4C");
    for (const std::uint32_t c : vga::rgb) {
        const std::uint32_t g = vision::seen(c, Kind::Achromat);
        EXPECT_TRUE((g >> 16) == (g & 0xFF) && (g >> 8 & 0xFF) == (g & 0xFF)) << hex(c) << " -> " << hex(g);
        EXPECT_NEAR(vision::luminance(g), vision::luminance(c), 0.005) << hex(c);
    }
}

// WCAG 2's own figures: 21:1 at most, 1:1 for a colour on itself, and the grey that just
// passes 4.5:1 on white, 767676 (4.54), where 777777 (4.48) fails.
TEST(ColourVision, ContrastIsWcags) {
    EXPECT_DOUBLE_EQ(vision::contrast(0x000000, 0xFFFFFF), 21.0);
    EXPECT_DOUBLE_EQ(vision::contrast(0xFFFFFF, 0x000000), 21.0);
    EXPECT_DOUBLE_EQ(vision::contrast(0xAA0000, 0xAA0000), 1.0);
    EXPECT_NEAR(vision::contrast(0x767676, 0xFFFFFF), 4.54, 0.005);
    EXPECT_NEAR(vision::contrast(0x777777, 0xFFFFFF), 4.48, 0.005);
    EXPECT_NEAR(vision::luminance(0xFF0000), 0.2126, 1e-9);
}

TEST(ColourVision, KindsByTheirWords) {
    for (const Kind k : vision::kSimulated) EXPECT_EQ(vision::kind_named(vision::word(k)), k);
    EXPECT_STREQ(vision::condition(Kind::Deutan), "deuteranopia");
    for (const char *w : {"normal", "all", "Deutan", "deuteranopia", ""}) EXPECT_FALSE(vision::kind_named(w)) << w;
}

}  // namespace
