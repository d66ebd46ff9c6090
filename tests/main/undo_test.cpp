// Undo and redo around Enters and Escs that leave the entry as it was: such a key is no step
// of the history, so U and R after it act on the last real change. Each run starts the program
// from scratch with the built-in palette, types its keys and looks at the colour table where
// the program waits for the next one.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/colours.h"
#include "main/main.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "render/runner.h"
#include "wnd/wnd.h"

namespace {

using namespace keys;

constexpr int U = 0x1675, R = 0x1372;  // u and r

// Entries 0 and 1 as "fg/bg fg/bg" after the keys.
std::string pairs_after(const std::vector<int> &codes) {
    platform::VirtualBackend b;
    for (int c : codes) b.keys.push_back({c});
    const render::RunResult r = render::run_virtual(b, vegu_main, {"/nonexistent/vegu.col"});
    EXPECT_TRUE(r.stopped);
    char s[32];
    std::snprintf(s, sizeof s, "%d/%d %d/%d", CM[0], GM[0], CM[1], GM[1]);
    platform::select_backend(&b);
    CloseAllWindows();
    platform::select_backend(nullptr);
    ResetProgramState();
    return s;
}

// Entries 0 and 1 start white on blue, 15/1; Right takes the marker to black (0/1), Left back,
// Down to green (15/2).
TEST(Undo, KeysThatChangeNothingAreNoSteps) {
    struct Case {
        const char *what;
        std::vector<int> keys;
        const char *pairs;
    };
    // clang-format off
    const Case cases[] = {
        {"a second Enter on the same pair, then U",   {Right, Enter, Enter, U},                           "15/1 15/1"},
        {"an Enter on the saved pair, then U and R",  {Enter, U, R},                                      "15/1 15/1"},
        {"an Esc on the next entry, then U",          {Right, Enter, PgDn, Esc, U},                       "15/1 15/1"},
        {"an Esc back on the entry, then U",          {Right, Enter, PgDn, PgUp, Esc, U},                 "15/1 15/1"},
        {"an Esc onto the pair it puts back, then U", {Right, Enter, Left, Enter, Esc, U},                "0/1 15/1"},
        {"no-op keys between two changes, U U",       {Right, Enter, PgDn, Down, Enter, Enter, PgUp, Enter, Esc, U, U},
                                                                                                          "15/1 15/1"},
        {"the same, U once",                          {Right, Enter, PgDn, Down, Enter, Enter, PgUp, Enter, Esc, U},
                                                                                                          "0/1 15/1"},
        {"an Enter after an undo keeps the redo",     {Right, Enter, U, Enter, R},                        "0/1 15/1"},
        {"an Esc after an undo keeps the redo",       {Right, Enter, U, Esc, R},                          "0/1 15/1"},
        {"an Enter after a redo, then U",             {Right, Enter, U, R, Enter, U},                     "15/1 15/1"},
        {"an Esc that does change is a step",         {Right, Enter, Enter, Esc, U},                      "0/1 15/1"},
    };
    // clang-format on
    for (const Case &c : cases) EXPECT_EQ(pairs_after(c.keys), c.pairs) << c.what;
}

}  // namespace
