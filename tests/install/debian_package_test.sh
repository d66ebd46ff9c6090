#!/usr/bin/env bash
# The Debian packages as a distribution builds them: dpkg-buildpackage -us -uc -b in a clean copy
# of the source (the files git knows, committed or not), twice, in two directories with the same
# SOURCE_DATE_EPOCH, giving the same bytes; lintian --pedantic clean on the .changes; each
# package holding its own program and its libraries alone. Then, as root where neither package
# is installed already, both are installed, the autopkgtest runs the installed programs, and the
# purge leaves none of their files. The builds leave their tests out (nocheck): the build
# directory's own run has them. Skipped (77) without dpkg-buildpackage and debhelper.
set -euo pipefail
source=$1
for tool in dpkg-buildpackage dh lintian; do
  command -v "$tool" >/dev/null ||
    { echo "$tool is not installed (scripts/deps.sh installs dpkg-dev, debhelper, lintian): not checked"; exit 77; }
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

# A clean copy: what git knows of the source, or, outside a git tree, all but the build trees.
copy() {
  mkdir -p "$1"
  if git -C "$source" rev-parse --git-dir >/dev/null 2>&1; then
    (cd "$source" && git ls-files -z --cached --others --exclude-standard |
      while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done | xargs -0 cp -P --parents -t "$1")
  else
    (cd "$source" && find . -mindepth 1 -maxdepth 1 ! -name 'build*' -exec cp -RP -t "$1" {} +)
  fi
}
# build DIR: the packages from a clean copy in DIR/vegu-colour, into DIR.
build() {
  copy "$1/vegu-colour"
  (cd "$1/vegu-colour" && SOURCE_DATE_EPOCH=$epoch DEB_BUILD_OPTIONS="nocheck parallel=2" \
    dpkg-buildpackage -us -uc -b >"$1/log" 2>&1) || { tail -40 "$1/log"; fail "dpkg-buildpackage in $1"; }
  # nocheck: the build configures no test, and runs none.
  if grep -qE '^ *[0-9]+/[0-9]+ Test +#' "$1/log"; then fail "DEB_BUILD_OPTIONS=nocheck ran tests"; fi
}
epoch=$(date -d "$(sed -n 's/^ -- .*>  //p' "$source/debian/changelog" | head -1)" +%s)
build "$tmp/a" &
first=$!
build "$tmp/b"
wait "$first" || exit 1

