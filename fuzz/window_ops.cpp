// The window manager driven by arbitrary sequences of its operations, with arbitrary window
// numbers, rectangles, places and texts, composing on a virtual screen. A write outside a
// window's buffer or the screen image is a sanitizer finding; after every operation the
// tables must still hold what composition relies on, and after every VewScreen each covered
// cell shows the topmost listed window there.
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "platform/backend.h"
#include "platform/virtual/virtual_backend.h"
#include "window_checks.h"
#include "wnd/wnd.h"

namespace {

using fuzz::check_composition;
using fuzz::check_tables;

const char *const frames[] = {DoubleFrame, SingleFrame};
const char *const rules[] = {AcrossDouble, DownDouble, DownFromSingle};

void run_one(fuzz::Input &in, const platform::VirtualBackend &b) {
    const int op = in.byte() % 28;
    switch (op) {
    case 0: {
        const int x0 = in.small(), y0 = in.small(), x1 = in.small(), y1 = in.small();
        CreatWindow(x0, y0, x1, y1, in.small(), char(in.byte()), char(in.byte()));
        break;
    }
    case 1: CloseWindow(in.window()); break;
    case 2: {
        const int n = in.window(), x0 = in.small(), y0 = in.small(), x1 = in.small(), y1 = in.small();
        SetWindow(n, x0, y0, x1, y1, char(in.byte()), char(in.byte()), char(in.byte()));
        break;
    }
    case 3: {
        const int n = in.window(), x = in.small(), y = in.small();
        const char col = char(in.byte()), gnd = char(in.byte());
        WString(n, x, y, col, gnd, in.text().c_str());
        break;
    }
    case 4: AddWindow(in.window()); break;
    case 5: RemoveWindow(in.window()); break;
    case 6:
        VewScreen();
        check_composition(b);
        break;
    case 7: {
        const int n = in.window(), x0 = in.small(), y0 = in.small(), x1 = in.small(), y1 = in.small();
        MakeFrame(n, x0, y0, x1, y1, frames[in.byte() % 2], char(in.byte()), char(in.byte()));
        break;
    }
    case 8: {
        const int n = in.window(), x0 = in.small(), y0 = in.small(), x1 = in.small(), y1 = in.small();
        InsertLine(n, x0, y0, x1, y1, rules[in.byte() % 3], char(in.byte()), char(in.byte()));
        break;
    }
    case 9: {
        const int n = in.window(), val = in.small();
        SetShadow(n, val, char(in.byte()), char(in.byte()));
        break;
    }
    case 10: {
        const int n = in.window(), x = in.small(), y = in.small();
        const char col = char(in.byte()), gnd = char(in.byte());
        const std::string t = in.text();
        // A text longer than the formatting buffer, and a number.
        Wprintf(n, x, y, col, gnd, "%s%s%d", t.c_str(), t.c_str(), in.small() * 1000003);
        break;
    }
    case 11: {
        const int n = in.window();
        Wputch(n, char(in.byte()), char(in.byte()), char(in.byte()));
        break;
    }
    case 12: {
        // Ready-made cells: exactly len of them, so that reading one more is a finding.
        const int n = in.window(), x = in.small(), y = in.small(), len = in.small();
        std::vector<char> cells(std::size_t(len > 0 ? 2 * len : 1));
        for (char &c : cells) c = char(in.byte());
        WiString(n, x, y, len, cells.data());
        break;
    }
    case 13: {
        const int n = in.window(), x = in.small(), y = in.small();
        RedrawCell(n, x, y, char(in.byte()), char(in.byte()));
        break;
    }
    case 14: {
        const int n = in.window(), x0 = in.small(), y0 = in.small(), x1 = in.small(), y1 = in.small();
        RedrawArray(n, x0, y0, x1, y1, char(in.byte()), char(in.byte()));
        break;
    }
    case 15: SubWindow(); break;
    case 16: {
        const int n = in.window();
        InsertWindow(n, in.small());
        break;
    }
    case 17: {
        const int n = in.window();
        ReplaceWindow(n, in.small());
        break;
    }
    case 18: {
        const int a = in.window();
        ExchangeWindows(a, in.window());
        break;
    }
    case 19: {
        const int n = in.window(), x = in.small();
        MoveWindow(n, x, in.small());
        break;
    }
    case 20: {
        const int n = in.window(), x0 = in.small(), y0 = in.small(), x1 = in.small(), y1 = in.small();
        const int xn = in.small();
        RollWindow(n, x0, y0, x1, y1, xn, in.small());
        break;
    }
    case 21: {
        const int n = in.window(), x = in.small(), y = in.small();
        SetCursor(n, x, y, in.byte() % 3);
        break;
    }
    case 22: NoneMode(); break;
    case 23: LowMode(); break;
    case 24: HighMode(); break;
    case 25: ViewDosScreen(); break;
    case 26: SaveDosScreen(); break;
    case 27:
        // The table taken down and set up anew, as a second run in one process does.
        CloseAllWindows();
        InitWindows();
        break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static platform::VirtualBackend b;
    platform::select_backend(&b);
    InitWindows();
    fuzz::Input in(data, size);
    for (int ops = 0; ops < 1000 && !in.empty(); ++ops) {
        run_one(in, b);
        check_tables();
    }
    CloseAllWindows();
    platform::select_backend(nullptr);
    return 0;
}
