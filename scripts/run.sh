#!/usr/bin/env bash
# Builds vegu-colour and vegu-colour-render in ./build and starts vegu-colour, passing on the
# words given. Needs only what the build needs; the build's output is shown when it fails.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh" --run
dir="$top/build"
log="$dir/run-build.log"

building="scripts/run.sh: building vegu-colour and vegu-colour-render in build/"

# Shows the log of the step that failed, and stops.
failed() {
  cat "$log" >&2
  echo "scripts/run.sh: $1 failed (the output above is in $log)" >&2
  exit 1
}
# quietly COMMAND...: runs it with its output in the log, shown only when it fails.
quietly() { "$@" >"$log" 2>&1 || failed "$*"; }

# A build directory of the tests' stays as it is; a new one is made without them, whose
# packages running does not need.
configure=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo)
said=
if [ ! -f "$dir/CMakeCache.txt" ]; then
  configure+=(-DBUILD_TESTING=OFF)
  mkdir -p "$dir"
  echo "$building (about 10 seconds) ..." >&2
  said=1
fi
quietly cmake -S "$top" -B "$dir" "${configure[@]}"
# The line is said once something is compiled or linked, none when nothing is to be built.
build() {
  cmake --build "$dir" --target vegu-colour vegu-colour-render 2>&1 | tee "$log" |
    while IFS= read -r line; do
      if [ -z "$said" ] && [[ $line == *" CXX "* ]]; then
        echo "$building ..." >&2
        said=1
      fi
    done
}
# The tests' build fails on warnings; where it does here (a compiler newer than the code), it is
# built again without, so that warnings never keep the program from running.
if ! build; then
  grep -q '^VEGU_WERROR:BOOL=ON$' "$dir/CMakeCache.txt" || failed "the build"
  echo "scripts/run.sh: the build stopped at a warning; building again with warnings let pass ..." >&2
  said=1
  quietly cmake -S "$top" -B "$dir" -DVEGU_WERROR=OFF
  build || failed "the build"
fi
exec "$dir/vegu-colour" "$@"
