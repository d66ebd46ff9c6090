// The registry of the demo windows, and building, repainting, raising and moving them.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "common/colours.h"
#include "paint/paint.h"
#include "wnd/wnd.h"

namespace {
// The registry as the program starts.
const AllWindows initial[kDemoWindows] = {
    {1, 2, 80, 24, 0, 0, Scr, {0, -1}},
    {1, 1, 80, 3, 0, 0, Hor, {1, 2, 3, 4, 5, 6, -1}},
    {12, 6, 36, 8, 1, 1, Inp, {7, 10, -1}},
    {2, 4, 17, 10, 1, 1, Ver, {1, 2, 3, 4, 5, 6, 7, -1}},
    {1, 25, 80, 25, 0, 0, Hot, {8, 9, -1}},
    {65, 25, 70, 25, 0, 0, Rep, {11, -1}},
    {30, 4, 48, 6, 1, 1, War, {7, 12, -1}},
    {30, 7, 48, 9, 1, 1, Err, {7, 13, -1}},
    {28, 10, 51, 12, 1, 1, Fln, {7, 14, 15, 16, -1}},
    {18, 12, 62, 22, 0, 1, Dir, {17, 18, 19, 20, -1}},
    {74, 25, 80, 25, 0, 0, Tst, {21, -1}},
    {1, 4, 27, 12, 0, 1, Inf, {22, 23, -1}},
    {1, 10, 42, 17, 0, 1, Edt, {24, 25, 26, 27, -1}},
    {50, 4, 76, 13, 0, 1, Hlp, {28, 29, -1}},
    {1, 11, 17, 23, 0, 1, Stt, {30, 31, 32, 33, 34, 35, -1}},
    {8, 8, 27, 18, 0, 1, Prc, {36, 37, 38, -1}},
    {20, 17, 52, 23, 0, 1, Dif, {39, -1}},
};
}  // namespace

AllWindows WP[kDemoWindows];
int W[kDemoWindows];
int O_TOP = 16;

void ResetRegistry() {
    std::memcpy(WP, initial, sizeof WP);
    for (int &n : W) n = 0;
    O_TOP = 16;
}

// A demo window whose creation failed keeps number 0 in W. Window 0 is the saved DOS screen:
// nothing is ever painted, listed, raised or moved in its place.
namespace {
bool exists(int i) { return W[i] != 0; }

// Moves the O_TOP window by (dx, dy) once its limit has allowed it; the registry follows the
// window only when the window manager has moved it.
int shift(int dx, int dy) {
    AllWindows &d = WP[O_TOP];
    if (!MoveWindow(W[O_TOP], d.x0 + dx, d.y0 + dy)) return 0;
    d.x0 += dx;
    d.x1 += dx;
    d.y0 += dy;
    d.y1 += dy;
    VewScreen();
    return 1;
}

// The window the digit keys move, when there is one to move.
bool movable_top() { return WP[O_TOP].sw == 1 && exists(O_TOP); }
}  // namespace

bool WindowUses(int i, int ind) {
    for (int k = 0; k < 10 && WP[i].cs[k] != -1; ++k)
        if (WP[i].cs[k] == ind) return true;
    return false;
}

int MakeAllWindows() {
    for (int i = 0; i < kDemoWindows; ++i) {
        // Every demo window carries entry 7's colours as its shadow colours.
        const AllWindows &d = WP[i];
        const Pair shadow = PairOf(7);
        W[i] = CreatWindow(d.x0, d.y0, d.x1, d.y1, d.shd, shadow.col, shadow.gnd);
        // Painted into its buffer; CreatMain lists it.
        if (exists(i)) d.func(i);
    }
    return 1;
}

int CreatMain() {
    MakeAllWindows();
    // Listed from index 0 up, so that index 16 lies highest; each listing composes.
    for (int i = 0; i < kDemoWindows; ++i)
        if (exists(i)) AddWindow(W[i]);
    // The topmost demo window is the one the digit keys move.
    O_TOP = 16;
    return 1;
}

int Redraw(int ind) {
    // Entry 7 is the shadow colour: the windows that list it get their shadows re-set;
    // every other entry repaints the windows that use it.
    const Pair shadow = PairOf(7);
    for (int i = 0; i < kDemoWindows; ++i) {
        if (!exists(i) || !WindowUses(i, ind)) continue;
        if (ind == 7) SetShadow(W[i], 1, shadow.col, shadow.gnd);
        else WP[i].func(i);
    }
    // Only a shadow change is shown here; the editing loop composes after a repaint.
    if (ind == 7) VewScreen();
    return 1;
}

