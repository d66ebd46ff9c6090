// Checks of the window table shared by the fuzz targets that drive the window manager.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>

#include "fuzz_input.h"
#include "platform/virtual/virtual_backend.h"
#include "wnd/wnd.h"

namespace fuzz {

// What composition and the list operations take for granted.
inline void check_tables() {
    FUZZ_CHECK(w[0].act == 1 && wnd_list[0] == 0);
    int end = 1;
    while (end < kWindows && wnd_list[end] != -1) {
        FUZZ_CHECK(wnd_list[end] >= 0 && wnd_list[end] < kWindows);
        ++end;
    }
    for (int p = end; p < kWindows; ++p) FUZZ_CHECK(wnd_list[p] == -1);
    for (int n = 1; n < kWindows; ++n) {
        if (w[n].act != 1) continue;
        FUZZ_CHECK(wnd_mass[n] != nullptr);
        FUZZ_CHECK(1 <= w[n].x0 && w[n].x0 <= w[n].x1 && w[n].x1 <= 80);
        FUZZ_CHECK(1 <= w[n].y0 && w[n].y0 <= w[n].y1 && w[n].y1 <= 25);
        FUZZ_CHECK(w[n].shadow <= 3);
    }
    for (std::uint8_t m : mapwnd) FUZZ_CHECK(m < kWindows);
}

inline bool open_with_buffer(int n) { return n >= 1 && n < kWindows && w[n].act == 1 && wnd_mass[n]; }

// The screen image a composition of the list makes, built cell by cell in the plainest way:
// black, then each listed window's whole shadow rectangle (moved right and down, clipped at
// the screen's edges) and its body, from the bottom up, then the readout's characters in row 1.
inline void reference_image(std::uint8_t *img) {
    std::memset(img, 0, 4000);
    for (int p = 1; p < kWindows && wnd_list[p] != -1; ++p) {
        const int n = wnd_list[p];
        if (!open_with_buffer(n)) continue;
        const wnd &r = w[n];
        if (r.shadow >= 1) {
            const int dx = std::clamp(80 - r.x1, 0, r.shadow), dy = std::clamp(25 - r.y1, 0, r.shadow);
            if (dx != 0 || dy != 0)
                for (int y = r.y0 + dy; y <= r.y1 + dy; ++y)
                    for (int x = r.x0 + dx; x <= r.x1 + dx; ++x)
                        img[((y - 1) * 80 + x - 1) * 2 + 1] = std::uint8_t(r.sgnd * 16 + r.scol);
        }
        const int wd = r.x1 - r.x0 + 1;
        for (int y = r.y0; y <= r.y1; ++y)
            for (int x = r.x0; x <= r.x1; ++x)
                for (int k = 0; k < 2; ++k)
                    img[((y - 1) * 80 + x - 1) * 2 + k] = wnd_mass[n][((y - r.y0) * wd + x - r.x0) * 2 + k];
    }
    const std::string readout = "Free Memory " + std::to_string(platform::coreleft());
    for (std::size_t i = 0; i < readout.size() && i < 79; ++i) img[(i + 1) * 2] = std::uint8_t(readout[i]);
}

// After a composition: over each cell that a listed window covers, mapwnd names the topmost
// such window, and the screen shows that window's character (row 1 carries the free-memory
// readout; shadows change only attributes); the whole image is the reference image.
inline void check_composition(const platform::VirtualBackend &b) {
    int top[2000] = {};
    for (int p = 1; p < kWindows && wnd_list[p] != -1; ++p) {
        const int n = wnd_list[p];
        if (!open_with_buffer(n)) continue;
        for (int y = w[n].y0; y <= w[n].y1; ++y)
            for (int x = w[n].x0; x <= w[n].x1; ++x) top[(y - 1) * 80 + x - 1] = n;
    }
    for (int c = 0; c < 2000; ++c) {
        const int n = top[c];
        if (n == 0) continue;
        FUZZ_CHECK(mapwnd[c] == n);
        const int x = c % 80 + 1, y = c / 80 + 1;
        const int wd = w[n].x1 - w[n].x0 + 1;
        const std::uint8_t ch = wnd_mass[n][((y - w[n].y0) * wd + (x - w[n].x0)) * 2];
        FUZZ_CHECK(y == 1 || b.screen[c * 2] == ch);
    }
    if (wnd_list[1] != -1) {
        std::uint8_t want[4000];
        reference_image(want);
        FUZZ_CHECK(std::memcmp(want, b.screen, sizeof want) == 0);
    }
}

}  // namespace fuzz
