#include "terminal_frames.h"

#include <cstring>

#include "platform/terminal/terminfo_db.h"
#include "platform/vga.h"

namespace bench {

namespace {

// The bytes of the control sequence that selects foreground f and/or background b (-1: leave
// it), as the frame writer sends it.
std::size_t colour_bytes(term::Colours mode, int f, int b) { return term::colour_sgr(mode, f, b).size(); }

// ESC [ row ; col H, to a 0-based cell.
std::size_t move_bytes(int col, int row) { return 4 + std::to_string(row + 1).size() + std::to_string(col + 1).size(); }

}  // namespace

Frame frame_of(const platform::VirtualBackend &b) {
    Frame f;
    std::memcpy(f.img.data(), b.screen, platform::kScreenBytes);
    f.cursor = {b.cursor_shape(), b.cursor_col, b.cursor_row};
    return f;
}

const term::Glyphs &utf8_glyphs() {
    static const term::Glyphs g = term::glyphs_for("UTF-8");
    return g;
}

term::Layout layout_for(term::Colours mode, term::Repeat repeat) {
    term::Layout l;
    l.colours = mode;
    l.glyphs = &utf8_glyphs();
    // The terminal of the baseline, xterm-256color, which erases in the colours in force.
    static const terminfo::Entry xterm = terminfo::lookup("xterm-256color");
    l.erase = xterm.erase;
    l.repeat = repeat;
    l.shift = xterm.shift;
    return l;
}

std::size_t LowerBound::frame(const std::uint8_t *img, bool blink_on) {
    std::size_t bytes = 0;
    bool in_run = false;
    for (int i = 0; i < 2000; ++i) {
        const term::Cell want = term::shown_cell(img[2 * i], img[2 * i + 1], blink_on);
        if (i % 80 == 0) in_run = false;
        if (valid_ && shown_[std::size_t(i)] == want) {
            in_run = false;
            continue;
        }
        shown_[std::size_t(i)] = want;
        if (!in_run) bytes += move_bytes(i % 80, i / 80);
        in_run = true;
        const bool blank = want.ch == 0x20 || want.ch == 0x00 || want.ch == 0xFF;
        const int f = !blank && want.fg != fg_ ? want.fg : -1, b = want.bg != bg_ ? want.bg : -1;
        if (f >= 0 || b >= 0) bytes += colour_bytes(mode_, f, b);
        if (f >= 0) fg_ = f;
        if (b >= 0) bg_ = b;
        bytes += utf8_glyphs()[want.ch].size();
    }
    valid_ = true;
    return bytes;
}

}  // namespace bench
