// The summary vegu_bench prints after all benchmarks: ratios of two benchmarks' times and
// single figures (a counter, or the time), each against its target, all from the same run.
// A benchmark file registers its own at namespace scope:
//   const bool r = bench::ratio("composition / copy", "BM_Compose", "BM_Copy", 0, 20);
//   const bool f = bench::figure("keys per second", "BM_Replay", "keys_per_s", 10000, 0);
// A bound of 0 is no bound.
#pragma once

namespace bench {

bool ratio(const char *what, const char *numerator, const char *denominator, double least, double most);
// counter "" stands for the real time per iteration, in milliseconds.
bool figure(const char *what, const char *benchmark, const char *counter, double least, double most);

}  // namespace bench
