#include "main/sight.h"

#include <algorithm>

#include "main/edit.h"
#include "paint/paint.h"
#include "platform/screen_size.h"
#include "wnd/wnd.h"

namespace {

// The rows window num covers with its shadow.
platform::RowSpan rows_of(int num) {
    const wnd &r = w[num];
    return {r.y0, std::min(platform::kScreenHeight, r.y1 + std::max(0, r.shadow))};
}

// True for a window of the demo screen: a demo window, the grid or the info bar.
bool on_demo_screen(int num) {
    if (num == SelW || num == InfoW) return true;
    return std::find(W, W + kDemoWindows, num) != W + kDemoWindows;
}

}  // namespace

std::vector<platform::RowSpan> InSight() {
    std::vector<platform::RowSpan> spans;
    // The boxes, from the top of the stacking order down; window 0 is the saved DOS screen.
    int listed = 0;
    while (listed < kWindows && wnd_list[listed] != -1) ++listed;
    for (int k = listed - 1; k >= 1; --k)
        if (!on_demo_screen(wnd_list[k])) spans.push_back(rows_of(wnd_list[k]));
    if (SelW == 0) return spans;
    // The marker, then the entry's windows as one span, then the info bar.
    const int marker = w[SelW].y0 + MarkerBg;
    spans.push_back({marker, marker});
    platform::RowSpan entry{platform::kScreenHeight + 1, 0};  // none yet
    for (int i = 0; i < kDemoWindows; ++i) {
        if (W[i] == 0 || !WindowUses(i, CurrentEntry)) continue;
        const platform::RowSpan r = rows_of(W[i]);
        entry = {std::min(entry.first, r.first), std::max(entry.last, r.last)};
    }
    if (entry.first <= entry.last) spans.push_back(entry);
    if (InfoW != 0) spans.push_back(rows_of(InfoW));
    return spans;
}
