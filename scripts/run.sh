#!/usr/bin/env bash
# Builds vegu-colour and starts it, passing on the words given.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh"
cmake -S "$top" -B "$top/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$top/build" --target vegu-colour vegu-colour-render >/dev/null
exec "$top/build/vegu-colour" "$@"
