// A headless run of 10,000 random editing keys through the whole program: keys per second,
// and compositions per key.
#include <benchmark/benchmark.h>

#include "main/main.h"
#include "platform/runner.h"
#include "summary.h"
#include "support.h"

namespace {

constexpr int kKeys = 10000;

void BM_Replay10000Keys(benchmark::State &state) {
    bench::enter_work_dir();
    const std::vector<platform::ScriptKey> keys = bench::editing_keys(1, kKeys);
    unsigned writes = 0;
    bool ended = true;
    for (auto _ : state) {
        platform::VirtualBackend b;
        b.keys.assign(keys.begin(), keys.end());
        const platform::RunResult r = platform::run_virtual(b, vegu_main, {});
        ended = ended && !r.stopped && r.code == 0 && b.keys.empty();
        writes = b.screen_writes;
    }
    if (!ended) state.SkipWithError("the run did not take every key and end normally");
    state.counters["keys_per_s"] =
        benchmark::Counter(double(state.iterations()) * double(keys.size()), benchmark::Counter::kIsRate);
    state.counters["compositions_per_key"] = double(writes) / double(keys.size());
}
BENCHMARK(BM_Replay10000Keys)->Unit(benchmark::kMillisecond)->UseRealTime();

const bool f1 = bench::figure("keys per second, headless", "BM_Replay10000Keys", "keys_per_s", 10000, 0);
const bool f2 = bench::figure("compositions per key", "BM_Replay10000Keys", "compositions_per_key", 0, 0);

}  // namespace
