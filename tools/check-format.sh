#!/usr/bin/env bash
# Lists every C++ source whose layout differs from .clang-format, and fails if
# there is one. With --fix, formats them in place instead.
set -euo pipefail
cd "$(dirname "$0")/.."
format=${CLANG_FORMAT:-clang-format}
mapfile -t files < <(git ls-files --cached --others --exclude-standard '*.cpp' '*.hpp' '*.inl')
if [ "${1:-}" = --fix ]; then
  "$format" -i "${files[@]}"
  exit 0
fi
bad=0
for f in "${files[@]}"; do
  if ! "$format" "$f" | cmp -s - "$f"; then
    echo "not formatted: $f (tools/check-format.sh --fix formats it)"
    bad=1
  fi
done
exit $bad
