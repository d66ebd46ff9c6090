// A headless run of 10,000 random editing keys through the whole program: keys per second,
// and compositions per key.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "main/main.h"
#include "render/runner.h"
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
        const render::RunResult r = render::run_virtual(b, vegu_main, {});
        ended = ended && !r.stopped && r.code == 0 && b.keys.empty();
        writes = b.screen_writes;
    }
    if (!ended) state.SkipWithError("the run did not take every key and end normally");
    state.counters["keys_per_s"] =
        benchmark::Counter(double(state.iterations()) * double(keys.size()), benchmark::Counter::kIsRate);
    state.counters["compositions_per_key"] = double(writes) / double(keys.size());

    // Once more, untimed: the compositions that follow each key, counted from the key taken
    // last; the run's start (before the first key) is left out.
    std::vector<unsigned> per_key(keys.size() + 1, 0);
    platform::VirtualBackend b;
    b.keys.assign(keys.begin(), keys.end());
    b.on_screen_write = [&](const platform::VirtualBackend &vb) { ++per_key[keys.size() - vb.keys.size()]; };
    render::run_virtual(b, vegu_main, {});
    unsigned most = 0, over_two = 0;
    for (std::size_t k = 1; k < per_key.size(); ++k) {
        most = std::max(most, per_key[k]);
        over_two += per_key[k] > 2;
    }
    state.counters["most_compositions_one_key"] = most;
    state.counters["keys_over_two_compositions"] = over_two;
}
BENCHMARK(BM_Replay10000Keys)->Unit(benchmark::kMillisecond)->UseRealTime();

const bool f1 = bench::figure("keys per second, headless", "BM_Replay10000Keys", "keys_per_s", 10000, 0);
const bool f2 = bench::figure("compositions per key", "BM_Replay10000Keys", "compositions_per_key", 0, 0);
const bool f3 = bench::figure("most compositions after one key", "BM_Replay10000Keys", "most_compositions_one_key", 0, 0);
const bool f4 = bench::figure("keys followed by more than two", "BM_Replay10000Keys", "keys_over_two_compositions", 0, 0);

}  // namespace
