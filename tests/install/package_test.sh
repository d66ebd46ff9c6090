#!/usr/bin/env bash
# Install into a temporary prefix and build the Debian package from the same build: the
# package holds exactly what install puts, and the programs run from the unpacked package.
set -euo pipefail
build=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$tmp/prefix" >/dev/null
(cd "$tmp/prefix" && find . -type f | sed 's|^\./||' | sort) > "$tmp/installed"
want="bin/vegu-colour
bin/vegu-colour-render
share/doc/vegu-colour/README.md
share/doc/vegu-colour/demo-screen.png
share/man/man1/vegu-colour-render.1
share/man/man1/vegu-colour.1
share/man/man5/vegu.col.5"
[ "$(cat "$tmp/installed")" = "$want" ] || fail "install put: $(cat "$tmp/installed")"

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/pkg" >/dev/null
deb=$(ls "$tmp"/pkg/*.deb)
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $NF}' | sed 's|^\./usr/||' | sort > "$tmp/packaged"
diff "$tmp/installed" "$tmp/packaged" || fail "the package holds other files than install puts"

info=$(dpkg-deb -f "$deb" Package Version Depends Recommends)
grep -q '^Package: vegu-colour$' <<<"$info" || fail "package name: $info"
grep -q '^Depends: .*libc6' <<<"$info" || fail "no library dependencies: $info"
grep -q '^Depends: .*libpng' <<<"$info" || fail "the runner's libpng is not a dependency: $info"
grep -q '^Recommends: console-setup-linux$' <<<"$info" || fail "recommends: $info"

dpkg -x "$deb" "$tmp/x"
version=$(dpkg-deb -f "$deb" Version)
[ "$("$tmp/x/usr/bin/vegu-colour" --version </dev/null)" = "vegu-colour $version" ] || fail "vegu-colour --version"
[ "$("$tmp/x/usr/bin/vegu-colour-render" --version </dev/null)" = "vegu-colour-render $version" ] ||
  fail "vegu-colour-render --version"
# Only the runner draws pictures: libpng and zlib are not the terminal program's.
if ldd "$tmp/x/usr/bin/vegu-colour" | grep -qE 'libpng|libz\.'; then fail "vegu-colour links libpng or zlib"; fi
echo "package: $(basename "$deb"), $(wc -l <"$tmp/packaged") files"
