// The framed box and the message box from arbitrary descriptions: rectangles on and off the
// screen, shadows, fill, frame, title and caption places, texts of any length. A box that
// cannot be made must draw nothing; one that is made is a window on the screen like any other.
#include <cstdint>
#include <string>

#include "fuzz_input.h"
#include "table/table.h"
#include "window_checks.h"

namespace {

const char *const frames[] = {"", DoubleFrame, SingleFrame};

std::int16_t wide(fuzz::Input &in) {
    // Mostly small values, now and then any 16-bit one.
    const int b = in.byte();
    if (b < 224) return std::int16_t(static_cast<std::int8_t>(b));
    return std::int16_t(in.byte() << 8 | in.byte());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static platform::VirtualBackend b;
    platform::select_backend(&b);
    InitWindows();
    fuzz::Input in(data, size);
    for (int boxes = 0; boxes < 40 && !in.empty(); ++boxes) {
        if (in.byte() % 2 == 0) {
            TABLE t{};
            t.x0 = wide(in);
            t.y0 = wide(in);
            t.x1 = wide(in);
            t.y1 = wide(in);
            t.shd = wide(in);
            t.shcol = char(in.byte());
            t.shgnd = char(in.byte());
            t.sym = char(in.byte());
            t.col = char(in.byte());
            t.gnd = char(in.byte());
            t.frshp = frames[in.byte() % 3];
            t.fcol = char(in.byte());
            t.fgnd = char(in.byte());
            t.tx = wide(in);
            const std::string title = in.text();
            t.title = title.c_str();
            t.tcol = char(in.byte());
            t.tgnd = char(in.byte());
            t.sy = wide(in);
            const std::string subscr = in.text();
            t.subscr = subscr.c_str();
            t.scol = char(in.byte());
            t.sgnd = char(in.byte());
            const int num = Table(t);
            FUZZ_CHECK(num >= 0 && num < kWindows);
        } else {
            const int y = in.small(), dy = in.small();
            const char col = char(in.byte()), gnd = char(in.byte());
            const int shd = in.small();
            const char scol = char(in.byte()), sgnd = char(in.byte());
            const std::string txt = in.text();
            // A key other than 0: the box stays open and nothing waits for a key.
            const int num = Say(y, dy, col, gnd, txt.c_str(), shd, scol, sgnd, 1);
            FUZZ_CHECK(num >= 0 && num < kWindows);
        }
        fuzz::check_tables();
        VewScreen();
        fuzz::check_composition(b);
    }
    CloseAllWindows();
    platform::select_backend(nullptr);
    return 0;
}
