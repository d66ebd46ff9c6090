// The small framed windows of VEGU: an input line, a mild and a hard warning, the prompt for
// a file name and a directory list. Shadows are the window manager's, not drawn here.
#include "common/colours.h"
#include "paint/paint.h"
#include "platform/cp866.h"
#include "wnd/wnd.h"

// A 25 x 3 window, all of it, frame included, in entry 10.
int Inp(int num) {
    SetWnd(num, ' ', CM[10], GM[10]);
    Frame(num, DoubleFrame, CM[10], GM[10]);
    // The sample input, columns 2-23.
    WString(W[num], 2, 2, CM[10], GM[10], "1234567 - Input String");
    return 1;
}

// A 19 x 3 window: the message fills the inner row exactly, all in entry 12.
int War(int num) {
    SetWnd(num, ' ', CM[12], GM[12]);
    Frame(num, DoubleFrame, CM[12], GM[12]);
    WString(W[num], 2, 2, CM[12], GM[12], "  It's Warning...");
    return 1;
}

// A 19 x 3 window, as War, in entry 13.
int Err(int num) {
    SetWnd(num, ' ', CM[13], GM[13]);
    Frame(num, DoubleFrame, CM[13], GM[13]);
    WString(W[num], 2, 2, CM[13], GM[13], "  Hard Error !!! ");
    return 1;
}

// A 24 x 3 window: frame and blanks in entry 14, the prompt in 15, the file name in 16.
int Fln(int num) {
    SetWnd(num, ' ', CM[14], GM[14]);
    Frame(num, DoubleFrame, CM[14], GM[14]);
    // The prompt, columns 2-13.
    WString(W[num], 2, 2, CM[15], GM[15], " File Name: ");
    // The file name, columns 14-21.
    WString(W[num], 14, 2, CM[16], GM[16], "vegu.col");
    return 1;
}

// A 45 x 11 window: everything in entry 17 but the path on the top line (18), the selected
// file (20) and the caption row (19).
int Dir(int num) {
    SetWnd(num, ' ', CM[17], GM[17]);
    Frame(num, DoubleFrame, CM[17], GM[17]);
    // The path over the top frame line, from column 2, not centred.
    WString(W[num], 2, 1, CM[18], GM[18], R"(C:\VEGU\CHROMSET)");
    // The parent directory; the selected file overwrites the last of its nine blanks.
    WString(W[num], 2, 3, CM[17], GM[17], R"(..\         )");
    // The selected file, columns 13-24.
    WString(W[num], 13, 3, CM[20], GM[20], "SELECTED.FLN");
    // A file not selected, columns 29-40.
    WString(W[num], 29, 3, CM[17], GM[17], "NOT--SEL.FLN");
    // The caption row 10, columns 2-44, the text from column 12.
    Subscr(num, CM[19], GM[19], "Select Files Or Hit ESC");
    return 1;
}
