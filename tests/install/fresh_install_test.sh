#!/usr/bin/env bash
# The README's install steps in a fresh build directory: configure without the tests, build,
# install stripped into a temporary prefix. The configure asks for none of the tests' packages,
# and the installed programs run. Then uninstall takes away what install put and the directories
# it made, and leaves what was there before; and the same under DESTDIR.
set -euo pipefail
source=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }
tree() { (cd "$1" && find . | LC_ALL=C sort); }

cd "$source"
cmake -S . -B "$tmp/build" -G Ninja -DBUILD_TESTING=OFF >"$tmp/log" 2>&1 || { cat "$tmp/log"; fail "configure"; }
if grep -qiE '^(GTest|GMock|VTERM|benchmark)[A-Za-z_]*:' "$tmp/build/CMakeCache.txt"; then
  fail "the build without the tests looks for the tests' packages: $(grep -iE '^(GTest|GMock|VTERM|benchmark)' "$tmp/build/CMakeCache.txt")"
fi
# Four jobs, as the test is given four processors among the others running.
cmake --build "$tmp/build" -- -j4 >"$tmp/log" 2>&1 || { cat "$tmp/log"; fail "build"; }

# The prefix holds a program of another package and an empty directory of its own already.
mkdir -p "$tmp/prefix/bin" "$tmp/prefix/share/man"
echo other >"$tmp/prefix/bin/other"
tree "$tmp/prefix" >"$tmp/before"
cmake --install "$tmp/build" --strip --prefix "$tmp/prefix" >"$tmp/log" 2>&1 || { cat "$tmp/log"; fail "install"; }
(cd "$tmp/prefix" && find . -type f | sed 's|^\./||' | LC_ALL=C sort) >"$tmp/installed"
want="bin/other
bin/vegu-colour
bin/vegu-colour-render
share/doc/vegu-colour/README.md
share/doc/vegu-colour/changelog.gz
share/doc/vegu-colour/copyright
share/doc/vegu-colour/docs/demo-screen.png
share/doc/vegu-colour/docs/palette-bw.png
share/doc/vegu-colour/docs/palette-contrast.png
share/doc/vegu-colour/docs/palette-mono.png
share/doc/vegu-colour/docs/palette-safe.png
share/doc/vegu-colour/docs/vision-achromat.png
share/doc/vegu-colour/docs/vision-deutan.png
share/doc/vegu-colour/docs/vision-protan.png
share/doc/vegu-colour/docs/vision-tritan.png
share/man/man1/vegu-colour-render.1.gz
share/man/man1/vegu-colour.1.gz
share/man/man5/vegu.col.5.gz"
[ "$(cat "$tmp/installed")" = "$want" ] || fail "install put: $(cat "$tmp/installed")"
# Every picture the installed README links to is installed beside it.
doc=$tmp/prefix/share/doc/vegu-colour
for link in $(grep -oE '\]\(docs/[^)]*\)' "$doc/README.md" | sed 's/^](//; s/)$//' | sort -u); do
  [ -f "$doc/$link" ] || fail "the README links to $link, which is not installed"
done

version=$(sed -n 's/^project(vegu_colour VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
for p in vegu-colour vegu-colour-render; do
  [ "$("$tmp/prefix/bin/$p" --version </dev/null)" = "$p $version" ] || fail "$p --version"
  # Stripped: no symbol table, no debugging information, no compilers' notes.
  if readelf -SW "$tmp/prefix/bin/$p" | grep -qE '\.(symtab|debug_[a-z]+|comment) '; then fail "bin/$p is not stripped"; fi
done
zcat "$tmp/prefix/share/man/man1/vegu-colour.1.gz" | grep -q '^\.TH VEGU-COLOUR 1 ' || fail "vegu-colour.1.gz"
zcat "$doc/changelog.gz" | head -1 | grep -q "^vegu-colour ($version) " ||
  fail "the changelog's version is not the program's $version: $(zcat "$doc/changelog.gz" | head -1)"

cmake --build "$tmp/build" --target uninstall >"$tmp/log" 2>&1 || { cat "$tmp/log"; fail "uninstall"; }
tree "$tmp/prefix" >"$tmp/after"
diff "$tmp/before" "$tmp/after" >&2 || fail "uninstall left the prefix otherwise than it was before install"

# DESTDIR: the files under it, the prefix inside it; uninstall takes away the whole tree it made.
DESTDIR=$tmp/stage cmake --install "$tmp/build" --prefix /usr/local >"$tmp/log" 2>&1 || { cat "$tmp/log"; fail "install into DESTDIR"; }
[ -x "$tmp/stage/usr/local/bin/vegu-colour" ] || fail "no DESTDIR/usr/local/bin/vegu-colour"
DESTDIR=$tmp/stage cmake --build "$tmp/build" --target uninstall >"$tmp/log" 2>&1 || { cat "$tmp/log"; fail "uninstall from DESTDIR"; }
[ ! -e "$tmp/stage" ] || fail "uninstall left in DESTDIR: $(cd "$tmp/stage" && find . | head -5)"
echo "installed and uninstalled: $(wc -l <"$tmp/installed") files, the prefix as before"