# The same bytes from both builds, the debugging symbols' packages too.
(cd "$tmp/a" && ls ./*.deb) >"$tmp/debs"
[ "$(wc -l <"$tmp/debs")" -eq 4 ] || fail "the build made: $(cat "$tmp/debs")"
while read -r deb; do
  cmp -s "$tmp/a/$deb" "$tmp/b/$deb" || fail "$deb differs between two builds with SOURCE_DATE_EPOCH=$epoch"
done <"$tmp/debs"

status=0
lintian --pedantic --display-info --fail-on error,warning,pedantic "$tmp"/a/*.changes >"$tmp/said" 2>&1 || status=$?
# lintian warns when run as root; that line is not about the packages.
grep -v '^running with root privileges is not recommended!$' "$tmp/said" || true
[ "$status" -eq 0 ] || fail "lintian"

version=$(dpkg-parsechangelog -l "$source/debian/changelog" -S Version)
arch=$(dpkg --print-architecture)
editor=$tmp/a/vegu-colour_${version}_$arch.deb render=$tmp/a/vegu-colour-render_${version}_$arch.deb
files() { dpkg-deb -c "$1" | awk '$1 !~ /^d/ {print $NF}' | sed 's|^\./||' | LC_ALL=C sort; }
[ "$(files "$editor" | grep -v '^usr/share/doc/vegu-colour/docs/')" = "usr/bin/vegu-colour
usr/share/doc/vegu-colour/README.md.gz
usr/share/doc/vegu-colour/changelog.gz
usr/share/doc/vegu-colour/copyright
usr/share/man/man1/vegu-colour.1.gz
usr/share/man/man5/vegu.col.5.gz" ] || fail "vegu-colour holds: $(files "$editor")"
[ "$(files "$render")" = "usr/bin/vegu-colour-render
usr/share/doc/vegu-colour-render/changelog.gz
usr/share/doc/vegu-colour-render/copyright
usr/share/man/man1/vegu-colour-render.1.gz" ] || fail "vegu-colour-render holds: $(files "$render")"
# The README's pictures beside it, where its links look for them.
for link in $(grep -oE '\]\(docs/[^)]*\)' "$source/README.md" | sed 's/^](//; s/)$//' | sort -u); do
  files "$editor" | grep -qx "usr/share/doc/vegu-colour/$link" || fail "the README links to $link, not in the package"
done
# The editor takes terminfo's library and no picture library; the runner the other way round.
depends=$(dpkg-deb -f "$editor" Depends)
grep -q libtinfo <<<"$depends" || fail "vegu-colour depends on: $depends"
if grep -qE 'libpng|zlib' <<<"$depends"; then fail "vegu-colour depends on: $depends"; fi
depends=$(dpkg-deb -f "$render" Depends)
grep -q libpng <<<"$depends" && grep -q zlib1g <<<"$depends" || fail "vegu-colour-render depends on: $depends"
if grep -q libtinfo <<<"$depends"; then fail "vegu-colour-render depends on: $depends"; fi
[ "$(dpkg-deb -f "$render" Recommends)" = console-setup-linux ] || fail "vegu-colour-render recommends: $(dpkg-deb -f "$render" Recommends)"
# The programs' version is the package's.
dpkg -x "$editor" "$tmp/x"
dpkg -x "$render" "$tmp/x"
for p in vegu-colour vegu-colour-render; do
  [ "$("$tmp/x/usr/bin/$p" --version </dev/null)" = "$p $version" ] || fail "$p --version is not the package's $version"
done
# The copyright file holds the licence's text, line for line.
sed -n '/^License: Expat$/,$p' "$source/debian/copyright" | tail -n +2 | sed 's/^ //; s/^\.$//' >"$tmp/licence"
sed -n '/^Permission/,$p' "$source/LICENSE" | diff - "$tmp/licence" >&2 || fail "debian/copyright's licence is not LICENSE's"

# Installed, run by the autopkgtest, purged: as root, one test at a time on the machine, and
# never over packages of the same names installed already.
if [ "$(id -u)" -ne 0 ]; then
  echo "not root: the packages are not installed"
elif dpkg-query -W -f='${Status}\n' vegu-colour vegu-colour-render 2>/dev/null | grep -q 'installed'; then
  echo "vegu-colour is installed on this machine: the packages are not installed over it"
else
  exec 9>/run/lock/vegu-colour-package-test
  flock 9
  dpkg -i "$editor" "$render" >"$tmp/log" 2>&1 || { cat "$tmp/log"; dpkg --purge vegu-colour vegu-colour-render >/dev/null 2>&1; fail "dpkg -i"; }
  (files "$editor"; files "$render") | sed 's|^|/|' >"$tmp/packaged"
  status=0
  AUTOPKGTEST_TMP=$tmp/autopkgtest && mkdir "$AUTOPKGTEST_TMP" && export AUTOPKGTEST_TMP
  (cd / && env -i PATH=/usr/bin:/bin AUTOPKGTEST_TMP="$AUTOPKGTEST_TMP" sh "$source/debian/tests/smoke") || status=$?
  dpkg --purge vegu-colour vegu-colour-render >"$tmp/log" 2>&1 || { cat "$tmp/log"; fail "dpkg --purge"; }
  [ "$status" -eq 0 ] || fail "the autopkgtest on the installed packages"
  while read -r f; do [ ! -e "$f" ] || fail "$f is left after the purge"; done <"$tmp/packaged"
  for d in /usr/share/doc/vegu-colour /usr/share/doc/vegu-colour-render; do [ ! -e "$d" ] || fail "$d is left after the purge"; done
  echo "installed, ran the autopkgtest, purged"
fi
echo "packages: $(tr '\n' ' ' <"$tmp/debs")the same from two builds, lintian clean"
