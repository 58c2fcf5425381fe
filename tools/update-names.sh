#!/usr/bin/env bash
# Writes the lists of encoding names in the documents again from the
# library's, after an encoding was added or renamed. Usage: tools/update-names.sh [BUILDDIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake --build "$build" --target mknames > /dev/null
for f in README.md packaging/murtav.bash doc/murtav.1; do
  "$build/mknames" "$f" > "$f.new"
  mv "$f.new" "$f"
done
