#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer
# in build-fuzz, and runs each for a bounded time from its seed corpus (fuzz/corpus/<name>).
# Fails when any target finds a fault; the input that found it is left in build-fuzz/findings.
#   VEGU_FUZZ_SECONDS  seconds per target (default 30)
#   VEGU_FUZZ_TARGETS  names of the targets to run, blank-separated (default: all)
#   VEGU_WERROR        OFF: a compiler warning does not fail the build (default ON)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh"
dir="$top/build-fuzz"
seconds=${VEGU_FUZZ_SECONDS:-30}

CC=clang CXX=clang++ cmake -S "$top" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVEGU_FUZZ=ON -DBUILD_TESTING=OFF -DVEGU_WERROR="${VEGU_WERROR:-ON}" >/dev/null
cmake --build "$dir" -j "$(nproc)"

targets=${VEGU_FUZZ_TARGETS:-$(cd "$top/fuzz/corpus" && ls)}
mkdir -p "$dir/findings"
failed=()
for t in $targets; do
  bin="$dir/fuzz/fuzz_$t"
  [ -x "$bin" ] || { echo "fuzz: no target $t" >&2; failed+=("$t"); continue; }
  # New inputs go to a corpus of the build's own; the committed seeds stay as they are.
  work="$dir/corpus/$t"
  mkdir -p "$work"
  echo "fuzz: $t for ${seconds}s" >&2
  if ! ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$dir/findings/$t-" "$work" "$top/fuzz/corpus/$t" \
      >"$dir/findings/$t.log" 2>&1; then
    failed+=("$t")
    tail -n 60 "$dir/findings/$t.log" >&2
  else
    grep -E '^stat::number_of_executed_units|^#[0-9]+ *DONE' "$dir/findings/$t.log" | sed "s/^/fuzz: $t: /" >&2 || true
  fi
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz: findings in: ${failed[*]} (inputs in $dir/findings; logs $dir/findings/<name>.log)" >&2
  exit 1
fi
echo "fuzz: no findings" >&2
