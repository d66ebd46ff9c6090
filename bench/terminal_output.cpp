// The bytes the terminal frame writer sends over a reference run, a frame for every
// composition, in true colour and in the sixteen ANSI colours, against a writer that repaints
// the whole screen at every composition and against a lower bound for the changes the run
// makes. The frames a terminal is really sent, per key, are terminal_keys.cpp's.
//
// The reference run: the opening screen, ten rounds of four marker steps in the selector grid,
// Enter, PgDn and two moves of the raised demo window (40 marker steps, 10 Enters, 10 PgDn,
// 20 window moves in all), then Alt-X and "n" for the save question, the closing screen and
// the DOS screen put back. It runs once on the virtual platform; the frame writer is driven
// with every screen image a composition wrote, in order, with the cursor as it stood then.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "main/main.h"
#include "platform/keys.h"
#include "render/runner.h"
#include "summary.h"
#include "support.h"
#include "terminal_frames.h"

namespace {

using bench::Frame;

struct Run {
    std::vector<Frame> frames;
    std::size_t keys = 0;
    bool ended = false;
};

std::vector<platform::ScriptKey> reference_keys() {
    const int marker[4] = {keys::Right, keys::Down, keys::Right, keys::Up};
    const int moves[2][2] = {{*keys::for_char(U'6'), *keys::for_char(U'2')}, {*keys::for_char(U'4'), *keys::for_char(U'8')}};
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
        b.on_screen_write = [&r](const platform::VirtualBackend &vb) { r.frames.push_back(bench::frame_of(vb)); };
        const render::RunResult res = render::run_virtual(b, vegu_main, {});
        r.ended = !res.stopped && res.code == 0 && b.keys.empty();
        return r;
    }();
    return run;
}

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
    const term::Layout layout = bench::layout_for(mode);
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
    bench::LowerBound bound(mode);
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

const bool f1 =
    bench::figure("per composition: bytes per key, true colour", "BM_TerminalReferenceRun/0", "bytes_per_key", 0, 0);
const bool f2 = bench::figure("per composition: bytes / lower bound, true colour", "BM_TerminalReferenceRun/0",
                              "to_lower_bound", 0, 1.5);
const bool f3 = bench::figure("per composition: bytes / full repaint, true colour", "BM_TerminalReferenceRun/0",
                              "to_full_repaint", 0, 0.05);
const bool f4 =
    bench::figure("per composition: bytes per key, 16 colours", "BM_TerminalReferenceRun/1", "bytes_per_key", 0, 0);
const bool f5 =
    bench::figure("per composition: bytes / lower bound, 16 colours", "BM_TerminalReferenceRun/1", "to_lower_bound", 0, 1.5);
const bool f6 = bench::figure("per composition: bytes / full repaint, 16 colours", "BM_TerminalReferenceRun/1",
                              "to_full_repaint", 0, 0.05);

}  // namespace
