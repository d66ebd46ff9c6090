// What the benchmarks share: the demo screen built on a virtual machine, random editing keys,
// and a working directory of their own.
#pragma once

#include <string>
#include <vector>

#include "platform/virtual/virtual_backend.h"

namespace bench {

// Builds the full demo screen on b (selected for the purpose) with the window table set up, as
// after the first PgDn: CreatMain's seventeen demo windows, the info bar and the selector grid,
// and the demo window of entry 1 raised above them. Returns the number of windows open.
int build_demo_screen(platform::VirtualBackend &b);
void take_down_demo_screen();

// count random keys of the editing loop's key table but Alt-X (the arrows, Home, End, PgUp,
// PgDn, Ins, Del, Enter, Esc, Backspace, Tab, F1, the digits 2 4 6 8, letters), then Alt-X
// and "n" for the save question.
std::vector<platform::ScriptKey> editing_keys(unsigned seed, int count);

// The open windows of the window table, 1-99.
int open_windows();

// Makes a fresh empty directory the working directory, once per process, so that no run
// reads or writes a colour file of the directory the benchmarks were started from.
void enter_work_dir();

}  // namespace bench
