// VEGU's larger text windows: the brief information panel, the hexadecimal data editor with
// a marked block, and the help window.
#include "paint/paint.h"
#include "platform/cp866.h"
#include "wnd/wnd.h"

// A 27 x 9 window, single frame: all in entry 23 but the title (22). Each line is 19
// characters, columns 2-20, with its bar at column 13.
int Inf(int num) {
    SetWnd(num, ' ', 23);
    Frame(num, SingleFrame, 23);
    // Title, columns 8-19 of the top line.
    Title(num, 22, " Breaf Info ");
    // The settings, one row each.
    Text(num, 2, 2, 23, "Device     │ VEGU/?"_866);
    Text(num, 2, 3, 23, "Chip       │ 27512 "_866);
    Text(num, 2, 4, 23, "Voltage    │ 1000 V"_866);
    Text(num, 2, 5, 23, "Prog. Mode │ FAST! "_866);
    Text(num, 2, 6, 23, "Inversion: │       "_866);
    Text(num, 2, 7, 23, "Address    │ NO    "_866);
    Text(num, 2, 8, 23, "Data       │ NO    "_866);
    return 1;
}

// A 42 x 8 window: frame and grid are eight text lines of the window's width in entry 24;
// addresses and data go over them at columns 7-8 and 16-41 in entry 26, the marked row 6 in
// entry 27.
int Edt(int num) {
    const char *const blank = "│          │                             │"_866;
    SetWnd(num, ' ', 24);
    Text(num, 1, 1, 24, "┌──────────┬─────────────────────────────┐"_866);
    Text(num, 1, 2, 24, "│  Address │          Data               │"_866);
    Text(num, 1, 3, 24, "├──────────┼─────────────────────────────┤"_866);
    for (int y = 4; y <= 7; ++y) Text(num, 1, y, 24, blank);
    Text(num, 1, 8, 24, "└──────────┴─────────────────────────────┘"_866);
    Text(num, 7, 4, 26, "00");
    Text(num, 16, 4, 26, "01 02 03 04 05 06 08 09 10");
    Text(num, 7, 5, 26, "08");
    Text(num, 16, 5, 26, "11 11 22 33 44 55 12 44 55");
    // The marked block.
    Text(num, 7, 6, 27, "0f");
    Text(num, 16, 6, 27, "BL OC K0 BL OC K0 BL OC K0");
    Text(num, 7, 7, 26, "10");
    Text(num, 16, 7, 26, "02 33 ee ee d1 aa ea 00 12");
    // The title at the fixed column 18, not centred.
    Text(num, 18, 1, 25, " Editor ");
    return 1;
}

// A 27 x 10 window, double frame: all in entry 28 but the title (29). Two sample lines of 23
// characters, three times, on rows 2-3, 5-6 and 8-9.
int Hlp(int num) {
    SetWnd(num, ' ', 28);
    Frame(num, DoubleFrame, 28);
    // Title, columns 11-16 of the top line.
    Title(num, 29, " Help ");
    // The sample pair, with a blank row between pairs.
    for (int k = 0; k < 3; ++k) {
        Text(num, 2, 3 * k + 2, 28, "F1   - this help screen");
        Text(num, 2, 3 * k + 3, 28, "Esc  - back to the menu");
    }
    return 1;
}
