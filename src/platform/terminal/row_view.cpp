#include "platform/terminal/row_view.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace term {

int view_first(int rows, std::span<const platform::RowSpan> sight) {
    // The top rows the view may start at, narrowed by each span in turn.
    int lo = 1, hi = std::max(1, platform::kScreenHeight - rows + 1);
    for (const platform::RowSpan &s : sight) {
        const int a = std::clamp(s.first, 1, platform::kScreenHeight), b = std::clamp(s.last, 1, platform::kScreenHeight);
        if (a > b || lo == hi) continue;
        // The top rows that show the whole span; for one taller than the view, the top rows
        // that show nothing but rows of it.
        const bool fits = b - a + 1 <= rows;
        const int from = fits ? b - rows + 1 : a, to = fits ? a : b - rows + 1;
        // Out of reach: the nearest that the spans before allow shows most of it.
        if (to < lo) hi = lo;
        else if (from > hi) lo = hi;
        else {
            lo = std::max(lo, from);
            hi = std::min(hi, to);
        }
    }
    return hi;
}

void view_image(const std::uint8_t *img, int first, std::uint8_t *out) {
    constexpr int kRowBytes = platform::kScreenWidth * 2;
    const int shown = platform::kScreenHeight - (first - 1);
    std::memcpy(out, img + (first - 1) * kRowBytes, std::size_t(shown * kRowBytes));
    for (int i = shown * kRowBytes; i < platform::kScreenBytes; i += 2) {
        out[i] = 0x20;
        out[i + 1] = 0x07;
    }
}

View view_of(const std::uint8_t *img, const Cursor &c, int rows, std::uint8_t *buf) {
    if (rows >= platform::kScreenHeight) return {1, img, c};
    std::vector<platform::RowSpan> spans;
    if (c.shape != Shape::Hidden) spans.push_back({c.row, c.row});
    const std::vector<platform::RowSpan> told = platform::sight();
    spans.insert(spans.end(), told.begin(), told.end());
    const int first = view_first(rows, spans);
    view_image(img, first, buf);
    Cursor in_view = c;
    in_view.row = c.row - (first - 1);
    if (in_view.row < 1 || in_view.row > rows) in_view = Cursor{};
    return {first, buf, in_view};
}

}  // namespace term
