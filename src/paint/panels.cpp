// VEGU's larger text windows: the brief information panel, the hexadecimal data editor with
// a marked block, and the help window.
#include "common/colours.h"
#include "paint/paint.h"
#include "platform/cp866.h"
#include "wnd/wnd.h"

// A 27 x 9 window, single frame: all in entry 23 but the title (22). Each line is 19
// characters, columns 2-20, with its bar at column 13.
int Inf(int num) {
    SetWnd(num, ' ', CM[23], GM[23]);
    Frame(num, SingleFrame, CM[23], GM[23]);
    // Title, columns 8-19 of the top line.
    Title(num, CM[22], GM[22], " Breaf Info ");
    // The settings, one row each.
    WString(W[num], 2, 2, CM[23], GM[23], "Device     │ VEGU/?"_866);
    WString(W[num], 2, 3, CM[23], GM[23], "Chip       │ 27512 "_866);
    WString(W[num], 2, 4, CM[23], GM[23], "Voltage    │ 1000 V"_866);
    WString(W[num], 2, 5, CM[23], GM[23], "Prog. Mode │ FAST! "_866);
    WString(W[num], 2, 6, CM[23], GM[23], "Inversion: │       "_866);
    WString(W[num], 2, 7, CM[23], GM[23], "Address    │ NO    "_866);
    WString(W[num], 2, 8, CM[23], GM[23], "Data       │ NO    "_866);
    return 1;
}

// A 42 x 8 window: frame and grid are eight text lines of the window's width in entry 24;
// addresses and data go over them at columns 7-8 and 16-41 in entry 26, the marked row 6 in
// entry 27.
int Edt(int num) {
    const char *const blank = "│          │                             │"_866;
    SetWnd(num, ' ', CM[24], GM[24]);
    WString(W[num], 1, 1, CM[24], GM[24], "┌──────────┬─────────────────────────────┐"_866);
    WString(W[num], 1, 2, CM[24], GM[24], "│  Address │          Data               │"_866);
    WString(W[num], 1, 3, CM[24], GM[24], "├──────────┼─────────────────────────────┤"_866);
    for (int y = 4; y <= 7; ++y) WString(W[num], 1, y, CM[24], GM[24], blank);
    WString(W[num], 1, 8, CM[24], GM[24], "└──────────┴─────────────────────────────┘"_866);
    WString(W[num], 7, 4, CM[26], GM[26], "00");
    WString(W[num], 16, 4, CM[26], GM[26], "01 02 03 04 05 06 08 09 10");
    WString(W[num], 7, 5, CM[26], GM[26], "08");
    WString(W[num], 16, 5, CM[26], GM[26], "11 11 22 33 44 55 12 44 55");
    // The marked block.
    WString(W[num], 7, 6, CM[27], GM[27], "0f");
    WString(W[num], 16, 6, CM[27], GM[27], "BL OC K0 BL OC K0 BL OC K0");
    WString(W[num], 7, 7, CM[26], GM[26], "10");
    WString(W[num], 16, 7, CM[26], GM[26], "02 33 ee ee d1 aa ea 00 12");
    // The title at the fixed column 18, not centred.
    WString(W[num], 18, 1, CM[25], GM[25], " Editor ");
    return 1;
}

// A 27 x 10 window, double frame: all in entry 28 but the title (29). Two sample lines of 23
// characters, three times, on rows 2-3, 5-6 and 8-9.
int Hlp(int num) {
    SetWnd(num, ' ', CM[28], GM[28]);
    Frame(num, DoubleFrame, CM[28], GM[28]);
    // Title, columns 11-16 of the top line.
    Title(num, CM[29], GM[29], " Help ");
    // The sample pair, with a blank row between pairs.
    for (int k = 0; k < 3; ++k) {
        WString(W[num], 2, 3 * k + 2, CM[28], GM[28], "F1   - this help screen");
        WString(W[num], 2, 3 * k + 3, CM[28], GM[28], "Esc  - back to the menu");
    }
    return 1;
}
