#!/usr/bin/env bash
# Times murtav against cat, tr, iconv and uconv on one corpus of real Russian
# text, in one run on this machine, and prints medians, throughput and ratios.
# Usage: bench/run.sh [MEGABYTES] [RUNS]      (defaults: 60 and 7)
set -euo pipefail
cd "$(dirname "$0")/.."
size_mb=${1:-60}
runs=${2:-7}
out=bench/out
mkdir -p "$out"

missing=()
[ -d /usr/share/games/fortunes/ru ] || missing+=(fortunes-ru)
command -v uconv >/dev/null || missing+=(icu-devtools)
[ -x /usr/bin/time ] || missing+=(time)
command -v bc >/dev/null || missing+=(bc)
[ -d /usr/share/man/ru ] || missing+=(manpages-ru)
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
# Mixed text with short stretches: the Russian manual pages, markup and all, the
# grave accent replaced as in the corpus, repeated to half its size.
if [ ! -s "$out/mixed.win" ] && compgen -G '/usr/share/man/ru/man*/*.gz' > /dev/null; then
  for f in /usr/share/man/ru/man*/*.gz; do zcat "$f"; done | tr '`' "'" | iconv -c -f UTF-8 -t CP1251 > "$out/mixed-one.win" || true
  : > "$out/mixed.win"
  while [ -s "$out/mixed-one.win" ] && [ "$(stat -c %s "$out/mixed.win")" -lt $((size_mb * 500000)) ]; do
    cat "$out/mixed-one.win" >> "$out/mixed.win"
  done
fi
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
if [ -s "$out/mixed.win" ]; then
  t[mcat]=$(median "$out/mixed.win" cat)
  t[mwt]=$(median "$out/mixed.win" "$m" w t)
fi

# Identical output to the reference engines is checked by the test suite; here the
# recoding is checked against tr with the same map, and the transliteration both ways.
"$m" w k < "$out/corpus.win" | cmp -s - <(tr "$map_w" "$map_k" < "$out/corpus.win") || echo "w k differs from tr"
"$m" t w < "$out/corpus.tra" | cmp -s - "$out/corpus.win" || echo "t w does not give the corpus back"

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
printf 'murtav w t vs uconv: %.0f x faster\n' "$(echo "${t[uconv]} / ${t[wt]}" | bc -l)"
if [ -n "${t[mwt]:-}" ]; then
  printf 'manual pages: %.1f MB, cat %.3f s, murtav w t %.3f s, %.2f x cat\n' \
    "$(echo "$(stat -c %s "$out/mixed.win") / 1000000" | bc -l)" "${t[mcat]}" "${t[mwt]}" "$(echo "${t[mwt]} / ${t[mcat]}" | bc -l)"
fi
for args in "w k" "w t"; do
  # shellcheck disable=SC2086
  kb=$( { /usr/bin/time -f %M "$m" $args < "$out/corpus.win" > /dev/null; } 2>&1 )
  echo "murtav $args peak resident memory: $kb KB"
done
kb=$( { /usr/bin/time -f %M "$m" t w < "$out/corpus.tra" > /dev/null; } 2>&1 )
echo "murtav t w peak resident memory: $kb KB"
