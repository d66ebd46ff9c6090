#!/usr/bin/env bash
# Makes sure the Debian packages are installed: with --run, what building the two programs needs
# (scripts/run.sh); without it, also what the tests, the benchmarks and the fuzz targets need.
# Installs the missing ones when run as root, and otherwise names them and stops.
set -euo pipefail

# The build of vegu-colour and vegu-colour-render: the terminal's capabilities from the terminfo
# database (libtinfo, by pkg-config); PNG writing and the gzip-compressed console font of the
# runner's pictures.
build=(g++ cmake ninja-build pkg-config libncurses-dev libpng-dev zlib1g-dev)

# What the tests, the benchmarks and the fuzz targets add, a line for each part.
tests=(libgtest-dev libgmock-dev)
# The pictures' tests: the console font, and the browser for the HTML page (where the release
# has no chromium package, as Ubuntu's is a snap, that test is skipped).
tests+=(console-setup-linux chromium)
# The fuzz targets (clang; its runtimes are added below) and the benchmarks; ncursesw is their
# baseline for the terminal's bytes.
tests+=(clang libbenchmark-dev)
# The terminal tests run the program under libvterm; the benchmarks read output back with it.
tests+=(libvterm-dev)
# The manual pages' check, and the Debian packages of debian/ built by dpkg-buildpackage through
# debhelper, checked by lintian, installed and purged by the tests.
tests+=(groff-base dpkg-dev debhelper lintian)
# The sound card's tests play the tune through libasound (the program loads it at run time and
# builds without it) into its file device; the -dev package, of the same name in every release,
# brings the library and its configuration.
tests+=(libasound2-dev)
# The test in a real terminal: xterm on a virtual X server, keys typed by xdotool, the window
# dumped by xwd (x11-apps), in the X server's own bitmap font (xfonts-base).
tests+=(xvfb xterm xdotool x11-apps xfonts-base)
# The kill and race tests stop the runner at its system calls, to kill or delay it there.
tests+=(strace)
# The check that changed lines follow .clang-format: clang-format and git clang-format.
tests+=(clang-format)
# The terminal tests inside the multiplexers people run the program in.
tests+=(tmux screen)
# The terminfo entries of the terminals whose flags the tests read (kitty's, and others beyond
# the few of ncurses-base).
tests+=(ncurses-term kitty-terminfo)

# Packages a test can do without: left out, with a word, where the release has none.
optional=(chromium)

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
available() { apt-cache show --no-all-versions "$1" >/dev/null 2>&1; }

# libFuzzer and the sanitizer runtimes come apart from clang, one package for each of its
# versions (libclang-rt-14-dev for clang 14): the one of the clang installed, or else of the one
# apt would install, into `runtime`. None where the release has no such package, its clang
# holding them itself (Ubuntu 22.04). Fails when no clang is known yet (no package lists).
clang_runtime() {
  local depends
  runtime=
  depends=$(dpkg-query -W -f='${Depends}' clang 2>/dev/null ||
    apt-cache show --no-all-versions clang 2>/dev/null | sed -n 's/^Depends: //p')
  [ -n "$depends" ] || return 1
  runtime=$(sed -n 's/^clang-\([0-9][0-9]*\)\b.*/libclang-rt-\1-dev/p' <<<"$depends")
  if [ -n "$runtime" ] && ! installed "$runtime" && ! available "$runtime" && available clang; then runtime=; fi
}

# The missing packages into `missing`; an optional one the release has none of is left out,
# and said so when the first word is "say".
missing_packages() {
  local say=$1 p o
  shift
  missing=()
  for p in "$@"; do
    installed "$p" && continue
    for o in "${optional[@]}"; do
      if [ "$p" = "$o" ] && ! available "$p"; then
        [ "$say" = say ] && echo "no Debian package $p in this release: its test is skipped" >&2
        continue 2
      fi
    done
    missing+=("$p")
  done
}

packages=("${build[@]}")
unknown="libclang-rt-N-dev (N: the version of clang)"
if [ "${1:-}" != "--run" ]; then
  packages+=("${tests[@]}")
  # Without the package lists the runtime is named once they are there.
  if clang_runtime; then packages+=($runtime); else packages+=("$unknown"); fi
fi

missing_packages quiet "${packages[@]}"
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
  missing_packages say "${packages[@]}"
  echo "missing Debian packages: ${missing[*]}" >&2
  echo "install them with: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
if [ "${packages[-1]}" = "$unknown" ]; then
  unset 'packages[-1]'
  clang_runtime && packages+=($runtime)
fi
missing_packages say "${packages[@]}"
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing Debian packages: ${missing[*]}" >&2
apt-get install -y -qq "${missing[@]}" >/dev/null
