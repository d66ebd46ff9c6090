#!/usr/bin/env bash
# The README's install steps in a fresh build directory: configure without the tests, build,
# install stripped into a temporary prefix. The configure asks for none of the tests' packages,
# and the installed programs run.
set -euo pipefail
source=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

cd "$source"
cmake -S . -B "$tmp/build" -G Ninja -DBUILD_TESTING=OFF >"$tmp/log" 2>&1 || { cat "$tmp/log"; fail "configure"; }
if grep -qiE '^(GTest|GMock|VTERM|benchmark)[A-Za-z_]*:' "$tmp/build/CMakeCache.txt"; then
  fail "the build without the tests looks for the tests' packages: $(grep -iE '^(GTest|GMock|VTERM|benchmark)' "$tmp/build/CMakeCache.txt")"
fi
# Four jobs, as the test is given four processors among the others running.
cmake --build "$tmp/build" -- -j4 >"$tmp/log" 2>&1 || { cat "$tmp/log"; fail "build"; }
cmake --install "$tmp/build" --strip --prefix "$tmp/prefix" >"$tmp/log" 2>&1 || { cat "$tmp/log"; fail "install"; }

for p in vegu-colour vegu-colour-render; do
  [ "$("$tmp/prefix/bin/$p" --version </dev/null)" = "$p $(sed -n 's/^project(vegu_colour VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)" ] ||
    fail "$p --version"
  if readelf -SW "$tmp/prefix/bin/$p" | grep -qE '\.(symtab|debug_info) '; then fail "bin/$p is not stripped"; fi
done
for page in man1/vegu-colour.1.gz man1/vegu-colour-render.1.gz man5/vegu.col.5.gz; do
  [ -f "$tmp/prefix/share/man/$page" ] || fail "no share/man/$page"
done
echo "installed: $(cd "$tmp/prefix" && find . -type f | wc -l) files, bin/vegu-colour $(stat -c %s "$tmp/prefix/bin/vegu-colour") bytes"
