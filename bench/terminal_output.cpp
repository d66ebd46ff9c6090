// The bytes the terminal frame writer sends over a reference run, in true colour and in the
// sixteen ANSI colours, against a writer that repaints the whole screen at every composition
// and against a lower bound for the changes the run makes.
//
// The reference run: the opening screen, ten rounds of four marker steps in the selector grid,
// Enter, PgDn and two moves of the raised demo window (40 marker steps, 10 Enters, 10 PgDn,
// 20 window moves in all), then Alt-X and "n" for the save question, the closing screen and
// the DOS screen put back. It runs once on the virtual platform; the frame writer is driven
// with every screen image a composition wrote, in order, with the cursor as it stood then.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "main/main.h"
#include "platform/keys.h"
#include "render/runner.h"
#include "platform/terminal/frame.h"
#include "platform/vga.h"
#include "summary.h"
#include "support.h"

namespace {

struct Frame {
    std::array<std::uint8_t, platform::kScreenBytes> img;
    term::Cursor cursor;
};

struct Run {
    std::vector<Frame> frames;
    std::size_t keys = 0;
    bool ended = false;
};

std::vector<platform::ScriptKey> reference_keys() {
    const int marker[4] = {keys::Right, keys::Down, keys::Right, keys::Up};
    const int moves[2][2] = {{*keys::for_char(U'6'), *keys::for_char(U'2')},
                             {*keys::for_char(U'4'), *keys::for_char(U'8')}};
    std::vector<platform::ScriptKey> out;
    for (int round = 0; round < 10; ++round) {
        for (int k : marker) out.push_back({k});
        out.push_back({keys::Enter});
        out.push_back({keys::PgDn});
        for (int k : moves[round % 2]) out.push_back({k});
    }
    out.push_back({keys::AltX});
    out.push_back({*keys::for_char(U'n')});
    return out;
}

const Run &reference_run() {
    static const Run run = [] {
        bench::enter_work_dir();
        Run r;
        const std::vector<platform::ScriptKey> script = reference_keys();
        r.keys = script.size();
        platform::VirtualBackend b;
        b.keys.assign(script.begin(), script.end());
        b.on_screen_write = [&r](const platform::VirtualBackend &vb) {
            Frame f;
            std::memcpy(f.img.data(), vb.screen, platform::kScreenBytes);
            f.cursor = {vb.cursor_shape(), vb.cursor_col, vb.cursor_row};
            r.frames.push_back(f);
        };
        const platform::RunResult res = platform::run_virtual(b, vegu_main, {});
        r.ended = !res.stopped && res.code == 0 && b.keys.empty();
        return r;
    }();
    return run;
}

const term::Glyphs &utf8_glyphs() {
    static const term::Glyphs g = term::glyphs_for("UTF-8");
    return g;
}

// The bytes of the control sequence that selects foreground f and/or background b (-1: leave
// it): ESC [ params m, true colour naming each colour by its RGB (38;2;r;g;b), sixteen colours
// by one number each.
std::size_t colour_bytes(term::Colours mode, int f, int b) {
    auto rgb = [](int c) {
        const std::uint32_t v = vga::rgb[c];
        return std::to_string(v >> 16 & 0xFF) + ";" + std::to_string(v >> 8 & 0xFF) + ";" + std::to_string(v & 0xFF);
    };
    std::string p;
    auto add = [&p](const std::string &x) { p += (p.empty() ? "" : ";") + x; };
    if (f >= 0) {
        const int a = term::ansi_of(f);
        add(mode == term::Colours::True ? "38;2;" + rgb(f) : std::to_string(a < 8 ? 30 + a : 90 + a - 8));
    }
    if (b >= 0) add(mode == term::Colours::True ? "48;2;" + rgb(b) : std::to_string(40 + term::ansi_of(b)));
    return 3 + p.size();
}

// ESC [ row ; col H, to a 0-based cell.
std::size_t move_bytes(int col, int row) {
    return 4 + std::to_string(row + 1).size() + std::to_string(col + 1).size();
}

// The lower bound for bringing the terminal from one image to the next: one character per
// changed cell, one cursor move per run of changed cells along a row, one colour change each
// time the colours a changed cell needs differ from those in force (a blank needs no
// foreground). Nothing is known of the terminal before the first image: all of it changes.
class LowerBound {
public:
    explicit LowerBound(term::Colours mode) : mode_(mode) {}

