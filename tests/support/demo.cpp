/*
 * Paints one demo window alone under a palette that tells the colour entries apart; entries reads
 * CM and GM when called, so the palette must be in place before a legend is built.
 */
#include "support/demo.h"

#include "common/colours.h"
#include "paint/paint.h"
#include "wnd/wnd.h"

namespace vt {

void distinct_palette() {
    for (int i = 0; i < SIZE; ++i) {
        CM[i] = char(i % 16);
        GM[i] = char(i / 16);
    }
}

DemoTables::DemoTables() {
    ResetRegistry();
    ResetColours();
    // Comes last, since ResetColours would put the starting colours back over it.
    distinct_palette();
}

DemoTables::~DemoTables() {
    ResetRegistry();
    ResetColours();
}

std::map<char, std::uint8_t> entries(const std::map<char, int> &letters) {
    std::map<char, std::uint8_t> legend;
    // Under the distinct palette the attribute is the entry's own number: 7 gives 0 * 16 + 7 =
    // 0x07.
    for (const auto &[letter, entry] : letters)
        legend[letter] = std::uint8_t(static_cast<unsigned char>(GM[entry]) * 16 + static_cast<unsigned char>(CM[entry]));
    return legend;
}

int paint_demo_window(int index) {
    const AllWindows &d = WP[index];
    W[index] = CreatWindow(d.x0, d.y0, d.x1, d.y1, d.shd, CM[7], GM[7]);
    d.func(index);
    return W[index];
}

}  // namespace vt
