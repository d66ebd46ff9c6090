// One composition of a full demo screen, against the floor of copying the finished screen
// image once.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "summary.h"
#include "support.h"
#include "wnd/wnd.h"

namespace {

void BM_CopyScreenImage(benchmark::State &state) {
    std::vector<std::uint8_t> from(platform::kScreenBytes, 0x17), to(platform::kScreenBytes);
    std::uint8_t *src = from.data(), *dst = to.data();
    for (auto _ : state) {
        // The pointers escape, so the copy is made anew every time.
        benchmark::DoNotOptimize(src);
        benchmark::DoNotOptimize(dst);
        std::memcpy(dst, src, platform::kScreenBytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * platform::kScreenBytes);
}
BENCHMARK(BM_CopyScreenImage);

void BM_ComposeDemoScreen(benchmark::State &state) {
    platform::VirtualBackend b;
    const int windows = bench::build_demo_screen(b);
    state.counters["windows"] = windows;
    if (windows < 19) state.SkipWithError("the demo screen was not built");
    for (auto _ : state) {
        VewScreen();
        benchmark::DoNotOptimize(b.screen);
    }
    bench::take_down_demo_screen();
}
BENCHMARK(BM_ComposeDemoScreen);

const bool r = bench::ratio("composition / copy of the screen image", "BM_ComposeDemoScreen", "BM_CopyScreenImage", 0, 20);
const bool f = bench::figure("windows in the composed screen", "BM_ComposeDemoScreen", "windows", 0, 0);

}  // namespace
