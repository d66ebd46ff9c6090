#!/usr/bin/env bash
# Runs every test of the test binary in one process, in an order drawn afresh each run, so that
# a test that passes only after (or only without) another fails here. On a failure each failed
# test runs again alone, in a process of its own: one that fails there too fails whatever the
# order (its own fault, or the machine's), and only one that passes alone is laid to the order,
# with the way to run the same order again.
set -uo pipefail
binary=$1
shift
# The binary takes seeds 1-99999.
seed=$(( (RANDOM * 32768 + RANDOM) % 99999 + 1 ))
log=$(mktemp)
trap 'rm -f "$log"' EXIT
"$binary" --gtest_shuffle --gtest_random_seed="$seed" "$@" 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
[ "$status" -eq 0 ] && exit 0

# The failed tests, from the summary's lines "[  FAILED  ] Suite.Name" (a parameter's value after
# a comma); a run that ended before its summary names none.
mapfile -t failed < <(sed -n 's/^\[  FAILED  \] \([A-Za-z_0-9/.]*\).*/\1/p' "$log" | grep '\.' | sort -u)
if [ ${#failed[@]} -eq 0 ]; then
  echo "the shuffled run (seed $seed) ended with status $status before naming a failed test:" >&2
  echo "  $binary --gtest_shuffle --gtest_random_seed=$seed $*" >&2
  exit "$status"
fi
alone=() order=()
for t in "${failed[@]}"; do
  if "$binary" --gtest_filter="$t" "$@" >/dev/null 2>&1; then order+=("$t"); else alone+=("$t"); fi
done
[ ${#alone[@]} -gt 0 ] && echo "failed on its own too, so not because of the order: ${alone[*]}" >&2
if [ ${#order[@]} -gt 0 ]; then
  echo "failed only in the order of seed $seed, passed alone: ${order[*]}; the same order again:" >&2
  echo "  $binary --gtest_shuffle --gtest_random_seed=$seed $*" >&2
fi
exit "$status"
