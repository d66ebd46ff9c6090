#!/usr/bin/env bash
# Install stripped into a temporary prefix and build the Debian package from the same build:
# the package holds exactly the files install puts, byte for byte, and the programs run from the
# unpacked package.
set -euo pipefail
build=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$tmp/prefix" --strip >/dev/null
(cd "$tmp/prefix" && find . -type f | sed 's|^\./||' | sort) > "$tmp/installed"
want="bin/vegu-colour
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

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/pkg" >/dev/null
deb=$(ls "$tmp"/pkg/*.deb)
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $NF}' | sed 's|^\./usr/||' | sort > "$tmp/packaged"
diff "$tmp/installed" "$tmp/packaged" || fail "the package holds other files than install puts"

info=$(dpkg-deb -f "$deb" Package Version Depends Recommends)
grep -q '^Package: vegu-colour$' <<<"$info" || fail "package name: $info"
grep -q '^Depends: .*libc6' <<<"$info" || fail "no library dependencies: $info"
grep -q '^Depends: .*libpng' <<<"$info" || fail "the runner's libpng is not a dependency: $info"
grep -q '^Recommends: console-setup-linux, libasound2$' <<<"$info" || fail "recommends: $info"

dpkg -x "$deb" "$tmp/x"
while read -r f; do
  cmp -s "$tmp/prefix/$f" "$tmp/x/usr/$f" || fail "$f differs between install --strip and the package"
done <"$tmp/installed"
# Stripped: no symbol table, no debugging information, no compilers' notes.
for p in vegu-colour vegu-colour-render; do
  if readelf -SW "$tmp/prefix/bin/$p" | grep -qE '\.(symtab|debug_[a-z]+|comment) '; then
    fail "bin/$p is not stripped: $(readelf -SW "$tmp/prefix/bin/$p" | grep -oE '\.(symtab|debug_[a-z]+|comment) ')"
  fi
done
# The manual pages are read through their compression.
zcat "$tmp/prefix/share/man/man1/vegu-colour.1.gz" | grep -q '^\.TH VEGU-COLOUR 1 ' || fail "vegu-colour.1.gz"
version=$(dpkg-deb -f "$deb" Version)
[ "$("$tmp/x/usr/bin/vegu-colour" --version </dev/null)" = "vegu-colour $version" ] || fail "vegu-colour --version"
[ "$("$tmp/x/usr/bin/vegu-colour-render" --version </dev/null)" = "vegu-colour-render $version" ] ||
  fail "vegu-colour-render --version"
# Only the runner draws pictures: libpng and zlib are not the terminal program's.
if ldd "$tmp/x/usr/bin/vegu-colour" | grep -qE 'libpng|libz\.'; then fail "vegu-colour links libpng or zlib"; fi
# Only the terminal program takes a terminal: the runner holds neither the terminal backend
# (its symbols, read in the build's unstripped program) nor terminfo's library.
grep -q libtinfo <<<"$(ldd "$tmp/x/usr/bin/vegu-colour")" || fail "vegu-colour does not link libtinfo: the check sees nothing"
if grep -q libtinfo <<<"$(ldd "$tmp/x/usr/bin/vegu-colour-render")"; then fail "vegu-colour-render links libtinfo"; fi
grep -q ' term::' <<<"$(nm -C "$build/vegu-colour")" || fail "no term:: symbols in vegu-colour: the check sees nothing"
held=$(nm -C "$build/vegu-colour-render" | grep ' term::' || true)
[ -z "$held" ] || fail "vegu-colour-render holds the terminal backend: $(head -3 <<<"$held")"
echo "package: $(basename "$deb"), $(wc -l <"$tmp/packaged") files"
