// The seam's own rules, the same for every backend.
#include <gtest/gtest.h>

#include "platform/backend.h"

namespace {

// The first scan line as the video BIOS takes it; the program sets 0x20 (no cursor), 6-7
// (the line) and 3-7 (the block).
TEST(CursorShape, FirstScanLineDecidesHiddenLineOrBlock) {
    using platform::CursorShape;
    struct Case {
        int first;
        CursorShape shape;
    };
    const Case cases[] = {
        {0x20, CursorShape::Hidden}, {0x26, CursorShape::Hidden}, {0x3F, CursorShape::Hidden},
        {0x00, CursorShape::High},   {0x03, CursorShape::High},   {0x05, CursorShape::High},
        {0x06, CursorShape::Low},    {0x07, CursorShape::Low},    {0x1F, CursorShape::Low},
    };
    for (const Case &c : cases)
        EXPECT_EQ(platform::cursor_shape_of(std::uint8_t(c.first)), c.shape) << "first scan line " << c.first;
}

}  // namespace
