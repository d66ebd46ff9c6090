// From the start of the program to the first full demo screen on the virtual platform: the run
// goes until the editing loop first waits for a key, which an empty key script stops. The title
// screen's waits are on the virtual clock and take no real time.
#include <benchmark/benchmark.h>

#include "main/main.h"
#include "render/runner.h"
#include "summary.h"
#include "support.h"

namespace {

void BM_StartToDemoScreen(benchmark::State &state) {
    bench::enter_work_dir();
    int windows = 0;
    double virtual_ms = 0;
    unsigned writes = 0;
    for (auto _ : state) {
        platform::VirtualBackend b;
        b.on_screen_write = [&windows](const platform::VirtualBackend &) { windows = bench::open_windows(); };
        render::run_virtual(b, vegu_main, {});
        virtual_ms = double(b.now_ms);
        writes = b.screen_writes;
    }
    state.counters["windows"] = windows;  // open at the last composition before the wait
    state.counters["virtual_ms"] = virtual_ms;
    state.counters["compositions"] = writes;
}
BENCHMARK(BM_StartToDemoScreen)->Unit(benchmark::kMicrosecond)->UseRealTime();

const bool f1 = bench::figure("start to demo screen, ms", "BM_StartToDemoScreen", "", 0, 0);
const bool f2 = bench::figure("windows on the first demo screen", "BM_StartToDemoScreen", "windows", 0, 0);

}  // namespace
