// The background, the two menus and the bottom-line bars of the demo screen. Each painter
// repaints its whole window from the colour table, in a fixed order: a later write
// overwrites what an earlier one put in the same cell.
#include "common/colours.h"
#include "paint/paint.h"
#include "platform/cp866.h"
#include "wnd/wnd.h"

// The screen between the main menu and the bottom line, in medium shade.
int Scr(int num) { return SetWnd(num, "▒"_866[0], CM[0], GM[0]); }

// The horizontal main menu: a double frame with a title and three items on row 2.
int Hor(int num) {
    // Blank area in passive text.
    SetWnd(num, ' ', CM[1], GM[1]);
    Frame(num, DoubleFrame, CM[4], GM[4]);
    // Title, centred on the top frame line.
    Title(num, CM[5], GM[5], " Title ");
    // The items: selected, passive, out of reach.
    WString(W[num], 3, 2, CM[2], GM[2], " Selected ");
    WString(W[num], 15, 2, CM[1], GM[1], " Not Selected ");
    return WString(W[num], 32, 2, CM[3], GM[3], " Out of Reach ");
}

// A pull-down menu: three items that fill the inner width, and a caption; no title.
int Ver(int num) {
    // Blank area in passive text.
    SetWnd(num, ' ', CM[1], GM[1]);
    Frame(num, DoubleFrame, CM[4], GM[4]);
    // The items: selected, passive, out of reach.
    WString(W[num], 2, 2, CM[2], GM[2], " Selected     ");
    WString(W[num], 2, 3, CM[1], GM[1], " Not Selected ");
    WString(W[num], 2, 4, CM[3], GM[3], " Out of Reach ");
    // Caption on the last inner row.
    return Subscr(num, CM[6], GM[6], "   Subscript  ");
}

// The hot-key bar on the bottom screen line.
int Hot(int num) {
    // Blank bar in the hot-key name's colours.
    SetWnd(num, ' ', CM[9], GM[9]);
    WString(W[num], 2, 1, CM[8], GM[8], "F1");
    return WString(W[num], 7, 1, CM[9], GM[9], " - Help");
}

// The insert/replace label; its word covers the whole window, so there is no fill.
int Rep(int num) { return WString(W[num], 1, 1, CM[11], GM[11], "Insert"); }

// The test result label; its word covers the whole window, so there is no fill.
int Tst(int num) { return WString(W[num], 1, 1, CM[21], GM[21], "Invalid"); }
