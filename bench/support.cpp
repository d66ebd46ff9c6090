#include "support.h"

#include <cstdlib>
#include <filesystem>
#include <random>
#include <unistd.h>

#include "common/colours.h"
#include "main/main.h"
#include "paint/paint.h"
#include "platform/keys.h"
#include "wnd/wnd.h"

namespace bench {

namespace {
// The stack CreatMain builds, for as long as it builds none: every window filled and framed.
void build_by_hand() {
    for (int i = 0; i < kDemoWindows; ++i) {
        const AllWindows &p = WP[i];
        W[i] = CreatWindow(p.x0, p.y0, p.x1, p.y1, p.shd, 0, 8);
        const int wd = p.x1 - p.x0 + 1, ht = p.y1 - p.y0 + 1;
        SetWindow(W[i], 1, 1, wd, ht, ' ', char(i % 16), char(i % 8));
        if (wd >= 2 && ht >= 2) MakeFrame(W[i], 1, 1, wd, ht, DoubleFrame, 15, char(i % 8));
        AddWindow(W[i]);
    }
    const int grid = CreatWindow(65, 17, 80, 24, 0, 0, 0);
    const int info = CreatWindow(1, 24, 65, 24, 0, 0, 0);
    SetWindow(info, 1, 1, 65, 1, ' ', 7, 0);
    AddWindow(info);
    for (int i = 0; i < 16; ++i)
        for (int j = 0; j < 8; ++j) WString(grid, i + 1, j + 1, char(i), char(j), "*");
    AddWindow(grid);
    // The window SelObject raised last lies above everything.
    RemoveWindow(W[O_TOP]);
    AddWindow(W[O_TOP]);
}
}  // namespace

int open_windows() {
    int n = 0;
    for (int i = 1; i < kWindows; ++i) n += w[i].act == 1;
    return n;
}

int build_demo_screen(platform::VirtualBackend &b) {
    platform::select_backend(&b);
    ResetProgramState();
    InitWindows();
    CreatMain();
    if (open_windows() == 0) build_by_hand();
    return open_windows();
}

void take_down_demo_screen() {
    CloseAllWindows();
    platform::select_backend(nullptr);
}

std::vector<platform::ScriptKey> editing_keys(unsigned seed, int count) {
    static const int table[] = {
        keys::Up, keys::Down, keys::Left, keys::Right, keys::Home, keys::End, keys::PgUp, keys::PgDn,
        keys::Ins, keys::Del, keys::Enter, keys::Esc, keys::Backspace, keys::Tab, keys::F1,
        *keys::for_char(U'2'), *keys::for_char(U'4'), *keys::for_char(U'6'), *keys::for_char(U'8'),
        *keys::for_char(U'a'), *keys::for_char(U'z'), keys::Space,
    };
    std::mt19937 rng(seed);
    std::vector<platform::ScriptKey> out;
    for (int i = 0; i < count; ++i) out.push_back({table[rng() % std::size(table)]});
    for (int code : {keys::Enter, keys::AltX, *keys::for_char(U'n')}) out.push_back({code});
    return out;
}

void enter_work_dir() {
    static const bool entered = [] {
        char tmpl[] = "/tmp/vegu-bench-XXXXXX";
        if (const char *d = ::mkdtemp(tmpl)) std::filesystem::current_path(d);
        return true;
    }();
    (void)entered;
}

}  // namespace bench
