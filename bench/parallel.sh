#!/usr/bin/env bash
# Throughput of murtav past one core: one large file cut into pieces by GNU
# parallel (--pipe from standard input, --pipepart from the file), and the same
# text as many files, one job each, for 1, 2, 4 and 8 jobs; against murtav
# alone on one core. Prints the medians in MB/s of input.
# Usage: bench/parallel.sh [MEGABYTES] [RUNS]      (defaults: 500 and 3)
set -euo pipefail
cd "$(dirname "$0")/.."
size_mb=${1:-500}
runs=${2:-3}
jobs=(1 2 4 8)
out=bench/out
mkdir -p "$out"

missing=()
[ -d /usr/share/games/fortunes/ru ] || missing+=(fortunes-ru)
command -v parallel >/dev/null || missing+=(parallel)
command -v bc >/dev/null || missing+=(bc)
if [ ${#missing[@]} -gt 0 ]; then
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
fi

cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DMURTAV_TESTS=OFF >/dev/null
cmake --build build-bench -j4 >/dev/null
m=$PWD/build-bench/murtav

# The corpus: the Russian fortunes in CP1251, the grave accent replaced, repeated to size.
win=$out/parallel.win
if [ ! -s "$win" ] || [ "$(stat -c %s "$win")" -lt $((size_mb * 1000000)) ]; then
  cat /usr/share/games/fortunes/ru/*.u8 | tr '`' "'" | iconv -c -f UTF-8 -t CP1251 > "$out/one.win"
  : > "$win"
  while [ "$(stat -c %s "$win")" -lt $((size_mb * 1000000)) ]; do cat "$out/one.win" >> "$win"; done
fi
tra=$out/parallel.tra
"$m" w t < "$win" > "$tra"
koi=$out/parallel.koi
"$m" w k < "$win" > "$koi"
# The same text as files of 4 MB cut at line ends, for one job a file.
files=$(mktemp -d "$out/files.XXXXXX")
trap 'rm -rf "$files"' EXIT
split -C 4000000 -d -a 4 --additional-suffix=.win "$win" "$files/part"
for f in "$files"/*.win; do "$m" w t < "$f" > "${f%.win}.tra"; done

# A transliteration is cut only where a toggle beside a line end shows that
# the cut is outside every stretch.
declare -A cuts=([wt]="" [wk]="" [tw]="--recend '\n' --recstart '\`'")
declare -A args=([wt]="w t" [wk]="w k" [tw]="t w")
declare -A input=([wt]=$win [wk]=$win [tw]=$tra)
declare -A ext=([wt]=win [wk]=win [tw]=tra)
declare -A to=([wt]=wt-out [wk]=wk-out [tw]=tw-out)

# Median wall time in seconds of RUNS runs of a shell command.
median() {
  local times=()
  for _ in $(seq "$runs"); do
    local t0 t1
    t0=$(date +%s.%N)
    bash -c "$1"
    t1=$(date +%s.%N)
    times+=("$(echo "$t1 - $t0" | bc)")
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n "$(( (runs + 1) / 2 ))p"
}

# What each way writes, once, against the whole converted in one piece.
check() {  # op, command that writes to stdout
  local want
  case $1 in wt) want="$m t w | cmp -s - $win" ;; wk) want="cmp -s - $koi" ;; tw) want="cmp -s - $win" ;; esac
  bash -c "$2 2>/dev/null | $want" || echo "WRONG: $2"
}

mb=$(echo "$(stat -c %s "$win") / 1000000" | bc -l)
rate() { printf ' %8.0f' "$(echo "$2 / $1" | bc -l)"; }
printf 'corpus: %.0f MB of CP1251 (fortunes-ru); %s cores, load average %s at the start; median of %s runs, MB/s of input\n' \
  "$mb" "$(nproc)" "$(cut -d' ' -f1-3 /proc/loadavg)" "$runs"
printf '%-30s %8s' "" "one core"
for n in "${jobs[@]}"; do printf ' %8s' "-j $n"; done
echo
for op in wt wk tw; do
  a=${args[$op]}
  i=${input[$op]}
  tmb=$(echo "$(stat -c %s "$i") / 1000000" | bc -l)
  printf '%-30s' "murtav $a alone"
  rate "$(median "$m $a < $i > /dev/null")" "$tmb"
  echo
  for way in pipe pipepart part-per-job files; do
    case $way in
      pipe) cmd() { echo "parallel --pipe -k --block 4M -j $1 ${cuts[$op]} $m $a < $i"; } ;;
      pipepart) cmd() { echo "parallel --pipepart -a $i -k --block 4M -j $1 ${cuts[$op]} $m $a"; } ;;
      part-per-job) cmd() { echo "parallel --pipepart -a $i -k --block -1 -j $1 ${cuts[$op]} $m $a"; } ;;
      files) cmd() { echo "parallel -j $1 '$m $a < {} > {.}.${to[$op]}' ::: $files/*.${ext[$op]}"; } ;;
    esac
    case $way in
      files) printf '%-30s' "files of 4 MB, a job each"
        rate "$(median "for f in $files/*.${ext[$op]}; do $m $a < \$f > \${f%.*}.${to[$op]}; done")" "$tmb" ;;
      part-per-job) printf '%-30s %8s' "--pipepart --block -1" "" ;;
      *) printf '%-30s %8s' "--$way --block 4M" "" ;;
    esac
    [ $way = files ] || check "$op" "$(cmd 4)"
    for n in "${jobs[@]}"; do
      if [ $way = files ]; then
        rate "$(median "$(cmd "$n")")" "$tmb"
      else
        rate "$(median "$(cmd "$n") > /dev/null 2>&1")" "$tmb"
      fi
    done
    echo
    [ $way != files ] || check "$op" "cat $files/*.${to[$op]}"
  done
done
echo "(the files row's one-core figure is a shell loop over the files)"