int SelObject(int ind) {
    // The screen and the shadow colour raise nothing.
    if (ind == 0 || ind == 7) return 0;
    // In index order, so the highest index ends on top and in O_TOP; the window already
    // O_TOP stays where it is.
    for (int i = 0; i < kDemoWindows; ++i) {
        if (!exists(i) || !WindowUses(i, ind) || i == O_TOP || WP[i].sw != 1) continue;
        RemoveWindow(W[i]);
        AddWindow(W[i]);
        O_TOP = i;
    }
    return 1;
}

// A movable window stays within columns 1-80 and rows 4-23: rows 1-3 belong to the main menu,
// row 24 to the info bar and row 25 to the bottom bar. Its shadow is not counted.
int WindowUp() {
    if (!movable_top() || WP[O_TOP].y0 <= 4) return 0;
    return shift(0, -1);
}

int WindowDown() {
    if (!movable_top() || WP[O_TOP].y1 >= 23) return 0;
    return shift(0, 1);
}

int WindowLeft() {
    if (!movable_top() || WP[O_TOP].x0 <= 1) return 0;
    return shift(-1, 0);
}

int WindowRight() {
    if (!movable_top() || WP[O_TOP].x1 >= platform::kScreenWidth) return 0;
    return shift(1, 0);
}

namespace {
// The registry index of window number n, or -1.
int index_of(int n) {
    for (int i = 0; i < kDemoWindows; ++i)
        if (exists(i) && W[i] == n) return i;
    return -1;
}
}  // namespace

int DemoWindowAt(int col, int row) {
    bool shadow = false;
    const int i = index_of(ShownAt(col, row, shadow));
    return shadow ? -1 : i;
}

namespace {
// What asking a painter changes, put back as it was once the question is answered: the cells
// and the record of the window it paints, the colour table, and the hold of the composition,
// which keeps the screen as it is meanwhile.
class Asking {
public:
    explicit Asking(int num)
        : num_(num),
          record_(w[num]),
          cells_(wnd_mass[num], wnd_mass[num] + wnd_detail::width(num) * wnd_detail::height(num) * 2),
          held_(CompositionHeld) {
        std::memcpy(cm_, CM, sizeof cm_);
        std::memcpy(gm_, GM, sizeof gm_);
        CompositionHeld = true;
    }
    ~Asking() {
        std::memcpy(CM, cm_, sizeof cm_);
        std::memcpy(GM, gm_, sizeof gm_);
        std::copy(cells_.begin(), cells_.end(), wnd_mass[num_]);
        w[num_] = record_;
        CompositionHeld = held_;
    }
    Asking(const Asking &) = delete;
    Asking &operator=(const Asking &) = delete;

private:
    int num_;
    wnd record_;
    std::vector<std::uint8_t> cells_;
    bool held_;
    char cm_[SIZE], gm_[SIZE];
};
}  // namespace

int EntryAt(int col, int row) {
    bool shadow = false;
    const int i = index_of(ShownAt(col, row, shadow));
    if (i < 0) return -1;
    if (shadow) return 7;  // every demo window's shadow is in entry 7
    const AllWindows &d = WP[i];
    if (col < d.x0 || col > d.x1 || row < d.y0 || row > d.y1) return -1;
    // The painter paints its window again, the screen held as it is: once as the table is, then
    // once for each entry it uses with that entry's colours changed. The entry whose change
    // reaches the cell painted it. What the painting changed is put back before the answer.
    const Asking asking(W[i]);
    const std::uint8_t *attr = wnd_mass[W[i]] + ((row - d.y0) * (d.x1 - d.x0 + 1) + (col - d.x0)) * 2 + 1;
    d.func(i);
    const std::uint8_t as_is = *attr;
    for (int k = 0; k < 10 && d.cs[k] != -1; ++k) {
        const int e = d.cs[k];
        CM[e] = char(CM[e] ^ 1);
        GM[e] = char(GM[e] ^ 1);
        d.func(i);
        CM[e] = char(CM[e] ^ 1);
        GM[e] = char(GM[e] ^ 1);
        if (*attr != as_is) return e;
    }
    return -1;
}
