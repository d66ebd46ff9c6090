// A window's text cursor, and showing or taking anew the saved DOS screen (window 0).
#include "platform/platform.h"
#include "wnd/wnd.h"

using namespace wnd_detail;
using platform::kScreenHeight, platform::kScreenWidth;

// The position is stored unchecked and shows at the next VewScreen; Wputch refuses one outside the
// window.
int SetCursor(int num, int x, int y, int mode) {
    if (!drawable(num)) return 0;
    w[num].cx = x;
    w[num].cy = y;
    w[num].csize = mode;
    return 1;
}

namespace {
// Both tests are needed: CloseAllWindows leaves act at 1 and only nulls the buffer.
bool dos_screen_open() { return w[0].act == 1 && wnd_mass[0] != nullptr; }
}  // namespace

int ViewDosScreen() {
    if (!dos_screen_open()) return 0;
    platform::puttext(1, 1, kScreenWidth, kScreenHeight, wnd_mass[0]);
    LowMode();
    platform::gotoxy(1, kScreenHeight);
    return 1;
}

int SaveDosScreen() {
    if (!dos_screen_open()) return 0;
    // This copies whatever the screen shows, open windows included, over the earlier saved
    // picture.
    platform::gettext(1, 1, kScreenWidth, kScreenHeight, wnd_mass[0]);
    VewScreen();
    return 1;
}
