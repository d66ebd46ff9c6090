#!/usr/bin/env bash
# The Debian package of this build passes lintian --pedantic: no error, warning or pedantic tag
# (info tags are shown, not counted). Skipped (77) where lintian is not installed.
set -euo pipefail
build=$1
command -v lintian >/dev/null || { echo "lintian is not installed (Debian package lintian): not checked"; exit 77; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp" >/dev/null
status=0
lintian --pedantic --display-info --fail-on error,warning,pedantic "$tmp"/*.deb >"$tmp/said" 2>&1 || status=$?
# lintian warns when run as root; that line is not about the package.
grep -v '^running with root privileges is not recommended!$' "$tmp/said" || true
exit $status
