#!/usr/bin/env bash
# Makes sure the Debian packages the build and the tests need are installed: installs the
# missing ones when run as root, and otherwise names them and stops.
set -euo pipefail

packages=(g++ cmake ninja-build libgtest-dev libgmock-dev)
# The terminal's capabilities from the terminfo database (libtinfo); ncursesw is also the
# benchmarks' baseline for the terminal's bytes.
packages+=(libncurses-dev)
# What the other parts and their tests need, one list for all.
# Pictures of the screen: PNG writing, the console font, and the browser for the HTML test.
packages+=(libpng-dev zlib1g-dev console-setup-linux chromium)
# The fuzz targets (clang's libFuzzer and sanitizer runtimes) and the benchmarks.
packages+=(clang libclang-rt-14-dev libbenchmark-dev)
# The terminal tests run the program under libvterm; the benchmarks read output back with it.
packages+=(libvterm-dev pkg-config)
# The manual pages' check and the Debian package built and unpacked by the tests.
packages+=(groff-base dpkg-dev)
# The test in a real terminal: xterm on a virtual X server, keys typed by xdotool, the window
# dumped by xwd (x11-apps), in the X server's own bitmap font (xfonts-base).
packages+=(xvfb xterm xdotool x11-apps xfonts-base)
# The terminal tests inside the multiplexers people run the program in.
packages+=(tmux screen)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "missing Debian packages: ${missing[*]}" >&2
  echo "install them with: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
echo "installing Debian packages: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq "${missing[@]}" >/dev/null
