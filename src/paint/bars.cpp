// The background, the two menus and the bottom-line bars of the demo screen. Each painter
// repaints its whole window from the colour table, in a fixed order: a later write
// overwrites what an earlier one put in the same cell.
#include "paint/paint.h"
#include "platform/cp866.h"
#include "wnd/wnd.h"

// The screen between the main menu and the bottom line, in medium shade.
int Scr(int num) { return SetWnd(num, "▒"_866[0], 0); }

// The horizontal main menu: a double frame with a title and three items on row 2.
int Hor(int num) {
    // Blank area in passive text.
    SetWnd(num, ' ', 1);
    Frame(num, DoubleFrame, 4);
    // Title, centred on the top frame line.
    Title(num, 5, " Title ");
    // The items: selected, passive, out of reach.
    Text(num, 3, 2, 2, " Selected ");
    Text(num, 15, 2, 1, " Not Selected ");
    return Text(num, 32, 2, 3, " Out of Reach ");
}

// A pull-down menu: three items that fill the inner width, and a caption; no title.
int Ver(int num) {
    // Blank area in passive text.
    SetWnd(num, ' ', 1);
    Frame(num, DoubleFrame, 4);
    // The items: selected, passive, out of reach.
    Text(num, 2, 2, 2, " Selected     ");
    Text(num, 2, 3, 1, " Not Selected ");
    Text(num, 2, 4, 3, " Out of Reach ");
    // Caption on the last inner row.
    return Subscr(num, 6, "   Subscript  ");
}

// The hot-key bar on the bottom screen line.
int Hot(int num) {
    // Blank bar in the hot-key name's colours.
    SetWnd(num, ' ', 9);
    Text(num, 2, 1, 8, "F1");
    return Text(num, 7, 1, 9, " - Help");
}

// The insert/replace label; its word covers the whole window, so there is no fill.
int Rep(int num) { return Text(num, 1, 1, 11, "Insert"); }

// The test result label; its word covers the whole window, so there is no fill.
int Tst(int num) { return Text(num, 1, 1, 21, "Invalid"); }
