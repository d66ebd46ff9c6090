#include "table/table.h"

#include <cstring>

#include "control/control.h"
#include "wnd/wnd.h"

namespace {
// Where Table starts a text of len characters in a box dx wide: the extra blank column of
// an odd difference falls on the left.
int table_centre(int dx, int len) { return (dx - len + 1) / 2 + 1; }
}  // namespace

int Table(TABLE t) {
    // The window; without one there is no table.
    const int num = CreatWindow(t.x0, t.y0, t.x1, t.y1, t.shd, t.shcol, t.shgnd);
    if (num == 0) return 0;
    // Its size, and the fill over all of it.
    const int dx = t.x1 - t.x0 + 1, dy = t.y1 - t.y0 + 1;
    SetWindow(num, 1, 1, dx, dy, t.sym, t.col, t.gnd);
    // A frame only where a shape is given.
    const bool framed = t.frshp[0] != '\0';
    if (framed) MakeFrame(num, 1, 1, dx, dy, t.frshp, t.fcol, t.fgnd);
    // The title on the top row, from column tx or else centred.
    if (t.title[0] != '\0') {
        const int x = t.tx != 0 ? t.tx : table_centre(dx, int(std::strlen(t.title)));
        WString(num, x, 1, t.tcol, t.tgnd, t.title);
    }
    // The caption, centred, sy rows above the bottom one; its row is blanked first, inside the
    // frame, unless it is the frame's own bottom line.
    if (t.subscr[0] != '\0') {
        const int r = dy - t.sy;
        if (t.sy != 0) SetWindow(num, framed ? 2 : 1, r, framed ? dx - 1 : dx, r, ' ', t.scol, t.sgnd);
        else if (!framed) SetWindow(num, 1, r, dx, r, ' ', t.scol, t.sgnd);
        WString(num, table_centre(dx, int(std::strlen(t.subscr))), r, t.scol, t.sgnd, t.subscr);
    }
    // On top, and shown.
    AddWindow(num);
    return num;
}

int Say(int y, int dy, char col, char gnd, const char *txt, int shd, char scol, char sgnd, int key) {
    // The box's width and left column.
    const int dx = int(std::strlen(txt)) + 2;
    const int x0 = (platform::kScreenWidth - dx) / 2;
    // The box; one that does not fit on the screen is not made.
    const int num = CreatWindow(x0, y, x0 + dx, y + 2 * dy + 2, shd, scol, sgnd);
    if (num == 0) return 0;
    // Blanks, the double frame and the text.
    SetWindow(num, 1, 1, dx + 1, 2 * dy + 3, ' ', col, gnd);
    MakeFrame(num, 1, 1, dx + 1, 2 * dy + 3, DoubleFrame, col, gnd);
    WString(num, 2, dy + 2, col, gnd, txt);
    // On top, and shown.
    AddWindow(num);
    // With key 0 the key closes the box; otherwise the box stays open.
    if (key != 0) return num;
    const int c = Bioskey(0);
    CloseWindow(num);
    return c;
}
