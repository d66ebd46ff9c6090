// The small framed windows of VEGU: an input line, a mild and a hard warning, the prompt for
// a file name and a directory list. Shadows are the window manager's, not drawn here.
#include "paint/paint.h"
#include "platform/cp866.h"
#include "wnd/wnd.h"

// A 25 x 3 window, all of it, frame included, in entry 10.
int Inp(int num) {
    SetWnd(num, ' ', 10);
    Frame(num, DoubleFrame, 10);
    // The sample input, columns 2-23.
    Text(num, 2, 2, 10, "1234567 - Input String");
    return 1;
}

// A 19 x 3 window: the message fills the inner row exactly, all in entry 12.
int War(int num) {
    SetWnd(num, ' ', 12);
    Frame(num, DoubleFrame, 12);
    Text(num, 2, 2, 12, "  It's Warning...");
    return 1;
}

// A 19 x 3 window, as War, in entry 13.
int Err(int num) {
    SetWnd(num, ' ', 13);
    Frame(num, DoubleFrame, 13);
    Text(num, 2, 2, 13, "  Hard Error !!! ");
    return 1;
}

// A 24 x 3 window: frame and blanks in entry 14, the prompt in 15, the file name in 16.
int Fln(int num) {
    SetWnd(num, ' ', 14);
    Frame(num, DoubleFrame, 14);
    // The prompt, columns 2-13.
    Text(num, 2, 2, 15, " File Name: ");
    // The file name, columns 14-21.
    Text(num, 14, 2, 16, "vegu.col");
    return 1;
}

// A 45 x 11 window: everything in entry 17 but the path on the top line (18), the selected
// file (20) and the caption row (19).
int Dir(int num) {
    SetWnd(num, ' ', 17);
    Frame(num, DoubleFrame, 17);
    // The path over the top frame line, from column 2, not centred.
    Text(num, 2, 1, 18, R"(C:\VEGU\CHROMSET)");
    // The parent directory; the selected file overwrites the last of its nine blanks.
    Text(num, 2, 3, 17, R"(..\         )");
    // The selected file, columns 13-24.
    Text(num, 13, 3, 20, "SELECTED.FLN");
    // A file not selected, columns 29-40.
    Text(num, 29, 3, 17, "NOT--SEL.FLN");
    // The caption row 10, columns 2-44, the text from column 12.
    Subscr(num, 19, "Select Files Or Hit ESC");
    return 1;
}
