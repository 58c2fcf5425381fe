#!/usr/bin/env bash
# Times murtav against cat, tr, iconv and uconv on one corpus of real Russian
# text, in one run on this machine, and prints medians, throughput and ratios;
# and the reading back of a second corpus, whose stretches are short.
# Usage: bench/run.sh [MEGABYTES] [RUNS]      (defaults: 60 and 7)
set -euo pipefail
cd "$(dirname "$0")/.."
size_mb=${1:-60}
runs=${2:-7}
out=bench/out
mkdir -p "$out"

missing=()
[ -d /usr/share/games/fortunes/ru ] || missing+=(fortunes-ru)
[ -d /usr/share/man/ru ] || missing+=(manpages-ru)
command -v uconv >/dev/null || missing+=(icu-devtools)
[ -x /usr/bin/time ] || missing+=(time)
command -v bc >/dev/null || missing+=(bc)
if [ ${#missing[@]} -gt 0 ]; then
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
fi

cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DMURTAV_TESTS=OFF >/dev/null
cmake --build build-bench -j4 >/dev/null
m=build-bench/murtav

# The corpus: the Russian fortunes in CP1251, the grave accent replaced, repeated to size.
if [ ! -s "$out/corpus.win" ] || [ "$(stat -c %s "$out/corpus.win")" -lt $((size_mb * 1000000)) ]; then
  cat /usr/share/games/fortunes/ru/*.u8 | tr '`' "'" | iconv -c -f UTF-8 -t CP1251 > "$out/one.win"
  : > "$out/corpus.win"
  while [ "$(stat -c %s "$out/corpus.win")" -lt $((size_mb * 1000000)) ]; do cat "$out/one.win" >> "$out/corpus.win"; done
  iconv -f CP1251 -t UTF-8 < "$out/corpus.win" > "$out/corpus.u8"
fi
"$m" w t < "$out/corpus.win" > "$out/corpus.tra"
# The Russian manual pages, half the size: their markup breaks the Cyrillic text
# every few dozen bytes. They hold every printable ASCII byte, so the toggle is
# a control byte that they lack.
man_toggle=$(printf '\001')
if [ ! -s "$out/man.win" ] || [ "$(stat -c %s "$out/man.win")" -lt $((size_mb * 500000)) ]; then
  for f in /usr/share/man/ru/man*/*.gz; do zcat "$f"; done | iconv -c -f UTF-8 -t CP1251 > "$out/man-one.win"
  : > "$out/man.win"
  while [ "$(stat -c %s "$out/man.win")" -lt $((size_mb * 500000)) ]; do cat "$out/man-one.win" >> "$out/man.win"; done
fi
if grep -q "$man_toggle" "$out/man.win"; then echo "the manual pages hold the toggle byte 01"; exit 1; fi
"$m" w t "$man_toggle" < "$out/man.win" > "$out/man.tra"
alphabet='абвгдеёжзийклмнопрстуфхцчшщъыьэюяАБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ'
map_w=$(printf '%s' "$alphabet" | iconv -t CP1251)
map_k=$(printf '%s' "$alphabet" | iconv -t KOI8-R)
export LC_ALL=C

# Median wall time in seconds of RUNS runs of a command, input from a file, output to /dev/null.
median() {
  local input=$1; shift
  local times=()
  for _ in $(seq "$runs"); do
    local t0 t1
    t0=$(date +%s.%N)
    "$@" < "$input" > /dev/null
    t1=$(date +%s.%N)
    times+=("$(echo "$t1 - $t0" | bc)")
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n "$(( (runs + 1) / 2 ))p"
}

declare -A t
t[cat]=$(median "$out/corpus.win" cat)
t[tr]=$(median "$out/corpus.win" tr "$map_w" "$map_k")
t[iconv]=$(median "$out/corpus.win" iconv -c -f CP1251 -t KOI8-R)
t[uconv]=$(median "$out/corpus.u8" uconv -x Russian-Latin/BGN)
t[wk]=$(median "$out/corpus.win" "$m" w k)
t[wt]=$(median "$out/corpus.win" "$m" w t)
t[tw]=$(median "$out/corpus.tra" "$m" t w)
t[catman]=$(median "$out/man.tra" cat)
t[twman]=$(median "$out/man.tra" "$m" t w "$man_toggle")

# Identical output to the reference engines is checked by the test suite; here the
# recoding is checked against tr with the same map, and the transliteration both ways.
"$m" w k < "$out/corpus.win" | cmp -s - <(tr "$map_w" "$map_k" < "$out/corpus.win") || echo "w k differs from tr"
"$m" t w < "$out/corpus.tra" | cmp -s - "$out/corpus.win" || echo "t w does not give the corpus back"
"$m" t w "$man_toggle" < "$out/man.tra" | cmp -s - "$out/man.win" || echo "t w does not give the manual pages back"

mb=$(echo "$(stat -c %s "$out/corpus.win") / 1000000" | bc -l)
row() {  # name, key
  local s=${t[$2]}
  printf '%-34s %8.3f s %8.0f MB/s' "$1" "$s" "$(echo "$mb / $s" | bc -l)"
  case $2 in wk|wt|tw) printf '   %5.2f x cat   %5.2f x tr' "$(echo "$s / ${t[cat]}" | bc -l)" "$(echo "$s / ${t[tr]}" | bc -l)" ;; esac
  echo
}
printf 'corpus: %.1f MB of CP1251 (%s runs each, median)\n' "$mb" "$runs"
row "cat" cat
row "tr (same 66-byte map)" tr
row "iconv -c CP1251 to KOI8-R" iconv
row "uconv -x Russian-Latin/BGN (UTF-8)" uconv
row "murtav w k" wk
row "murtav w t" wt
row "murtav t w" tw
mbman=$(echo "$(stat -c %s "$out/man.win") / 1000000" | bc -l)
printf 'manual pages: %.1f MB of CP1251, %s toggles\n' "$mbman" "$(tr -cd "$man_toggle" < "$out/man.tra" | wc -c)"
printf '%-34s %8.3f s %8.0f MB/s\n' "cat" "${t[catman]}" "$(echo "$mbman / ${t[catman]}" | bc -l)"
printf '%-34s %8.3f s %8.0f MB/s   %5.2f x cat\n' "murtav t w" "${t[twman]}" "$(echo "$mbman / ${t[twman]}" | bc -l)" \
  "$(echo "${t[twman]} / ${t[catman]}" | bc -l)"
printf 'murtav w t vs uconv: %.0f x faster\n' "$(echo "${t[uconv]} / ${t[wt]}" | bc -l)"
for args in "w k" "w t"; do
  # shellcheck disable=SC2086
  kb=$( { /usr/bin/time -f %M "$m" $args < "$out/corpus.win" > /dev/null; } 2>&1 )
  echo "murtav $args peak resident memory: $kb KB"
done
kb=$( { /usr/bin/time -f %M "$m" t w < "$out/corpus.tra" > /dev/null; } 2>&1 )
echo "murtav t w peak resident memory: $kb KB"
