// The changed cells of an 80 x 25 screen image, found one way for every writer that sends
// only what changed (the terminal's frames, the recordings): row by row, in runs.
#pragma once

#include "platform/screen_size.h"

namespace platform {

// Calls run(row, first, end) for each run of a row (0-based; the columns first to end - 1):
// it starts at a changed cell and ends after the last changed cell that comes before more
// than `bridge` unchanged ones. changed(cell) tells whether cell 0-1999 differs. Each run is
// whole before run is called for it and the search goes on after its end, so run may change
// what changed says of its own cells.
template <class Changed, class Run>
void for_each_changed_run(Changed &&changed, int bridge, Run &&run) {
    for (int row = 0; row < platform::kScreenHeight; ++row) {
        int col = 0;
        while (col < platform::kScreenWidth) {
            if (!changed(row * platform::kScreenWidth + col)) {
                ++col;
                continue;
            }
            int end = col + 1;
            for (int next = end; next < platform::kScreenWidth && next - end <= bridge; ++next)
                if (changed(row * platform::kScreenWidth + next)) end = next + 1;
            run(row, col, end);
            col = end;
        }
    }
}

}  // namespace platform
