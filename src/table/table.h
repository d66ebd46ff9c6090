// Boxes opened in one call: a one-line message box, and a framed box built from a description.
#pragma once

#include <cstdint>

// The description of a framed box; absent texts are empty strings, never null.
struct TABLE {
    std::int16_t x0, y0, x1, y1;  // the box's screen rectangle, corners included
    std::int16_t shd;             // shadow setting, as CreatWindow takes it
    char shcol, shgnd;            // shadow colours
    char sym, col, gnd;           // fill character and its colours
    const char *frshp;            // frame shape of 8 characters; "" for no frame
    char fcol, fgnd;              // frame colours
    std::int16_t tx;              // title column inside the box; 0 centres it
    const char *title;            // written on the top row; "" for none
    char tcol, tgnd;              // title colours
    std::int16_t sy;              // caption row counted up from the bottom row (0)
    const char *subscr;           // caption, centred on its row; "" for none
    char scol, sgnd;              // caption colours
};

// Builds, frames and shows the box; returns its window number (0 when it cannot be created).
int Table(TABLE t);

// Shows txt centred in a double-framed box from row y, dy blank rows above and below it.
// With key 0 it waits for a key through the key source, closes the box and returns the key;
// otherwise it returns the box's window number and leaves the box open. When the box cannot
// be created it draws nothing, waits for nothing and returns 0.
int Say(int y, int dy, char col, char gnd, const char *txt, int shd, char scol, char sgnd, int key);
// Say's last argument.
inline constexpr int SayWaits = 0;       // wait for a key, close the box, return the key
inline constexpr int SayLeavesOpen = 1;  // return the open box's window number
