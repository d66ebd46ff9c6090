// The seam's own rules, the same for every backend.
#include <gtest/gtest.h>

#include <vector>

#include "platform/backend.h"
#include "platform/mouse.h"
#include "platform/virtual/virtual_backend.h"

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

// Mouse events reach the key translation and nothing else: without one, while keys come as
// typed, and where the translation hands one on as it came, the keys around it are read as if
// it had not been.
std::vector<platform::Mouse> seen;  // what the translation was handed
void pass_on(int key, std::vector<int> &into) {
    if (const auto m = platform::mouse_of(key)) seen.push_back(*m);
    into.push_back(key);
}
void click_is_enter(int key, std::vector<int> &into) {
    const auto m = platform::mouse_of(key);
    into.push_back(m && m->kind == platform::MouseKind::Press ? 0x1C0D : key);
}

TEST(KeyTranslation, MouseEventsReachOnlyTheTranslation) {
    const platform::Mouse press{platform::MouseKind::Press, platform::MouseButton::Left, 40, 1};
    const platform::Mouse release{platform::MouseKind::Release, platform::MouseButton::Left, 40, 1};
    struct Case {
        const char *what;
        platform::KeyTranslation translation;
        bool as_typed;
        std::vector<int> keys;  // what bioskey reads
    };
    const Case cases[] = {
        {"no translation", nullptr, false, {0x4800, 0x5000}},
        {"handed on as it came", pass_on, false, {0x4800, 0x5000}},
        {"as typed", click_is_enter, true, {0x4800, 0x5000}},
        {"a press read as Enter", click_is_enter, false, {0x4800, 0x1C0D, 0x5000}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        platform::VirtualBackend b;
        b.keys = {{0x4800}, {platform::mouse_code(press), true}, {platform::mouse_code(release)}, {0x5000}};
        platform::select_backend(&b);
        platform::on_key_translation(c.translation);
        platform::keys_as_typed(c.as_typed);
        seen.clear();
        std::vector<int> keys;
        for (std::size_t i = 0; i < c.keys.size(); ++i) keys.push_back(platform::bioskey(0));
        EXPECT_EQ(keys, c.keys);
        EXPECT_TRUE(b.keys.empty());
        if (c.translation == pass_on) {
            EXPECT_EQ(seen, (std::vector<platform::Mouse>{press, release}));
        }
        platform::select_backend(nullptr);
    }
}

}  // namespace
