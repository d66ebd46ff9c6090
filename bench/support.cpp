/*
 * Sets up and clears the program's global state for the benchmarks, and makes their key scripts.
 * The demo screen stays in the window table, on the caller's backend, from its building until it
 * is taken down.
 */
#include "support.h"

#include <cstdlib>
#include <filesystem>
#include <random>
#include <unistd.h>

#include "common/colours.h"
#include "main/edit.h"
#include "main/main.h"
#include "paint/paint.h"
#include "platform/keys.h"
#include "wnd/wnd.h"

namespace bench {

int open_windows() {
    int n = 0;
    // Slot 0 is passed over, and an act other than 1 does not count as open.
    for (int i = 1; i < kWindows; ++i) n += w[i].act == 1;
    return n;
}

int build_demo_screen(platform::VirtualBackend &b) {
    // The selection outlasts this call, so b must live until take_down_demo_screen.
    platform::select_backend(&b);
    ResetProgramState();
    InitWindows();
    CreatMain();
    CreatSelector();
    // The first PgDn's entry: the demo window that uses it is raised above the grid.
    SelObject(1);
    return open_windows();
}

void take_down_demo_screen() {
    // Closed while the backend is still selected.
    CloseAllWindows();
    platform::select_backend(nullptr);
}

std::vector<platform::ScriptKey> editing_keys(unsigned seed, int count) {
    // clang-format off
    static const int table[] = {
        keys::Up, keys::Down, keys::Left, keys::Right, keys::Home, keys::End, keys::PgUp, keys::PgDn,
        keys::Ins, keys::Del, keys::Enter, keys::Esc, keys::Backspace, keys::Tab, keys::F1,
        *keys::for_char(U'2'), *keys::for_char(U'4'), *keys::for_char(U'6'), *keys::for_char(U'8'),
        *keys::for_char(U'a'), *keys::for_char(U'z'), keys::Space,
    };
    // clang-format on
    std::mt19937 rng(seed);
    std::vector<platform::ScriptKey> out;
    // The remainder of the raw mt19937 output gives the same keys for a seed with every standard
    // library.
    for (int i = 0; i < count; ++i) out.push_back({table[rng() % std::size(table)]});
    // Three keys more: a count of 10000 returns 10003.
    for (int code : {keys::Enter, keys::AltX, *keys::for_char(U'n')}) out.push_back({code});
    return out;
}

void enter_work_dir() {
    static const bool entered = [] {
        // A writable array, since mkdtemp fills in the name in place.
        char tmpl[] = "/tmp/vegu-bench-XXXXXX";
        if (const char *d = ::mkdtemp(tmpl)) std::filesystem::current_path(d);
        return true;
    }();
    (void)entered;
}

}  // namespace bench
