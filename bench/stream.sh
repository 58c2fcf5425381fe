#!/usr/bin/env bash
# Streams GIGABYTES of text through murtav in a pipe, both ways, and prints the
# peak resident memory of each run: it stays the same whatever the size.
# Usage: bench/stream.sh [GIGABYTES]      (default 4)
set -eu  # not pipefail: `yes` ends by SIGPIPE
cd "$(dirname "$0")/.."
gb=${1:-4}
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DMURTAV_TESTS=OFF >/dev/null
cmake --build build-bench -j4 >/dev/null
m=build-bench/murtav
line=$(printf 'Привет, мир! Съешь же ещё этих мягких французских булок, да выпей чаю. Hello, world.' | iconv -t CP1251)
bytes=$((gb * 1000000000))
for args in "w k" "w t"; do
  # shellcheck disable=SC2086
  out=$( { yes "$line" | head -c $bytes | /usr/bin/time -f '%M %e' "$m" $args | wc -c; } 2>&1 )
  echo "murtav $args: $bytes bytes in, $(echo "$out" | tail -n 1) bytes out; peak KB and seconds: $(echo "$out" | head -n 1)"
done
out=$( { yes "$line" | head -c $bytes | "$m" w t | /usr/bin/time -f '%M %e' "$m" t w | cmp - <(yes "$line" | head -c $bytes) && echo same; } 2>&1 )
echo "murtav t w: read back $(echo "$out" | tail -n 1); peak KB and seconds: $(echo "$out" | head -n 1)"
