// Frames, rules, shadow settings, formatted output and recolouring of a window's cells.
// Nothing here writes outside a window's buffer: cells outside it are passed over.
#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "wnd/wnd.h"

using namespace wnd_detail;

int MakeFrame(int num, int x0, int y0, int x1, int y1, const char *shp, char col, char gnd) {
    if (!drawable(num)) return 0;
    const std::uint8_t a = attr(col, gnd);
    // The edges between the corners, over only the columns and rows that can lie inside the
    // window: a frame larger than the window costs no time outside it.
    const int xa = std::max(x0 + 1, 1), xb = std::min(x1 - 1, width(num));
    const int ya = std::max(y0 + 1, 1), yb = std::min(y1 - 1, height(num));
    for (int x = xa; x <= xb; ++x) {
        put(num, x, y0, shp[2], a);
        put(num, x, y1, shp[5], a);
    }
    for (int y = ya; y <= yb; ++y) {
        put(num, x0, y, shp[0], a);
        put(num, x1, y, shp[7], a);
    }
    // The corners; later writes win where they meet.
    put(num, x0, y0, shp[1], a);
    put(num, x0, y1, shp[4], a);
    put(num, x1, y1, shp[6], a);
    put(num, x1, y0, shp[3], a);
    // Unlike the other writes, a frame is shown at once.
    VewScreen();
    return 1;
}

int InsertLine(int num, int x0, int y0, int x1, int y1, const char *shp, char col, char gnd) {
    if (!drawable(num)) return 0;
    const std::uint8_t a = attr(col, gnd);
    if (x0 != x1) {
        // A horizontal rule in row y0.
        for (int x = std::max(x0 + 1, 1); x <= std::min(x1 - 1, width(num)); ++x) put(num, x, y0, shp[1], a);
        put(num, x0, y0, shp[0], a);
        put(num, x1, y0, shp[2], a);
    } else if (y0 != y1) {
        // A vertical rule in column x0.
        for (int y = std::max(y0 + 1, 1); y <= std::min(y1 - 1, height(num)); ++y) put(num, x0, y, shp[1], a);
        put(num, x0, y0, shp[0], a);
        put(num, x0, y1, shp[2], a);
    }
    // A single cell draws nothing.
    return 1;
}

int SetShadow(int num, int val, char col, char gnd) {
    if (!drawable(num)) return 0;
    w[num].shadow = val > 3 ? 3 : val;
    w[num].scol = col;
    w[num].sgnd = gnd;
    return 1;
}

int Wprintf(int num, int x, int y, char col, char gnd, const char *format, ...) {
    // Format into 80 bytes; a longer text is cut at 79 characters.
    char buffer[80];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // Written as WString writes a text, when the row is not below the window.
    if (drawable(num) && w[num].y0 + y - 1 <= w[num].y1) WString(num, x, y, col, gnd, buffer);
    return 0;
}

int Wputch(int num, char symb, char col, char gnd) {
    // The cursor must stand inside the window.
    if (!drawable(num)) return 0;
    wnd &r = w[num];
    if (r.cy > height(num) || r.cx > width(num) || r.cx < 1 || r.cy < 1) return 0;
    put(num, r.cx, r.cy, symb, attr(col, gnd));
    // The cursor moves right, but stays at the right edge.
    if (r.cx < width(num)) ++r.cx;
    return 1;
}

int WiString(int num, int x, int y, int len, const char *str) {
    // An open window and a row not below it.
    if (!drawable(num) || w[num].y0 + y - 1 > w[num].y1) return 0;
    // At most the cells up to the right edge.
    int n = len;
    if (x + n - 1 > width(num)) n = width(num) - x + 1;
    // The text holds ready-made cells: a character and an attribute each.
    for (int i = 0; i < n; ++i)
        if (std::uint8_t *c = cell(num, x + i, y)) {
            c[0] = static_cast<std::uint8_t>(str[2 * i]);
            c[1] = static_cast<std::uint8_t>(str[2 * i + 1]);
        }
    return 1;
}

int RedrawCell(int num, int x, int y, char col, char gnd) {
    if (std::uint8_t *c = cell(num, x, y)) c[1] = attr(col, gnd);
    return 0;
}

int RedrawArray(int num, int x0, int y0, int x1, int y1, char col, char gnd) {
    if (!drawable(num)) return 0;
    const std::uint8_t a = attr(col, gnd);
    for (int y = std::max(y0, 1); y <= std::min(y1, height(num)); ++y)
        for (int x = std::max(x0, 1); x <= std::min(x1, width(num)); ++x) cell(num, x, y)[1] = a;
    return 0;
}
