#!/usr/bin/env bash
# Builds the benchmarks in an optimised build of their own (build-bench) and runs them; the
# summary at the end sets the figures measured in this run side by side with their targets.
# Words given are passed to the benchmark binary in place of the defaults below
# (e.g. --benchmark_filter=Compose). A compiler warning fails the build, as in the tests'
# builds, unless VEGU_WERROR=OFF is in the environment.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh"
dir="$top/build-bench"
cmake -S "$top" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEGU_BENCH=ON -DBUILD_TESTING=OFF \
  -DVEGU_WERROR="${VEGU_WERROR:-ON}" >/dev/null
cmake --build "$dir" --target vegu_bench -j "$(nproc)"
# By default every benchmark five times, interleaved, the summary taking the medians: the
# machines are shared, and a ratio of two figures measured apart is worth little.
[ $# -eq 0 ] && set -- --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true
exec "$dir/bench/vegu_bench" "$@"
