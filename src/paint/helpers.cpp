// The helpers every painter shares: fill, frame, title and caption of a demo window.
// A demo window whose creation failed has number 0 in W; the window operations refuse
// window 0, so nothing is then drawn, least of all into the saved DOS screen.
#include <cstring>

#include "common/colours.h"
#include "paint/paint.h"
#include "wnd/wnd.h"

namespace {
int width(int num) { return WP[num].x1 - WP[num].x0 + 1; }
int height(int num) { return WP[num].y1 - WP[num].y0 + 1; }

// The column a text starts at when centred; the extra blank column of an odd difference
// falls on the right. A text wider than the window starts at column 1.
int centre(int num, const char *txt) {
    const int x = (width(num) - int(std::strlen(txt))) / 2 + 1;
    return x < 1 ? 1 : x;
}
}  // namespace

int SetWnd(int num, char sym, char col, char gnd) { return SetWindow(W[num], 1, 1, width(num), height(num), sym, col, gnd); }

int Frame(int num, const char *shp, char col, char gnd) {
    return MakeFrame(W[num], 1, 1, width(num), height(num), shp, col, gnd);
}

int Title(int num, char col, char gnd, const char *txt) { return WString(W[num], centre(num, txt), 1, col, gnd, txt); }

int Subscr(int num, char col, char gnd, const char *txt) {
    const int row = height(num) - 1;
    SetWindow(W[num], 2, row, width(num) - 1, row, ' ', col, gnd);
    return WString(W[num], centre(num, txt), row, col, gnd, txt);
}

int SetWnd(int num, char sym, int e) { return SetWnd(num, sym, CM[e], GM[e]); }

int Frame(int num, const char *shp, int e) { return Frame(num, shp, CM[e], GM[e]); }

int Title(int num, int e, const char *txt) { return Title(num, CM[e], GM[e], txt); }

int Subscr(int num, int e, const char *txt) { return Subscr(num, CM[e], GM[e], txt); }

int Text(int num, int x, int y, int e, const char *txt) { return WString(W[num], x, y, CM[e], GM[e], txt); }
