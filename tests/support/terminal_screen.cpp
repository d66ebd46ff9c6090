#include "support/terminal_screen.h"

#include <map>

#include "platform/cp866.h"
#include "platform/screen_size.h"
#include "support/screen.h"

namespace vt {

std::string join(const std::vector<std::string> &keys) {
    std::string s;
    for (const std::string &k : keys) s += (s.empty() ? "" : " ") + k;
    return s;
}

std::string raw_screen(const std::vector<std::string> &keys, const std::vector<std::string> &words,
                       const std::vector<std::pair<std::string, std::string>> &files) {
    TempDir d;
    for (const auto &[name, bytes] : files) d.write(name, bytes);
    std::vector<std::string> args = {"--dir=" + d.path(), "--raw=" + d.file("screen.raw")};
    if (!keys.empty()) args.push_back("--type=" + join(keys));
    args.insert(args.end(), words.begin(), words.end());
    render(args);
    return d.exists("screen.raw") ? d.read("screen.raw") : std::string();
}

namespace {

// Each VGA colour's shown colour, learnt from the cells as they come, and the other way round: a
// colour seen first for one VGA colour and then for another (or the other way) breaks the match.
class Consistent {
public:
    bool same(int vga, std::uint32_t shown) {
        const auto [a, new_vga] = shown_of_.emplace(vga, shown);
        const auto [b, new_shown] = vga_of_.emplace(shown, vga);
        return a->second == shown && b->second == vga;
    }

private:
    std::map<int, std::uint32_t> shown_of_;
    std::map<std::uint32_t, int> vga_of_;
};

// exact: the colour each VGA colour must show as; null: colours told apart. The terminal shows
// the image on `rows` rows (0: all the emulator's), from image row `from` on where they are fewer.
::testing::AssertionResult compare(const Emulator &e, const std::string &raw, const std::array<std::uint32_t, 16> *exact,
                                   int from, int rows) {
    using platform::kScreenBytes, platform::kScreenCells, platform::kScreenHeight, platform::kScreenWidth;
    if (raw.size() != std::size_t(kScreenBytes)) return ::testing::AssertionFailure() << "no screen image from the runner";
    const auto *img = reinterpret_cast<const std::uint8_t *>(raw.data());
    Consistent fgs, bgs;
    std::string marks;
    int bad = 0;
    // The terminal row of image row 0: a bigger terminal centres the screen, a smaller one shows
    // the rows from `from` on.
    const int shown = rows > 0 ? rows : e.rows();
    const int left = e.cols() > kScreenWidth ? (e.cols() - kScreenWidth) / 2 : 0;
    const int top = shown > kScreenHeight ? (shown - kScreenHeight) / 2 : shown < kScreenHeight ? 1 - from : 0;
    auto on_terminal = [&](int row) { return top + row >= 0 && top + row < shown; };
    for (int i = 0; i < kScreenCells; ++i) {
        const int col = i % kScreenWidth, row = i / kScreenWidth;
        if (!on_terminal(row)) continue;
        const std::uint8_t ch = img[2 * i], attr = img[2 * i + 1];
        const auto c = e.cell(left + col, top + row);
        const char32_t got = c.ch == 0 ? U' ' : c.ch, want = cp866::to_unicode[ch];
        const int fg = attr & 15, bg = attr >> 4 & 7;
        const bool blank = want == U' ' || want == U'\u00A0', readout = in_free_memory_readout(col, row);
        // A blinking cell in its off phase shows a blank in its background.
        const bool off_phase = (attr & 0x80) && got == U' ';
        bool ok = got == want || (blank && got == U' ') || off_phase || readout;
        ok = ok && (exact ? c.bg == (*exact)[std::size_t(bg)] : bgs.same(bg, c.bg));
        if (!blank && got != U' ' && !readout) ok = ok && (exact ? c.fg == (*exact)[std::size_t(fg)] : fgs.same(fg, c.fg));
        if (!ok) ++bad;
        if (col == 0) marks += "\n";
        marks += ok ? '.' : 'X';
    }
    if (bad == 0) return ::testing::AssertionSuccess();
    std::string shown_text, wanted;
    for (int row = 0; row < kScreenHeight; ++row) {
        if (!on_terminal(row)) continue;
        shown_text += e.row_text(top + row) + "\n";
        wanted += row_text(img + row * kScreenWidth * 2, kScreenWidth) + "\n";
    }
    return ::testing::AssertionFailure() << bad << " cells differ\nthe terminal shows:\n"
                                         << shown_text << "the virtual screen:\n"
                                         << wanted << "differing cells:" << marks;
}

}  // namespace

::testing::AssertionResult screen_is(const Emulator &e, const std::string &raw, const std::array<std::uint32_t, 16> &colours,
                                     int from, int rows) {
    return compare(e, raw, &colours, from, rows);
}

::testing::AssertionResult screen_is_told_apart(const Emulator &e, const std::string &raw, int from, int rows) {
    return compare(e, raw, nullptr, from, rows);
}

}  // namespace vt
