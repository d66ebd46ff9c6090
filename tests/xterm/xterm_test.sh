#!/usr/bin/env bash
# vegu-colour in a real xterm on a virtual X server, typed at by xdotool and read back from
# window dumps: the demo screen in the exact VGA colours, PgDn stepping the info bar, and Alt-X y
# saving vegu.col and ending the run. Each screen is compared with the headless runner's image of
# the same keys. On a failure the dumps are left as PNG pictures in the current directory.
#   xterm_test.sh VEGU_COLOUR VEGU_COLOUR_RENDER VEGU_XWD_CELLS
set -euo pipefail
program=$1 render=$2 cells=$3
for tool in Xvfb xterm xdotool xwd; do
  command -v "$tool" >/dev/null || { echo "FAILED: $tool is not installed (scripts/deps.sh installs it)" >&2; exit 1; }
done

tmp=$(mktemp -d)
xvfb_pid='' xterm_pid=''
cleanup() {
  for pid in $xterm_pid $xvfb_pid; do
    kill "$pid" 2>/dev/null && { timeout 5 tail -s 0.1 --pid="$pid" -f /dev/null || kill -9 "$pid" 2>/dev/null; }
  done
  rm -rf "$tmp"
}
trap cleanup EXIT
failures=0
fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }
give_up() { echo "FAILED: $*" >&2; exit 1; }
# A dump's picture, kept for a look after a failure; none is left from an earlier run.
rm -f "$PWD"/xterm_test-*.png
keep() { "$cells" png "$tmp/$1.xwd" "$PWD/xterm_test-$1.png" && echo "the screen: $PWD/xterm_test-$1.png" >&2; }

# Runs a command every 0.2 s until it succeeds or the seconds run out.
poll() {
  local seconds=$1; shift
  local end=$((SECONDS + seconds))
  until "$@"; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.2
  done
}

# The runner's screens for the keys the test types, and the file they save; the runner in an
# environment of nothing but the test's, as the program in xterm below.
mkdir "$tmp/render" "$tmp/run"
runner() { env -i PATH="$PATH" HOME="$tmp" LANG=C.UTF-8 "$render" "$@"; }
expect() {
  local name=$1; shift
  runner --dir "$tmp/render" "$@" --raw "$tmp/$name.raw" >/dev/null
}
expect demo
expect pgdn --type PgDn
expect question --type 'PgDn Alt-X'

# The X server on a free display, which it names on the descriptor once it takes clients. It
# is not reset when its last client goes (-noreset), and the terminal is started only once a
# client has been let in: under a loaded machine xterm once found the display refusing it.
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp -noreset 3>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb_pid=$!
poll 20 grep -q . "$tmp/display" || give_up "Xvfb named no display within 20 s: $(tail -3 "$tmp/xvfb.log")"
DISPLAY=":$(head -1 "$tmp/display")"
export DISPLAY
unset XAUTHORITY
poll 20 xdotool getdisplaygeometry >/dev/null 2>&1 ||
  give_up "the X server on $DISPLAY let no client in within 20 s: $(tail -3 "$tmp/xvfb.log")"

# The terminal as a user starts it: TERM as xterm sets it, no COLORTERM (xterm sets none, and
# drops one it is given), a UTF-8 locale, the X server's fixed font of 6 x 13 pixels in its
# Unicode set (Cyrillic, box lines, shades), no inner border so that the window is the 80 x 25
# cells. The environment is made from nothing so that none of the caller's (a multiplexer's STY
# or TMUX, say) reaches the program. The shell around the program keeps its exit code.
font=-misc-fixed-medium-r-semicondensed--13-120-75-75-c-60-iso10646-1
# shellcheck disable=SC2016  # the inner shell expands $0 and $?
(cd "$tmp/run" && exec env -i PATH="$PATH" HOME="$tmp" DISPLAY="$DISPLAY" LANG=C.UTF-8 \
  xterm -geometry 80x25+0+0 -b 0 -fn "$font" -tn xterm-256color \
  -e sh -c '"$0"; echo $? >../status' "$program") 2>"$tmp/xterm.log" &
xterm_pid=$!
window=''
find_window() {
  kill -0 "$xterm_pid" 2>/dev/null ||
    give_up "xterm ended at start on $DISPLAY: $(tail -3 "$tmp/xterm.log"; tail -3 "$tmp/xvfb.log")"
  window=$(xdotool search --pid "$xterm_pid" 2>/dev/null | head -1) && [ -n "$window" ]
}
poll 20 find_window ||
  give_up "no xterm window on $DISPLAY within 20 s: $(tail -3 "$tmp/xterm.log"; tail -3 "$tmp/xvfb.log")"

