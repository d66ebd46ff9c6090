#!/usr/bin/env bash
# The tests that start the program on a terminal, run again in each environment people run the
# tests in: inside tmux, inside GNU screen, in a desktop terminal that names itself, over ssh,
# with no locale. Each gives the results it gives in a bare one, as every program the tests start
# gets an environment built from nothing.
set -uo pipefail
binary=$1
filter='TerminalPty.*:*Multiplexer*:Check.*:List.*:Diff.*:Commands.*:TestEnvironment.*'
places=(
  "inside tmux|TMUX=/tmp/tmux-0/default,4242,0 TERM=tmux-256color TERM_PROGRAM=tmux"
  "inside GNU screen|STY=4242.pts-0.host TERM=screen WINDOW=0"
  "a desktop terminal|TERM=xterm-256color TERM_PROGRAM=vscode COLORTERM=truecolor VTE_VERSION=7600 KITTY_WINDOW_ID=1 WT_SESSION=x DISPLAY=:0 WAYLAND_DISPLAY=wayland-0"
  "over ssh|SSH_CONNECTION=10.0.0.1_22 SSH_TTY=/dev/pts/3 NO_COLOR=1 TERM=xterm"
  "no locale|-u LANG LC_ALL=POSIX LC_CTYPE=C TERM=dumb"
)
# The places side by side, each with its own output.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for i in "${!places[@]}"; do
  # shellcheck disable=SC2086  # the variables are words of their own
  env ${places[$i]#*|} "$binary" --gtest_filter="$filter" --gtest_brief=1 >"$tmp/$i" 2>&1 &
  pids[i]=$!
done
status=0
for i in "${!places[@]}"; do
  what=${places[$i]%%|*}
  if wait "${pids[$i]}"; then
    echo "$what: passed"
  else
    echo "$what: FAILED"
    grep -E '^\[  FAILED  \]|Failure' "$tmp/$i" | head -20
    status=1
  fi
done
exit $status
