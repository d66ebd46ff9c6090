// The window table, opening, filling, writing, listing and closing windows, and the composition.
#include "wnd/wnd.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/platform.h"

using platform::kScreenBytes, platform::kScreenHeight, platform::kScreenWidth;

wnd w[kWindows];
std::uint8_t *wnd_mass[kWindows];
int wnd_list[kWindows];
std::uint8_t mapwnd[platform::kScreenCells];

namespace {
// Window 0's buffer: the DOS screen needs no allocation that could fail.
std::uint8_t dos_screen[kScreenBytes];
// The working image of the composition.
std::uint8_t screen[kScreenBytes];
// The windows as last composed, from the bottom up: where each one's body and shadow lay.
// Kept as rectangles rather than a map of cells, so that composing costs nothing more.
struct shown_window {
    int n, x0, y0, x1, y1, dx, dy;
};
shown_window shown[kWindows];
int shown_count = 0;

void release(int num) {
    if (wnd_mass[num] != dos_screen) delete[] wnd_mass[num];
    wnd_mass[num] = nullptr;
}
}  // namespace

namespace wnd_detail {

bool drawable(int num) { return num >= 1 && num < kWindows && w[num].act == 1 && wnd_mass[num] != nullptr; }

int width(int num) { return w[num].x1 - w[num].x0 + 1; }
int height(int num) { return w[num].y1 - w[num].y0 + 1; }

std::uint8_t *cell(int num, int x, int y) {
    if (!drawable(num) || x < 1 || y < 1 || x > width(num) || y > height(num)) return nullptr;
    return wnd_mass[num] + ((y - 1) * width(num) + (x - 1)) * 2;
}

void put(int num, int x, int y, char symb, std::uint8_t attribute) {
    if (std::uint8_t *c = cell(num, x, y)) {
        c[0] = static_cast<std::uint8_t>(symb);
        c[1] = attribute;
    }
}

}  // namespace wnd_detail

using namespace wnd_detail;

namespace {
// The free-memory readout as last composed, made again only when the figure changes.
char readout[48] = "";
unsigned long long shown_free = 0;
}  // namespace

void ResetWindows() {
    CompositionHeld = false;
    // Every buffer goes back to the heap, one left by an earlier run in the same process (the
    // tests run the program many times) included; no slot is open and none is listed.
    for (int n = 0; n < kWindows; ++n) {
        release(n);
        w[n] = wnd{};
        wnd_list[n] = -1;
    }
    std::memset(mapwnd, 0, sizeof mapwnd);
    shown_count = 0;
    readout[0] = '\0';
    shown_free = 0;
}

int InitWindows() {
    ResetWindows();
    // Window 0 holds the screen as it is now.
    w[0].act = 1;
    wnd_mass[0] = dos_screen;
    platform::gettext(1, 1, kScreenWidth, kScreenHeight, dos_screen);
    // Window 0 stays at the bottom of the list.
    wnd_list[0] = 0;
    return 1;
}

int CloseAllWindows() {
    // The DOS screen comes back as it was saved.
    if (w[0].act == 1 && wnd_mass[0]) platform::puttext(1, 1, kScreenWidth, kScreenHeight, wnd_mass[0]);
    // Every open window's buffer goes back, window 0's included.
    for (int n = 0; n < kWindows; ++n)
        if (w[n].act == 1) release(n);
    return 1;
}

int CreatWindow(int x0, int y0, int x1, int y1, int shd, char col, char gnd) {
    // The lowest free number.
    int num = 0;
    for (int n = 1; n < kWindows && num == 0; ++n)
        if (w[n].act == 0) num = n;
    if (num == 0) return 0;
    // The rectangle lies on the screen.
    if (!(1 <= x0 && x0 <= x1 && x1 <= kScreenWidth && 1 <= y0 && y0 <= y1 && y1 <= kScreenHeight)) return 0;
    if (shd > 3) shd = 3;
    auto *buffer = new (std::nothrow) std::uint8_t[std::size_t((x1 - x0 + 1) * (y1 - y0 + 1) * 2)];
    if (!buffer) return 0;
    // Open but not listed yet, with the cursor in the top-left cell and hidden.
    wnd_mass[num] = buffer;
    w[num] = wnd{1, x0, y0, x1, y1, shd, col, gnd, 1, 1, 0};
    return num;
}