    std::size_t frame(const std::uint8_t *img) {
        std::size_t bytes = 0;
        bool in_run = false;
        for (int i = 0; i < 2000; ++i) {
            const term::Cell want = term::shown_cell(img[2 * i], img[2 * i + 1], true);
            if (i % 80 == 0) in_run = false;
            if (valid_ && shown_[i] == want) {
                in_run = false;
                continue;
            }
            shown_[i] = want;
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

private:
    term::Colours mode_;
    bool valid_ = false;
    std::array<term::Cell, 2000> shown_{};
    int fg_ = -1, bg_ = -1;
};

// The reference run's frames through the frame writer, through one that repaints everything
// at each composition (it forgets what the terminal shows), and the lower bound.
void BM_TerminalReferenceRun(benchmark::State &state) {
    const term::Colours mode = state.range(0) == 0 ? term::Colours::True : term::Colours::Ansi16;
    state.SetLabel(mode == term::Colours::True ? "true colour" : "16 colours");
    const Run &run = reference_run();
    if (!run.ended) {
        state.SkipWithError("the reference run did not take every key and end normally");
        return;
    }
    term::Layout layout;
    layout.colours = mode;
    layout.glyphs = &utf8_glyphs();
    std::size_t bytes = 0;
    std::string out;
    for (auto _ : state) {
        term::Shown shown;
        bytes = 0;
        for (const Frame &f : run.frames) {
            out.clear();
            term::write_frame(out, shown, f.img.data(), true, f.cursor, layout);
            bytes += out.size();
        }
        benchmark::DoNotOptimize(bytes);
    }
    std::size_t full = 0, least = 0;
    LowerBound bound(mode);
    for (const Frame &f : run.frames) {
        term::Shown forgotten;
        out.clear();
        term::write_frame(out, forgotten, f.img.data(), true, f.cursor, layout);
        full += out.size();
        least += bound.frame(f.img.data());
    }
    state.counters["compositions"] = double(run.frames.size());
    state.counters["bytes"] = double(bytes);
    state.counters["bytes_per_key"] = double(bytes) / double(run.keys);
    state.counters["full_repaint_bytes"] = double(full);
    state.counters["lower_bound_bytes"] = double(least);
    state.counters["to_lower_bound"] = double(bytes) / double(least);
    state.counters["to_full_repaint"] = double(bytes) / double(full);
}
BENCHMARK(BM_TerminalReferenceRun)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

const bool f1 = bench::figure("terminal bytes per key, true colour", "BM_TerminalReferenceRun/0",
                              "bytes_per_key", 0, 0);
const bool f2 = bench::figure("terminal / lower bound, true colour", "BM_TerminalReferenceRun/0",
                              "to_lower_bound", 0, 1.5);
const bool f3 = bench::figure("terminal / full repaint, true colour", "BM_TerminalReferenceRun/0",
                              "to_full_repaint", 0, 0.05);
const bool f4 = bench::figure("terminal bytes per key, 16 colours", "BM_TerminalReferenceRun/1",
                              "bytes_per_key", 0, 0);
const bool f5 = bench::figure("terminal / lower bound, 16 colours", "BM_TerminalReferenceRun/1",
                              "to_lower_bound", 0, 1.5);
const bool f6 = bench::figure("terminal / full repaint, 16 colours", "BM_TerminalReferenceRun/1",
                              "to_full_repaint", 0, 0.05);

}  // namespace
