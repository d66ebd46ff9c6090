#!/usr/bin/env bash
# The manual pages format without a warning, in the UTF-8 device a terminal's man uses.
set -euo pipefail
status=0
for page in "$@"; do
  warnings=$(groff -k -Tutf8 -mandoc -ww -z "$page" 2>&1)
  if [ -n "$warnings" ]; then
    echo "FAILED: $page" >&2
    echo "$warnings" >&2
    status=1
  fi
done
exit $status