int CloseWindow(int num) {
    if (!drawable(num)) return 0;
    release(num);
    RemoveWindow(num);
    w[num].act = 0;
    return 1;
}

int SetWindow(int num, int x0, int y0, int x1, int y1, char symb, char col, char gnd) {
    if (!drawable(num)) return 0;
    // Only the part of the rectangle inside the window is written.
    if (x0 < 1) x0 = 1;
    if (y0 < 1) y0 = 1;
    if (x1 > width(num)) x1 = width(num);
    if (y1 > height(num)) y1 = height(num);
    const std::uint8_t a = attr(col, gnd);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) put(num, x, y, symb, a);
    return 1;
}

int WString(int num, int x, int y, char col, char gnd, const char *str) {
    // An open window and a row not below it.
    if (!drawable(num) || w[num].y0 + y - 1 > w[num].y1) return 0;
    // The characters up to the NUL or the right edge; none wraps.
    const std::uint8_t a = attr(col, gnd);
    for (int i = 0; str[i] != '\0' && x + i <= width(num); ++i) put(num, x + i, y, str[i], a);
    return 1;
}

int AddWindow(int num) {
    // An open window other than the DOS screen.
    if (!drawable(num)) return 0;
    // The first free place of the list.
    int p = 1;
    while (p < kWindows && wnd_list[p] != -1) ++p;
    if (p == kWindows) return 0;
    // On top, and shown.
    wnd_list[p] = num;
    VewScreen();
    return 1;
}

int RemoveWindow(int num) {
    // Find it from position 1 up to the ending -1.
    if (num == 0) return 0;
    int p = 1;
    while (p < kWindows && wnd_list[p] != -1 && wnd_list[p] != num) ++p;
    if (p == kWindows || wnd_list[p] == -1) return 0;
    // The later entries move down one place.
    for (int q = p; q < kWindows - 1; ++q) wnd_list[q] = wnd_list[q + 1];
    wnd_list[kWindows - 1] = -1;
    return p;
}

bool CompositionHeld = false;

void wnd_detail::shadow_offsets(const wnd &r, int &dx, int &dy) {
    dx = dy = 0;
    if (r.shadow < 1) return;
    dx = r.shadow;
    dy = r.shadow;
    if (r.x1 + dx > kScreenWidth) dx = kScreenWidth - r.x1 < 0 ? 0 : kScreenWidth - r.x1;
    if (r.y1 + dy > kScreenHeight) dy = kScreenHeight - r.y1 < 0 ? 0 : kScreenHeight - r.y1;
}

int ShownAt(int col, int row, bool &shadow) {
    shadow = false;
    if (col < 1 || col > kScreenWidth || row < 1 || row > kScreenHeight) return 0;
    // The topmost window that reaches the cell shows there: its body over its own shadow.
    for (int i = shown_count - 1; i >= 0; --i) {
        const shown_window &s = shown[i];
        if (col >= s.x0 && col <= s.x1 && row >= s.y0 && row <= s.y1) return s.n;
        if ((s.dx || s.dy) && col >= s.x0 + s.dx && col <= s.x1 + s.dx && row >= s.y0 + s.dy && row <= s.y1 + s.dy) {
            shadow = true;
            return s.n;
        }
    }
    return 0;
}

