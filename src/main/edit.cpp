// The editing loop, the colour selector grid, the info bar and the help box.
//
// The grid's column i is a foreground colour and its row j a background colour; each cell
// shows "*" in i on j. The marker is "X" in i on j + 8: the added 8 is the attribute's blink
// bit, so the marker blinks in the very colours it offers.
#include "main/edit.h"

#include "common/colours.h"
#include "control/control.h"
#include "main/history.h"
#include "paint/paint.h"
#include "platform/cp866.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "wnd/wnd.h"

int SelW = 0;
int InfoW = 0;
int CurrentEntry = 0;
int MarkerFg = 0, MarkerBg = 0;
Waiting NowWaiting = Waiting::Other;

void ResetEditor() {
    SelW = 0;
    InfoW = 0;
    CurrentEntry = 0;
    MarkerFg = MarkerBg = 0;
    NowWaiting = Waiting::Other;
}

namespace {
// The help box's ten lines, rows 2-11.
// clang-format off
const char *const HelpLines[10] = {
    "Alt-X - выход из программы"_866,
    "PgDn  - следующий  цвет   "_866,
    "PgUp  - предыдущий цвет   "_866,
    "                          "_866,
    "   переместить окно:      "_866,
    "                          "_866,
    "   8  - вверх             "_866,
    "   2  - вниз              "_866,
    "   4  - влево             "_866,
    "   6  - вправо            "_866,
};
// clang-format on

// A grid cell in its own colours.
void star(int i, int j) { WString(SelW, i + 1, j + 1, char(i), char(j), "*"); }

// The marker on a grid cell.
void marker(int i, int j) { WString(SelW, i + 1, j + 1, char(i), char(j + 8), "X"); }

// The info bar: blanks in light grey on black, then the entry's number and its comment
// without the leading ";".
void show_entry(int num) {
    SetWindow(InfoW, 1, 1, 65, 1, ' ', 7, 0);
    Wprintf(InfoW, 1, 1, 7, 0, "цвет %d : %s"_866, num, COMM[num] + 1);
}
}  // namespace

int CreatSelector() {
    // The grid, columns 65-80 and rows 17-24, no shadow.
    SelW = CreatWindow(65, 17, 80, 24, 0, 0, 0);
    // The info bar, row 24 and columns 1-65, no shadow.
    InfoW = CreatWindow(1, 24, 65, 24, 0, 0, 0);
    // The info bar is blank and listed. A window that could not be created has number 0,
    // which the window operations refuse: nothing reaches the saved DOS screen.
    SetWindow(InfoW, 1, 1, 65, 1, ' ', 7, 0);
    AddWindow(InfoW);
    // Every pair of the grid.
    for (int i = 0; i < 16; ++i)
        for (int j = 0; j < 8; ++j) star(i, j);
    // The grid above the info bar; its cell (0 on 7) is the one seen at column 65, row 24.
    AddWindow(SelW);
    return 1;
}

int Help() {
    // The box, columns 26-53 and rows 10-21, no shadow. Without a box there is nothing to
    // draw, show or close, and no key is taken for it.
    const int HelpW = CreatWindow(26, 10, 53, 21, 0, 0, 0);
    if (HelpW == 0) return 0;
    SetWindow(HelpW, 1, 1, 28, 12, ' ', 7, 0);
    // The frame; MakeFrame composes the screen.
    MakeFrame(HelpW, 1, 1, 28, 12, DoubleFrame, 7, 0);
    for (int r = 0; r < 10; ++r) WString(HelpW, 2, r + 2, 7, 0, HelpLines[r]);
    // On top of everything.
    AddWindow(HelpW);
    // Any key only closes the box, Alt-X and the arrows included.
    Bioskey(0);
    // The box stays on the screen until the caller's next composition.
    CloseWindow(HelpW);
    return 1;
}

int Control(int num) {
    // The marker starts on the entry's pair; a background of 8-15 from a colour file puts it
    // on the row of its low three bits.
    int cont = 1;
    int i = CM[num] & 0x0F;
    int j = GM[num] & 0x07;
    int i0 = i, j0 = j;
    int c = 0;
    marker(i, j);
    show_entry(num);
    VewScreen();
    // Keys until one of the ending keys.
    while (cont == 1) {
        CurrentEntry = num;
        MarkerFg = i;
        MarkerBg = j;
        NowWaiting = Waiting::Editing;
        c = Bioskey(0);
        NowWaiting = Waiting::Other;
        const int sym = c & 0xFF;
        // Where the marker stands before this key: every key but an unknown one redraws it below.
        int res = 1;
        i0 = i;
        j0 = j;
        // By the key code; the arrows wrap around the grid.
        switch (c) {
        case keys::Up: j = j == 0 ? 7 : j - 1; break;
        case keys::Down: j = j == 7 ? 0 : j + 1; break;
        case keys::Left: i = i == 0 ? 15 : i - 1; break;
        case keys::Right: i = i == 15 ? 0 : i + 1; break;
        case keys::Enter:
        case keys::Esc:
        case keys::PgUp:
        case keys::PgDn:
        case keys::AltX: cont = 0; break;
        case keys::F1: Help(); break;
        default: res = 0; break;
        }
        // By the character code alone, so the keypad's digits with NumLock on move windows too.
        switch (sym) {
        case '8': WindowUp(); break;
        case '2': WindowDown(); break;
        case '4': WindowLeft(); break;
        case '6': WindowRight(); break;
        default: break;
        }
        // After F1 this composition also takes the closed help box off the screen.
        if (res == 1) {
            star(i0, j0);
            marker(i, j);
            VewScreen();
        }
    }
    // Only Enter stores the pair.
    if (c == keys::Enter) {
        CM[num] = char(i);
        GM[num] = char(j);
    }
    // The ending keys leave the marker where it was: take it off.
    star(i0, j0);
    VewScreen();
    return c;
}

void EditPallett() {
    // From here a run holds the user's work: the platform no longer ends it at once.
    platform::editing_begins();
    int ind = 0;
    // The demo screen, then the info bar and the grid above every demo window.
    CreatMain();
    CreatSelector();
    // The saved pair, which Esc puts back.
    char col = CM[ind];
    char gnd = GM[ind];
    int c = 0;
    do {
        // One entry's pair is edited until an ending key, which says what comes next.
        const char was_col = CM[ind], was_gnd = GM[ind];
        c = Control(ind);
        switch (c) {
        // Esc undoes every Enter since the entry became current.
        case keys::Esc:
            CM[ind] = col;
            GM[ind] = gnd;
            Redraw(ind);
            break;
        // The new pair is in the table already.
        case keys::Enter: Redraw(ind); break;
        // No wrap-around between entries 0 and 39.
        case keys::PgUp:
            if (ind > 0) {
                --ind;
                SelObject(ind);
                col = CM[ind];
                gnd = GM[ind];
            }
            break;
        case keys::PgDn:
            if (ind < SIZE - 1) {
                ++ind;
                SelObject(ind);
                col = CM[ind];
                gnd = GM[ind];
            }
            break;
        default: break;
        }
        // What Enter or Esc stored, for undo and redo.
        if (c == keys::Enter || c == keys::Esc) NoteStored(ind, was_col, was_gnd, c == keys::Enter);
    } while (c != keys::AltX);
}
