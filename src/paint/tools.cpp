// VEGU's drawn windows: its selector (a four by four grid of fields), the progress window of
// a running process and the comparison of chip and volume data. Besides the helpers they
// draw rules, boxes and bars with the window operations directly.
#include <cstring>

#include "common/colours.h"
#include "paint/paint.h"
#include "platform/cp866.h"
#include "wnd/wnd.h"

// A 17 x 13 window: fill and frame in entry 30, title and caption 31, grid and labels 32;
// the field texts 35 (selected), 34 (passive) and 33 (active).
int Stt(int num) {
    const char *const chip = "▲CHIP"_866;  // the vertical label, one character per grid line
    const Pair grid = PairOf(32);
    SetWnd(num, ' ', 30);
    Frame(num, SingleFrame, 30);
    // Title, columns 3-14 of the top line.
    Title(num, 31, "◄ SELECTOR ►"_866);
    // The caption on the bottom frame line, columns 2-9.
    Text(num, 2, 13, 31, "'+'- Add");
    // The grid from the outside in: the box first, so that the rules' end pieces join its
    // double edges, and a crossing last wherever two rules meet.
    MakeFrame(W[num], 3, 3, 15, 11, DoubleFrame, grid.col, grid.gnd);
    for (int x = 6; x <= 12; x += 3) InsertLine(W[num], x, 3, x, 11, DownDouble, grid.col, grid.gnd);
    for (int y = 5; y <= 9; y += 2) InsertLine(W[num], 3, y, 15, y, AcrossDouble, grid.col, grid.gnd);
    for (int x = 6; x <= 12; x += 3)
        for (int y = 5; y <= 9; y += 2) Text(num, x, y, 32, "┼"_866);
    // The line label across the top.
    Text(num, 4, 2, 32, "◄  L I N E  ►"_866);
    // The chip label down the left, one character on each grid line.
    for (int k = 0; k < int(std::strlen(chip)); ++k) Wprintf(W[num], 2, 2 * k + 3, grid.col, grid.gnd, "%c", chip[k]);
    // A double box of its own around the first field.
    MakeFrame(W[num], 3, 3, 6, 5, DoubleFrame, grid.col, grid.gnd);
    // The field texts, column by column.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            const int x = 3 * i + 4, y = 2 * j + 4;
            if (i == 0 && j == 0) Text(num, x, y, 35, "13");
            else if (i >= 2 && j >= 2) Text(num, x, y, 34, "NO");
            else Text(num, x, y, 33, "00");
        }
    // The field's name.
    Text(num, 3, 12, 32, "Chip 1, Line 1");
    return 1;
}

// A 20 x 11 window: all in entry 38 but the title (36) and the caption row (37). The
// progress bar and its box are black on entry 38's background, whatever its foreground.
int Prc(int num) {
    const char light = "░"_866[0], full = "█"_866[0];
    const char black = 0;
    SetWnd(num, ' ', 38);
    Frame(num, SingleFrame, 38);
    // Title, columns 6-15 of the top line.
    Title(num, 36, "Process...");
    // The caption row 10, columns 2-19, the text from column 5.
    Subscr(num, 37, "ESC-to Abort");
    // The range of the process.
    Text(num, 3, 3, 38, "First Address 00");
    Text(num, 3, 4, 38, "Last  Address ff");
    // The empty bar, 14 cells.
    SetWindow(W[num], 4, 7, 17, 7, light, black, GM[38]);
    MakeFrame(W[num], 3, 6, 18, 8, SingleFrame, black, GM[38]);
    // The first half done.
    SetWindow(W[num], 4, 7, 10, 7, full, black, GM[38]);
    return 1;
}

// A 33 x 7 window, all in entry 39: text columns 10, 19 and 26, each opened by a divider two
// columns to its left (8, 17, 24); right border column 33, bottom row 7.
int Dif(int num) {
    const int vol = 10, chip = 19, dvol = 26, right = 33, bottom = 7;
    const auto [col, gnd] = PairOf(39);
    SetWnd(num, ' ', col, gnd);
    Frame(num, DoubleFrame, col, gnd);
    // The divider between address and data, from frame to frame.
    InsertLine(W[num], chip - 2, 1, chip - 2, bottom, DownDouble, col, gnd);
    // The lines under the heads and under the column names.
    InsertLine(W[num], 1, 3, right, 3, AcrossDouble, col, gnd);
    InsertLine(W[num], 1, 5, right, 5, AcrossDouble, col, gnd);
    // The dividers between chip and volume, from the row-3 line down.
    InsertLine(W[num], vol - 2, 3, vol - 2, bottom, DownFromSingle, col, gnd);
    InsertLine(W[num], dvol - 2, 3, dvol - 2, bottom, DownFromSingle, col, gnd);
    // The crossings.
    WString(W[num], vol - 2, 5, col, gnd, "┼"_866);
    WString(W[num], chip - 2, 5, col, gnd, "┼"_866);
    WString(W[num], dvol - 2, 5, col, gnd, "┼"_866);
    WString(W[num], chip - 2, 3, col, gnd, "┼"_866);
    // The heads.
    WString(W[num], 3, 2, col, gnd, "Address in the");
    WString(W[num], chip, 2, col, gnd, "Data in the");
    // The column names.
    WString(W[num], 3, 4, col, gnd, "Chip");
    WString(W[num], vol, 4, col, gnd, "Volume");
    WString(W[num], chip, 4, col, gnd, "Chip");
    WString(W[num], dvol, 4, col, gnd, "Volume");
    // One differing byte.
    WString(W[num], 3, 6, col, gnd, "16");
    WString(W[num], vol, 6, col, gnd, "10");
    WString(W[num], chip, 6, col, gnd, "ee");
    WString(W[num], dvol, 6, col, gnd, "e1");
    return 1;
}