namespace {

// Window n's shadow into the working image: its rectangle moved right and down, clipped at
// the screen's edges. The part of it under the window itself is painted over by the body
// next, so only the bands beside and below it are painted here.
void compose_shadow(const wnd &r, int dx, int dy) {
    if (dx == 0 && dy == 0) return;
    const std::uint8_t a = attr(r.scol, r.sgnd);
    for (int y = r.y0 + dy; y <= r.y1 + dy; ++y) {
        const int from = y > r.y1 ? r.x0 + dx : std::max(r.x0 + dx, r.x1 + 1);
        for (int x = from; x <= r.x1 + dx; ++x) screen[((y - 1) * kScreenWidth + (x - 1)) * 2 + 1] = a;
    }
}

// Window n's body into the image and its number into the map; a window as wide as the screen
// is one run of cells in both. Every run lies on the screen (a window's rectangle always
// does), so the copies go without the checked memcpy's second look at each short row.
void compose_body(int n) {
    const wnd &r = w[n];
    const int wd = width(n);
    const int rows = wd == kScreenWidth ? 1 : height(n), run = wd == kScreenWidth ? kScreenWidth * height(n) : wd;
    for (int k = 0; k < rows; ++k) {
        const int y = r.y0 + k;
        std::copy_n(wnd_mass[n] + k * wd * 2, run * 2, screen + ((y - 1) * kScreenWidth + (r.x0 - 1)) * 2);
        std::fill_n(mapwnd + (y - 1) * kScreenWidth + (r.x0 - 1), run, std::uint8_t(n));
    }
}

// The free-memory readout in the character bytes of row 1 from column 2. Its text is made
// again only when the figure has changed since the last composition.
void compose_readout() {
    const unsigned long long free = platform::coreleft();
    if (readout[0] == '\0' || free != shown_free) {
        std::snprintf(readout, sizeof readout, "Free Memory %llu", free);
        shown_free = free;
    }
    for (int i = 0; readout[i] != '\0' && 2 + i <= kScreenWidth; ++i)
        screen[(1 + i) * 2] = static_cast<std::uint8_t>(readout[i]);
}

// Window n's cursor, where its window is not covered.
void show_cursor(int n) {
    const wnd &c = w[n];
    const int col = c.x0 + c.cx - 1, row = c.y0 + c.cy - 1;
    const bool on_screen = col >= 1 && col <= kScreenWidth && row >= 1 && row <= kScreenHeight;
    if (!on_screen || mapwnd[(row - 1) * kScreenWidth + col - 1] != n) return;
    platform::gotoxy(col, row);
    if (c.csize == 1) LowMode();
    else HighMode();
}

}  // namespace

int VewScreen() {
    if (CompositionHeld) return 1;
    // The cursor is hidden while the picture changes.
    NoneMode();
    int c_on = 0;
    // A black working image, showing no window yet.
    std::memset(screen, 0, sizeof screen);
    shown_count = 0;
    // The listed windows from the bottom up, window 0 skipped: shadow, then body.
    for (int i = 1; i < kWindows && wnd_list[i] != -1; ++i) {
        const int n = wnd_list[i];
        if (!drawable(n)) continue;
        const wnd &r = w[n];
        int dx = 0, dy = 0;
        shadow_offsets(r, dx, dy);
        compose_shadow(r, dx, dy);
        shown[shown_count++] = {n, r.x0, r.y0, r.x1, r.y1, dx, dy};
        compose_body(n);
        // The highest window with a cursor shows it.
        if (r.csize != 0) c_on = n;
    }
    compose_readout();
    // The screen changes only when some window is listed.
    if (wnd_list[1] != -1) platform::puttext(1, 1, kScreenWidth, kScreenHeight, screen);
    if (c_on != 0) show_cursor(c_on);
    return 1;
}

namespace {
void cursor_shape(std::uint8_t first, std::uint8_t last) {
    platform::Regs in, out;
    in.ah = 1;
    in.ch = first;
    in.cl = last;
    in.bh = 0;
    platform::int86(0x10, in, out);
}
}  // namespace

int NoneMode() {
    cursor_shape(0x20, 0);
    return 1;
}

int LowMode() {
    cursor_shape(6, 7);
    return 1;
}

int HighMode() {
    cursor_shape(3, 7);
    return 1;
}
