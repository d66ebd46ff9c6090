// Rearranging the stacking order, moving a window, and moving a block of cells inside one.
// Position 0 always keeps window 0, and the list stays packed up to its ending -1.
#include <algorithm>
#include <cstring>
#include <new>

#include "wnd/wnd.h"

using namespace wnd_detail;
using platform::kScreenHeight, platform::kScreenWidth;

namespace {
// The position of the ending -1: the number of entries, window 0 included (100 when full).
int list_end() {
    int c = 1;
    while (c < kWindows && wnd_list[c] != -1) ++c;
    return c;
}

// A position 1-99 that holds an entry.
bool holds_entry(int where) { return where >= 1 && where < kWindows && where < list_end(); }

int find_listed(int num) {
    for (int p = 1; p < kWindows && wnd_list[p] != -1; ++p)
        if (wnd_list[p] == num) return p;
    return 0;
}
}  // namespace

int SubWindow() {
    // Nothing but window 0 listed: nothing to take.
    const int c = list_end();
    if (c == 1) return 0;
    // Take the topmost off and show the rest.
    const int num = wnd_list[c - 1];
    wnd_list[c - 1] = -1;
    VewScreen();
    return num;
}

int InsertWindow(int num, int where) {
    // Refused for a position without an entry, a window that is not open, or a full list.
    if (!holds_entry(where) || !drawable(num)) return 0;
    const int c = list_end();
    if (c == kWindows) return 0;
    // The entries from `where` up move one place up; num takes `where`.
    for (int p = c - 1; p >= where; --p) wnd_list[p + 1] = wnd_list[p];
    wnd_list[where] = num;
    VewScreen();
    return c;
}

int ReplaceWindow(int num, int where) {
    if (!holds_entry(where) || !drawable(num)) return 0;
    wnd_list[where] = num;
    VewScreen();
    return 1;
}

int ExchangeWindows(int num0, int num1) {
    const int p0 = find_listed(num0), p1 = find_listed(num1);
    if (p0 == 0 || p1 == 0) return 0;
    wnd_list[p0] = num1;
    wnd_list[p1] = num0;
    VewScreen();
    return 1;
}

int MoveWindow(int num, int x, int y) {
    // An open window other than the DOS screen, which has no rectangle.
    if (!drawable(num)) return 0;
    wnd &r = w[num];
    // The whole window stays on the screen.
    const int dx = x - r.x0, dy = y - r.y0;
    if (x < 1 || y < 1 || r.x1 + dx > kScreenWidth || r.y1 + dy > kScreenHeight) return 0;
    // Size, buffer, shadow and cursor go with it.
    r.x0 = x;
    r.y0 = y;
    r.x1 += dx;
    r.y1 += dy;
    return 1;
}

int RollWindow(int num, int x0, int y0, int x1, int y1, int xn, int yn) {
    if (!drawable(num)) return 0;
    // The part of the block outside the window holds nothing to copy: clip the block, and the
    // destination with it.
    const int cx0 = std::max(x0, 1), cy0 = std::max(y0, 1);
    const int cx1 = std::min(x1, width(num)), cy1 = std::min(y1, height(num));
    if (cx0 > cx1 || cy0 > cy1) return 1;
    xn += cx0 - x0;
    yn += cy0 - y0;
    // A separate area, so that source and destination may overlap.
    const int sizex = cx1 - cx0 + 1, sizey = cy1 - cy0 + 1;
    auto *tmp = new (std::nothrow) std::uint8_t[std::size_t(sizex) * std::size_t(sizey) * 2];
    if (!tmp) return 0;
    // The block's rows into the area.
    for (int k = 0; k < sizey; ++k) std::memcpy(tmp + k * sizex * 2, cell(num, cx0, cy0 + k), std::size_t(sizex * 2));
    // The rows back into the window at (xn, yn); cells falling outside it are dropped.
    for (int k = 0; k < sizey; ++k)
        for (int i = 0; i < sizex; ++i)
            if (std::uint8_t *d = cell(num, xn + i, yn + k)) {
                d[0] = tmp[(k * sizex + i) * 2];
                d[1] = tmp[(k * sizex + i) * 2 + 1];
            }
    delete[] tmp;
    return 1;
}
