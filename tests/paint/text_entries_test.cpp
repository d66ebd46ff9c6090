// Which colour entries VEGU shows text in, as the painters paint them: the entries the
// colour-file check and the ready palettes hold to a contrast.
#include <gtest/gtest.h>

#include <set>

#include "common/colours.h"
#include "paint/paint.h"
#include "support/demo.h"
#include "support/screen.h"
#include "wnd/wnd.h"

namespace {

bool letter_or_digit(std::uint8_t ch) {
    return (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
}

// Every demo window painted alone, each entry in an attribute of its own: the entries whose
// cells hold a letter or a digit are exactly those ShownAsText names.
TEST(TextEntries, AreTheEntriesThePaintersWriteLettersIn) {
    vt::DemoTables tables;
    vt::Machine m;
    std::set<int> painted;
    for (int i = 0; i < kDemoWindows; ++i) {
        const int num = vt::paint_demo_window(i);
        const AllWindows &d = WP[i];
        const int cells = (d.x1 - d.x0 + 1) * (d.y1 - d.y0 + 1);
        for (int c = 0; c < cells; ++c) {
            const std::uint8_t ch = wnd_mass[num][2 * c], attr = wnd_mass[num][2 * c + 1];
            if (letter_or_digit(ch)) painted.insert((attr >> 4) * 16 + (attr & 15));
        }
    }
    std::set<int> named;
    for (int e = 0; e < SIZE; ++e)
        if (ShownAsText(e)) named.insert(e);
    EXPECT_EQ(painted, named);
}

}  // namespace
