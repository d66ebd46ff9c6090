#!/usr/bin/env bash
# Runs every test of the test binary in one process, in an order drawn afresh each run, so that
# a test that passes only after (or only without) another fails here. On a failure it says how
# to run the same order again.
set -uo pipefail
binary=$1
shift
# The binary takes seeds 1-99999.
seed=$(( (RANDOM * 32768 + RANDOM) % 99999 + 1 ))
"$binary" --gtest_shuffle --gtest_random_seed="$seed" "$@"
status=$?
if [ "$status" -ne 0 ]; then
  echo "FAILED in the order of seed $seed; the same order again:" >&2
  echo "  $binary --gtest_shuffle --gtest_random_seed=$seed $*" >&2
fi
exit "$status"
