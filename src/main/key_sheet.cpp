#include "main/key_sheet.h"

#include "main/edit.h"
#include "platform/platform.h"
#include "wnd/wnd.h"

namespace {

// The box over columns 2-79 and rows 3-22, so that a terminal of 20 rows shows it whole.
constexpr int X0 = 2, Y0 = 3, Width = 78, Height = 20;
constexpr char LightGrey = 7, Black = 0;

const char *const Title = " The keys ";
// clang-format off
const char *const Lines[Height - 2] = {
    "PgDn PgUp  the next / previous colour entry, which the info bar names",
    "arrows     move the marker: foreground by column, background by row",
    "Enter      store the marked pair in the entry and repaint its windows",
    "Esc        put back the pair the entry had when it became current",
    "8 2 4 6    move the raised window up, down, left, right",
    "U  R       undo the last pair stored in this run (Enter or Esc); redo it",
    "F1         the program's own key help, in Russian;  ?  this list",
    "Alt-C      in mode=make: type a comment; Enter ends it, Esc drops it",
    "Ctrl-C     draw the screen again;  Ctrl-Z  suspend, and fg brings it back",
    "Alt-X      leave. The question \"Do You Want to Save New Pallet?\" asks",
    "           whether to write this palette into vegu.col: Y saves it, any",
    "           other key leaves vegu.col as it was; then the program ends",
    "the mouse  a click on a grid cell moves the marker there, on the marker it",
    "           is Enter; a click on a window makes current the entry that",
    "           painted the cell; dragging the raised window moves it; the",
    "           wheel is PgDn and PgUp, the right button Esc; where any key is",
    "           waited for, a click is Enter, so that a click never saves",
    "                      any key or a click closes this list",
};
// clang-format on

}  // namespace

void KeySheet() {
    // Without a window there is nothing to show, and no key is taken for it.
    const int num = CreatWindow(X0, Y0, X0 + Width - 1, Y0 + Height - 1, 0, 0, 0);
    if (num == 0) return;
    SetWindow(num, 1, 1, Width, Height, ' ', LightGrey, Black);
    MakeFrame(num, 1, 1, Width, Height, DoubleFrame, LightGrey, Black);
    WString(num, (Width - 10) / 2 + 1, 1, LightGrey, Black, Title);
    for (int r = 0; r < Height - 2; ++r) WString(num, 3, r + 2, LightGrey, Black, Lines[r]);
    AddWindow(num);
    // Any key closes it, a click too: the program waits for any key meanwhile.
    const Waiting was = NowWaiting;
    NowWaiting = Waiting::Other;
    platform::bioskey(0);
    NowWaiting = was;
    // The screen as it was before.
    CloseWindow(num);
    VewScreen();
}
