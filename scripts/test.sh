#!/usr/bin/env bash
# Builds the program and runs every test: once in a plain build, once under AddressSanitizer
# and UndefinedBehaviorSanitizer (all but the xterm test); then the soak in both builds, and the fuzz targets for a
# bounded time each (scripts/fuzz.sh; VEGU_FUZZ_SECONDS sets the time).
# With --quick: the plain build's tests only, for everyday work.
# Every build fails on a compiler warning; VEGU_WERROR=OFF in the environment lets one pass, for a
# compiler newer than the code.
#
# A stage that fails does not stop the ones after it, but a build that fails skips the stages
# that run in it. The last lines say of every stage whether it passed, failed or was skipped, and
# why; the exit status is 1 when any stage failed.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
quick=false
[ "${1:-}" = "--quick" ] && quick=true
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

summary=() failures=0
# said STAGE OUTCOME: a line of the summary; a failure counts.
said() {
  summary+=("$(printf '  %-24s %s' "$1" "$2")")
  case $2 in failed*) failures=$((failures + 1)) ;; esac
}
# finish: the summary, and the exit status.
finish() {
  echo
  echo "scripts/test.sh$($quick && echo ' --quick'), stage by stage:"
  printf '%s\n' "${summary[@]}"
  [ "$failures" -eq 0 ] && exit 0
  exit 1
}
# timed STAGE COMMAND...: runs the command; the stage's line says how it went and how long it took.
timed() {
  local stage=$1 start=$SECONDS
  shift
  if "$@"; then said "$stage" "passed ($((SECONDS - start)) s)"; return 0; fi
  said "$stage" "failed ($((SECONDS - start)) s; its output is above)"
  return 1
}
# tests STAGE DIR CTEST-ARGS...: ctest in the build; the stage's line counts the tests, and names
# those that failed and those skipped (why: in the test's own output above).
tests() {
  local stage=$1 dir=$2 start=$SECONDS status log=$logs/ctest
  shift 2
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" "$@" 2>&1 | tee "$log"
  status=${PIPESTATUS[0]}
  local count skipped failed
  count=$(sed -n 's/.*tests passed, \([0-9]*\) tests\{0,1\} failed out of \([0-9]*\).*/\2 tests, \1 failed/p' "$log")
  # ctest's closing lists: "<tab>12 - Name (Skipped)", "<tab>13 - Name (Failed)".
  sed -n 's/^[[:space:]]*[0-9][0-9]* - \(.*\) (\([A-Za-z ]*\))$/\1 (\2)/p' "$log" >"$log.listed"
  skipped=$(grep -E '\((Skipped|Not Run|Disabled)\)$' "$log.listed" | sed 's/ ([A-Za-z ]*)$//' | paste -sd' ')
  failed=$(grep -vE '\((Skipped|Not Run|Disabled)\)$' "$log.listed" | paste -sd' ')
  local line="${count:-no tests run}"
  [ -n "$skipped" ] && line+="; skipped: $skipped"
  [ -n "$failed" ] && line+="; failed: $failed"
  if [ "$status" -eq 0 ] && [ -n "$count" ]; then said "$stage" "passed ($((SECONDS - start)) s): $line"; return 0; fi
  said "$stage" "failed ($((SECONDS - start)) s): $line"
  return 1
}
# build STAGE DIR CMAKE-ARGS...
build() {
  local stage=$1 dir=$2
  shift 2
  timed "$stage" sh -c 'cmake -S "$0" -B "$1" -G Ninja -DBUILD_TESTING=ON -DVEGU_WERROR="$2" "$@" >/dev/null &&
    cmake --build "$1" -j "$3"' "$top" "$dir" "${VEGU_WERROR:-ON}" "$jobs" "$@"
}
skipped_all() {
  local why=$1 stage
  shift
  for stage in "$@"; do said "$stage" "skipped: $why"; done
}

later=("sanitizer build" "sanitizer tests" "soak, plain build" "soak, sanitizer build" "fuzz")

if ! timed "packages" "$top/scripts/deps.sh"; then
  skipped_all "the packages the tests need are missing" "plain build" "plain tests" "${later[@]}"
  finish
fi

# The plain build runs the xterm test too (label xterm: the program in a real xterm on a
# virtual X server).
plain=false
if build "plain build" "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo; then
  plain=true
  tests "plain tests" "$top/build" -LE soak
else
  skipped_all "the plain build failed" "plain tests"
fi
if $quick; then
  skipped_all "--quick runs the plain build's tests only" "${later[@]}"
  finish
fi

# The sanitizer build leaves the xterm test out: it shows nothing the plain build's run does not,
# and the terminal backend runs under the sanitizers in the pty tests.
sanitized=false
if build "sanitizer build" "$top/build-asan" -DCMAKE_BUILD_TYPE=Debug -DVEGU_SANITIZE=ON; then
  sanitized=true
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    tests "sanitizer tests" "$top/build-asan" -LE '^(soak|xterm)$'
else
  skipped_all "the sanitizer build failed" "sanitizer tests"
fi

if $plain; then tests "soak, plain build" "$top/build" -L soak; else skipped_all "the plain build failed" "soak, plain build"; fi
if $sanitized; then
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    tests "soak, sanitizer build" "$top/build-asan" -L soak
else
  skipped_all "the sanitizer build failed" "soak, sanitizer build"
fi
timed "fuzz" "$top/scripts/fuzz.sh"
finish