# Takes a dump of the window into $tmp/NAME.xwd.
shot() { timeout 10 xwd -id "$window" -nobdrs -silent >"$tmp/$1.xwd"; }
# Whether the window shows the runner's screen NAME (status 0 exact, 1 other colours).
shows() {
  shot "$1" || return 1
  "$cells" match "$tmp/$1.xwd" "$tmp/$1.raw" >"$tmp/$1.match" && return 0
  local status=$?
  [ "$status" -eq 1 ] && return 0
  [ "$status" -eq 2 ] || give_up "$(cat "$tmp/$1.match")"
  return 1
}
# Waits for the screen NAME; fails unless it shows in the exact VGA colours.
await() {
  local name=$1 seconds=$2 what=$3
  if ! poll "$seconds" shows "$name"; then
    fail "$what did not show within $seconds s: $(cat "$tmp/$name.match")"
    keep "$name"
    exit 1
  fi
  "$cells" match "$tmp/$name.xwd" "$tmp/$name.raw" >/dev/null && return 0
  fail "$what is not in its exact VGA colours (TERM=xterm-256color, no COLORTERM)"
  # The colours shown in place of the VGA ones are the same on every screen: said once.
  if [ -z "$colours_told" ]; then
    sed 's/^/  /' "$tmp/$name.match" >&2
    keep "$name"
    colours_told=1
  fi
}
colours_told=''
# Types keys into the window. xterm takes no synthetic events sent to a window (allowSendEvents
# is off), so the keys go through the XTEST extension to the window given the focus.
type_keys() { timeout 10 xdotool windowfocus --sync "$window" key --delay 50 "$@"; }

# The opening screen ends by itself after about 2 s; then the demo screen at entry 0. The two
# colours the VGA palette is best known by, where the built-in palette puts them: the blue
# behind the title window, the brown behind "Insert".
await demo 20 "the demo screen"
blue=$("$cells" cell "$tmp/demo.xwd" 2 2) brown=$("$cells" cell "$tmp/demo.xwd" 65 25)
[ "$blue" = 0000AA ] || fail "row 2, column 2 shows $blue, not the VGA blue 0000AA"
[[ " $brown " == *" AA5500 "* ]] || fail "\"Insert\" in row 25 shows $brown, not on the VGA brown AA5500"

# PgDn: the next entry, named by the info bar on row 24.
"$cells" row "$tmp/demo.xwd" 24 >"$tmp/bar-before"
type_keys Next
await pgdn 10 "the screen of entry 1 after PgDn"
"$cells" row "$tmp/pgdn.xwd" 24 >"$tmp/bar-after"
if cmp -s "$tmp/bar-before" "$tmp/bar-after"; then fail "PgDn left the info bar on row 24 as it was"; fi

# Alt-X asks whether to save. By its own default xterm sends Alt-x as the 8-bit character ø; the
# program asks it at start to send Esc x instead (metaSendsEscape), so no resource is set here.
type_keys alt+x
await question 10 "the save question after Alt-X"
# y saves; the closing screen ends by itself after about 2 s, and with the program xterm ends.
type_keys y
timeout 15 tail -s 0.1 --pid="$xterm_pid" -f /dev/null ||
  { shot end && keep end; give_up "vegu-colour and xterm did not end within 15 s of Alt-X y"; }
xterm_pid=''
[ "$(cat "$tmp/status" 2>/dev/null)" = 0 ] || fail "vegu-colour ended with status $(cat "$tmp/status" 2>/dev/null || echo unknown)"
# The file holds the day it was made: the runner's is made with that day, even past midnight.
day=$(date -r "$tmp/run/vegu.col" +%F 2>/dev/null || date +%F)
ended=$(runner --dir "$tmp/render" --date "$day" --type 'PgDn Alt-X y' 2>/dev/null) || true
if [ "$ended" != "exit 0" ] || [ ! -f "$tmp/render/vegu.col" ]; then
  give_up "the runner saved no vegu.col after PgDn Alt-X y: $ended"
fi
if [ ! -f "$tmp/run/vegu.col" ]; then fail "Alt-X y wrote no vegu.col"
elif ! cmp -s "$tmp/run/vegu.col" "$tmp/render/vegu.col"; then
  fail "vegu.col differs from the runner's after the same keys:"
  diff <(iconv -f CP866 "$tmp/run/vegu.col") <(iconv -f CP866 "$tmp/render/vegu.col") >&2 || true
fi

[ "$failures" -eq 0 ] || exit 1
echo "xterm: the demo screen in the VGA colours, PgDn, Alt-X y and vegu.col as the runner's"
