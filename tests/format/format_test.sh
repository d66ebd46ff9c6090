#!/usr/bin/env bash
# The lines changed since the last formatting commit (the last one .git-blame-ignore-revs names),
# committed or not, follow .clang-format: git clang-format shows how it would lay them out, and a
# difference fails the test with it. C++ files under src, tests, bench and fuzz that git does not
# know yet are checked whole. Skipped (77) without git, the repository's history, clang-format
# or git-clang-format, or with a clang-format of another major version than the one .clang-format
# is for (its line "# For clang-format N").
set -euo pipefail
top=$1
skip() { echo "$1: not checked"; exit 77; }
command -v git >/dev/null || skip "git is not installed"
cd "$top"
git rev-parse --is-inside-work-tree >/dev/null 2>&1 || skip "$top is not a git checkout"
command -v clang-format >/dev/null || skip "clang-format is not installed (Debian package clang-format)"
command -v git-clang-format >/dev/null || skip "git-clang-format is not installed (Debian package clang-format)"
want=$(sed -n 's/^# For clang-format \([0-9][0-9]*\).*/\1/p' .clang-format)
have=$(clang-format --version | sed -n 's/.*clang-format version \([0-9][0-9]*\).*/\1/p')
[ -n "$want" ] || { echo ".clang-format names no version (a line \"# For clang-format N\")" >&2; exit 1; }
[ "$have" = "$want" ] || skip "clang-format $have, not $want, the version .clang-format is for"
base=$(grep -E '^[0-9a-f]{40}$' .git-blame-ignore-revs 2>/dev/null | tail -n 1 || true)
[ -n "$base" ] || skip "no formatting commit in .git-blame-ignore-revs"
git cat-file -e "$base^{commit}" 2>/dev/null || skip "the formatting commit $base is not in this clone's history"

status=0
# -q: nothing is printed but the diff, so that any output is a difference (git clang-format 14
# ends with 0 either way).
said=$(GIT_PAGER=cat git -c color.ui=never clang-format -q --diff --extensions cpp,h "$base" -- src tests bench fuzz 2>&1) ||
  status=$?
if [ -n "$said" ] || [ $status -ne 0 ]; then
  echo "lines changed since $base that do not follow .clang-format, as it would lay them out" \
    "(git clang-format $base applies it):" >&2
  printf '%s\n' "$said" >&2
  status=1
fi
while IFS= read -r -d '' file; do
  if ! clang-format "$file" | diff -u --label "$file" --label "$file (clang-format)" "$file" - >&2; then
    echo "the new file $file does not follow .clang-format (clang-format -i $file applies it)" >&2
    status=1
  fi
done < <(git ls-files -z --others --exclude-standard -- 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' \
           'bench/*.cpp' 'bench/*.h' 'fuzz/*.cpp' 'fuzz/*.h')
[ $status -eq 0 ] && echo "every line changed since $base follows .clang-format"
exit $status
