#!/usr/bin/env bash
# Builds the program and runs every test: once in a plain build, once under AddressSanitizer
# and UndefinedBehaviorSanitizer; then the soak in both builds, and the fuzz targets for a
# bounded time each (scripts/fuzz.sh; VEGU_FUZZ_SECONDS sets the time).
# With --quick: the plain build's tests only, for everyday work.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh"
jobs=$(nproc)

build_and_test() {
  local dir=$1; shift
  cmake -S "$top" -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" -LE soak
}

build_and_test "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
[ "${1:-}" = "--quick" ] && exit 0
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  build_and_test "$top/build-asan" -DCMAKE_BUILD_TYPE=Debug -DVEGU_SANITIZE=ON

ctest --test-dir "$top/build" --output-on-failure -j "$jobs" -L soak
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$top/build-asan" --output-on-failure -j "$jobs" -L soak
"$top/scripts/fuzz.sh"
