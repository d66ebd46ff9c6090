// The registry of the demo windows, and building, repainting, raising and moving them.
#include <cstring>

#include "paint/paint.h"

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

// Until the demo screen is built, the operations on it do nothing.
int MakeAllWindows() { return 0; }
int CreatMain() { return 0; }
int Redraw(int) { return 0; }
int SelObject(int) { return 0; }
int WindowUp() { return 0; }
int WindowDown() { return 0; }
int WindowLeft() { return 0; }
int WindowRight() { return 0; }
