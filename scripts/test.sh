#!/usr/bin/env bash
# Builds the program and runs every test: once in a plain build, once under AddressSanitizer
# and UndefinedBehaviorSanitizer (all but the xterm test); then the soak in both builds, and the fuzz targets for a
# bounded time each (scripts/fuzz.sh; VEGU_FUZZ_SECONDS sets the time).
# With --quick: the plain build's tests only, for everyday work.
# Every build fails on a compiler warning; VEGU_WERROR=OFF in the environment lets one pass, for a
# compiler newer than the code.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh"
jobs=$(nproc)

# build_and_test DIR LABELS-LEFT-OUT CMAKE-ARGS...
build_and_test() {
  local dir=$1 skip=$2; shift 2
  cmake -S "$top" -B "$dir" -G Ninja -DBUILD_TESTING=ON -DVEGU_WERROR="${VEGU_WERROR:-ON}" "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" -LE "$skip"
}

# The plain build runs the xterm test too (label xterm: the program in a real xterm on a
# virtual X server).
build_and_test "$top/build" soak -DCMAKE_BUILD_TYPE=RelWithDebInfo
[ "${1:-}" = "--quick" ] && exit 0
# The sanitizer build leaves the xterm test out: it shows nothing the plain build's run does not,
# and the terminal backend runs under the sanitizers in the pty tests.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  build_and_test "$top/build-asan" '^(soak|xterm)$' -DCMAKE_BUILD_TYPE=Debug -DVEGU_SANITIZE=ON

ctest --test-dir "$top/build" --output-on-failure -j "$jobs" -L soak
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$top/build-asan" --output-on-failure -j "$jobs" -L soak
"$top/scripts/fuzz.sh"
