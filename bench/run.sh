#!/usr/bin/env bash
# Times murtav on this machine, in one run, against cat of the same input and
# against tr, iconv and uconv: on real Russian text (the fortunes), on groff
# source where Cyrillic stretches are short (the Russian manual pages), on pure
# ASCII (the English manual pages), and at start-up on empty input. Checks the
# output on the way, takes murtav's peak memory at two sizes, prints the table
# and writes it to bench/results.md, with a chart in bench/throughput.svg.
# Usage: bench/run.sh [MEGABYTES] [RUNS]
#   MEGABYTES  size of the fortunes corpus, default 60; the other two get half
#   RUNS       timed runs of each command, default 11 (or $RUNS)
# Corpora are cached in bench/out. The timed commands run on core $BENCH_CPU
# (default 13) and this script on core $BENCH_DRIVER_CPU (default 14); where
# those cores are missing, on the last core and the first.
set -eEuo pipefail
trap 'echo "bench/run.sh: stopped at line $LINENO" >&2' ERR
cd "$(dirname "$0")/.."
export LC_ALL=C
size_mb=${1:-60}
runs=${2:-${RUNS:-11}}
startup_reps=${STARTUP_REPS:-50}   # runs of an empty start-up per round
[[ $size_mb =~ ^[1-9][0-9]*$ && $runs =~ ^[1-9][0-9]*$ && $startup_reps =~ ^[1-9][0-9]*$ ]] ||
  { echo "usage: $0 [MEGABYTES] [RUNS]" >&2; exit 2; }
[ "$runs" -ge 9 ] || echo "warning: $runs runs are few for a median; 9 or more are meant" >&2
half_mb=$(( (size_mb + 1) / 2 ))
small=1000000          # the second, small size at which peak memory is taken
slice=2000000          # what uconv reads; its time is scaled to the whole corpus
rss_goal_kb=4096
out=bench/out
mkdir -p "$out"

missing=()
[ -d /usr/share/games/fortunes/ru ] || missing+=(fortunes-ru)
[ -d /usr/share/man/ru ] || missing+=(manpages-ru)
compgen -G '/usr/share/man/man1/*.gz' >/dev/null || missing+=(manpages)
command -v uconv >/dev/null || missing+=(icu-devtools)
command -v gnuplot >/dev/null || missing+=(gnuplot-nox)
command -v perf >/dev/null || missing+=(linux-perf)
[ -x /usr/bin/time ] || missing+=(time)
if [ ${#missing[@]} -gt 0 ]; then
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
fi

# Which source was built and timed; taken before this run rewrites its own results.
rev=$(git rev-parse --short HEAD 2>/dev/null || echo unknown)
[ -z "$(git status --porcelain --untracked-files=no -- src include cmake CMakeLists.txt bench ':!bench/results.md' ':!bench/throughput.svg' 2>/dev/null)" ] ||
  rev="$rev with changes"

cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DMURTAV_TESTS=OFF >/dev/null
cmake --build build-bench -j4 >/dev/null
m=$PWD/build-bench/murtav

# The timed commands get a core of their own, and this script another, so that
# neither the scheduler moving them about nor the script's own forks and awks
# fall into a timing. The build above is done first, so as not to squeeze it
# onto one core.
online_cpus() {  # one a line, from a list such as 0-3,8
  local list part
  list=$(cat /sys/devices/system/cpu/online 2>/dev/null) || list="0-$(( $(nproc --all) - 1 ))"
  IFS=, read -ra list <<< "$list"
  for part in "${list[@]}"; do seq "${part%-*}" "${part#*-}"; done
}
can_pin() { [ -n "$1" ] && taskset -c "$1" true 2>/dev/null; }
bench_cpu='' driver_cpu='' pin_note=''
if ! command -v taskset >/dev/null; then
  pin_note="not pinned: taskset is missing"
else
  mapfile -t cpus < <(online_cpus)
  [ ${#cpus[@]} -gt 0 ] || cpus=(0)
  if can_pin 13 && can_pin 14; then def_bench=13 def_driver=14
  else def_bench=${cpus[-1]} def_driver=${cpus[0]}; fi  # a smaller machine
  want_bench=${BENCH_CPU:-$def_bench} want_driver=${BENCH_DRIVER_CPU:-$def_driver}
  if [ ${#cpus[@]} -lt 2 ]; then
    pin_note="not pinned: there is only one core"
  else
    if can_pin "$want_bench"; then bench_cpu=$want_bench
    else pin_note="the timed commands not pinned: there is no core $want_bench to pin them to"; fi
    if can_pin "$want_driver"; then driver_cpu=$want_driver; taskset -c -p "$driver_cpu" $$ >/dev/null
    else pin_note="${pin_note:+$pin_note; }this script not pinned: there is no core $want_driver"; fi
  fi
fi
[ -z "$pin_note" ] || echo "note: $pin_note" >&2

size() { stat -c %s "$1"; }
small_of() { case $1 in *.tra) echo "${1%.tra}.small.tra" ;; *) echo "$1.small" ;; esac; }

# Whole copies of a file, cut to BYTES; written aside first, so that a run
# stopped half way leaves no short corpus in the cache.
repeat_to() {  # source bytes target
  [ -s "$1" ] || { echo "$1 is empty: no text to make a corpus of" >&2; exit 1; }
  : > "$3.part"
  while [ "$(size "$3.part")" -lt "$2" ]; do cat "$1" >> "$3.part"; done
  truncate -s "$2" "$3.part"
  mv "$3.part" "$3"
}

fortunes=$out/fortunes-$size_mb.win
if [ ! -s "$fortunes" ]; then
  echo "making $fortunes" >&2
  cat /usr/share/games/fortunes/ru/*.u8 | tr '`' "'" | iconv -c -f UTF-8 -t CP1251 > "$out/fortunes-one.win"
  repeat_to "$out/fortunes-one.win" $((size_mb * 1000000)) "$fortunes"
fi
mixed=$out/man-ru-$half_mb.win
if [ ! -s "$mixed" ]; then
  echo "making $mixed" >&2
  zcat /usr/share/man/ru/man*/*.gz | tr '`' "'" | iconv -c -f UTF-8 -t CP1251 > "$out/man-ru-one.win"
  repeat_to "$out/man-ru-one.win" $((half_mb * 1000000)) "$mixed"
fi
ascii=$out/man-en-$half_mb.txt
if [ ! -s "$ascii" ]; then
  echo "making $ascii" >&2
  # zcat stops on a closed pipe once there is enough.
  ( set +o pipefail
    printf '%s\0' /usr/share/man/man[1-8]/*.gz | xargs -0 zcat 2>/dev/null |
      tr -d '\200-\377' | tr '`' "'" | head -c $((half_mb * 1000000)) > "$out/man-en-one.txt" )
  repeat_to "$out/man-en-one.txt" $((half_mb * 1000000)) "$ascii"
fi
# What uconv reads: the corpus in UTF-8, and a slice of it ending at a line.
utf8=$out/fortunes-$size_mb.u8
[ -s "$utf8" ] || { iconv -f CP1251 -t UTF-8 < "$fortunes" > "$utf8.part" && mv "$utf8.part" "$utf8"; }
head -c "$slice" "$utf8" | sed '$d' > "$out/slice.u8"
# The Russian manual pages in UTF-8, for the UTF-8 jobs.
mixed_u8=$out/man-ru-$half_mb.u8
[ -s "$mixed_u8" ] || { iconv -f CP1251 -t UTF-8 < "$mixed" > "$mixed_u8.part" && mv "$mixed_u8.part" "$mixed_u8"; }

alphabet='абвгдеёжзийклмнопрстуфхцчшщъыьэюяАБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ'
map_w=$(printf '%s' "$alphabet" | iconv -f UTF-8 -t CP1251)
map_k=$(printf '%s' "$alphabet" | iconv -f UTF-8 -t KOI8-R)

# murtav's w k maps every byte, not only the 66 letters (© and the Ukrainian
# letters too, for one), so the corpora are checked against tr with its whole
# table of the upper half, and that table against the letters and iconv.
fails=()
hi=$(printf '%b' "$(printf '\\0%03o' {128..255})")
hi_k=$(printf '%s' "$hi" | "$m" w k)
[ "$(printf '%s' "$map_w" | "$m" w k)" = "$map_k" ] || fails+=("w k does not map the 66 letters as tr does")
[ "$(printf '%s' "$hi_k" | "$m" k w)" = "$hi" ] || fails+=("k w does not give back what w k wrote of the upper half")
for i in {0..127}; do
  if k=$(printf '%s' "${hi:i:1}" | iconv -f CP1251 -t KOI8-R 2>/dev/null) && [ "$k" != "${hi_k:i:1}" ]; then
    fails+=("w k writes byte $((128 + i)) unlike iconv")
  fi
done

# The transliterations and the small copies come from this build, every run.
for c in "$fortunes" "$mixed" "$ascii"; do
  head -c "$small" "$c" > "$c.small"
  for f in "$c" "$c.small"; do
    "$m" w t < "$f" > "$f.tra" 2> "$out/warnings"
    [ ! -s "$out/warnings" ] || fails+=("w t of $f warns: $(head -c 200 "$out/warnings")")
    "$m" t w < "$f.tra" | cmp -s - "$f" || fails+=("t w does not give $f back")
    "$m" w k < "$f" | cmp -s - <(tr "$hi" "$hi_k" < "$f") || fails+=("w k of $f differs from tr with its table")
  done
done
"$m" w utf8 < "$fortunes" | "$m" utf8 w | cmp -s - "$fortunes" || fails+=("utf8 w does not give back what w utf8 wrote")
for c in "$utf8" "$mixed_u8"; do
  head -c "$small" "$c" > "$c.small"
  for f in "$c" "$c.small"; do
    "$m" utf8 t < "$f" > "$f.tra" 2> "$out/warnings"
    [ ! -s "$out/warnings" ] || fails+=("utf8 t of $f warns: $(head -c 200 "$out/warnings")")
    "$m" t utf8 < "$f.tra" | cmp -s - "$f" || fails+=("t utf8 does not give $f back")
  done
done

# The jobs, in the order of the table. Each is timed against cat of the input it reads.
ids=()
declare -A label where input base goal us paired rss_big rss_small
job() {  # id label corpus input base-id goal-ratio(or -)
  ids+=("$1"); label[$1]=$2; where[$1]=$3; input[$1]=$4; base[$1]=$5; goal[$1]=$6
}
mb() { awk -v b="$(size "$1")" 'BEGIN { printf "%.1f MB", b / 1e6 }'; }
fc="fortunes, CP1251, $(mb "$fortunes")"
ft="fortunes, transliterated, $(mb "$fortunes.tra")"
fu="fortunes, UTF-8, $(mb "$utf8")"
fut="fortunes, UTF-8, transliterated, $(mb "$utf8.tra")"
mu="man pages ru, UTF-8, $(mb "$mixed_u8")"
mut="man pages ru, UTF-8, transliterated, $(mb "$mixed_u8.tra")"
mc="man pages ru, CP1251, $(mb "$mixed")"
mt="man pages ru, transliterated, $(mb "$mixed.tra")"
ac="man pages en, ASCII, $(mb "$ascii")"
at="man pages en, transliterated, $(mb "$ascii.tra")"
job f-cat    "cat"                         "$fc" "$fortunes"       f-cat    -
job f-wk     "murtav w k"                  "$fc" "$fortunes"       f-cat    1.12
job f-wk2    "murtav w k, AVX2 tier"       "$fc" "$fortunes"       f-cat    -
job f-tr     "tr (same 66-byte map)"       "$fc" "$fortunes"       f-cat    -
job f-iconv  "iconv -c CP1251 to KOI8-R"   "$fc" "$fortunes"       f-cat    -
job f-wt     "murtav w t"                  "$fc" "$fortunes"       f-cat    2.3
job f-wt2    "murtav w t, AVX2 tier"       "$fc" "$fortunes"       f-cat    -
job ft-cat   "cat"                         "$ft" "$fortunes.tra"   ft-cat   -
job ft-tw    "murtav t w"                  "$ft" "$fortunes.tra"   ft-cat   1.8
job ft-tw2   "murtav t w, AVX2 tier"       "$ft" "$fortunes.tra"   ft-cat   -
job f-wu     "murtav w utf8"               "$fc" "$fortunes"       f-cat    2
job f-iconvu "iconv CP1251 to UTF-8"       "$fc" "$fortunes"       f-cat    -
job u-cat    "cat"                         "$fu" "$utf8"           u-cat    -
job u-uw     "murtav utf8 w"               "$fu" "$utf8"           u-cat    2
job u-iconv  "iconv -c UTF-8 to CP1251"    "$fu" "$utf8"           u-cat    -
job u-ut     "murtav utf8 t"               "$fu" "$utf8"           u-cat    3
job u-uconv  "uconv -x Russian-Latin/BGN*" "$fu" "$out/slice.u8"   u-cat    -
job ut-cat   "cat"                         "$fut" "$utf8.tra"      ut-cat   -
job ut-tu    "murtav t utf8"               "$fut" "$utf8.tra"      ut-cat   3
job m-cat    "cat"                         "$mc" "$mixed"          m-cat    -
job m-wt     "murtav w t"                  "$mc" "$mixed"          m-cat    3
job m-wt2    "murtav w t, AVX2 tier"       "$mc" "$mixed"          m-cat    -
job mt-cat   "cat"                         "$mt" "$mixed.tra"      mt-cat   -
job mt-tw    "murtav t w"                  "$mt" "$mixed.tra"      mt-cat   2.5
job mt-tw2   "murtav t w, AVX2 tier"       "$mt" "$mixed.tra"      mt-cat   -
job v-cat    "cat"                         "$mu" "$mixed_u8"       v-cat    -
job v-ut     "murtav utf8 t"               "$mu" "$mixed_u8"       v-cat    4
job vt-cat   "cat"                         "$mut" "$mixed_u8.tra"  vt-cat   -
job vt-tu    "murtav t utf8"               "$mut" "$mixed_u8.tra"  vt-cat   4
job a-cat    "cat"                         "$ac" "$ascii"          a-cat    -
job a-wk     "murtav w k"                  "$ac" "$ascii"          a-cat    -
job a-wt     "murtav w t"                  "$ac" "$ascii"          a-cat    -
job at-cat   "cat"                         "$at" "$ascii.tra"      at-cat   -
job at-tw    "murtav t w"                  "$at" "$ascii.tra"      at-cat   -
streams=("${ids[@]}")
job s-cat    "cat < /dev/null"             "empty, CPU time"  /dev/null      s-cat    -
job s-wt     "murtav w t < /dev/null"      "empty, CPU time"  /dev/null      s-cat    1.3
job s-tw     "murtav t w < /dev/null"      "empty, CPU time"  /dev/null      s-cat    -
job s-wk     "murtav w k < /dev/null"      "empty, CPU time"  /dev/null      s-cat    -

run() {  # id; stdin and stdout are the caller's
  case $1 in
    *-cat) cat ;;
    f-tr) tr "$map_w" "$map_k" ;;
    f-iconv) iconv -c -f CP1251 -t KOI8-R ;;
    u-uconv) uconv -x Russian-Latin/BGN ;;
    f-iconvu) iconv -f CP1251 -t UTF-8 ;;
    u-iconv) iconv -c -f UTF-8 -t CP1251 ;;
    *-wu) "$m" w utf8 ;;
    *-uw) "$m" utf8 w ;;
    *-ut) "$m" utf8 t ;;
    *-tu) "$m" t utf8 ;;
    *-wk) "$m" w k ;;
    *-wt) "$m" w t ;;
    *-tw) "$m" t w ;;
    # The same, held to the AVX2 tier (MURTAV_TIER, a developers' switch).
    *-wk2) MURTAV_TIER=avx2 "$m" w k ;;
    *-wt2) MURTAV_TIER=avx2 "$m" w t ;;
    *-tw2) MURTAV_TIER=avx2 "$m" t w ;;
  esac
}
murtav_args() {
  case $1 in
    *-wk|*-wk2) echo "w k" ;; *-wt|*-wt2) echo "w t" ;; *-tw|*-tw2) echo "t w" ;;
    *-wu) echo "w utf8" ;; *-uw) echo "utf8 w" ;; *-ut) echo "utf8 t" ;; *-tu) echo "t utf8" ;;
  esac
}

# Start-up is CPU time (user+sys, perf's task-clock), the mean of a round of runs.
if perf stat -x, -e task-clock -- true 2>&1 >/dev/null | grep -q task-clock; then
  startup_method="perf stat -e task-clock"
  startup_ms() {
    local args
    read -ra args <<< "$(murtav_args "$1")"
    if [ "$1" = s-cat ]; then set -- cat; else set -- "$m" "${args[@]}"; fi
    perf stat -x, -e task-clock -r "$startup_reps" -- "$@" < /dev/null 2>&1 >/dev/null |
      awk -F, '$3 == "task-clock" {  # the counter run time in ns has more digits than the msec
        ns = $5 / 1e6; print ($5 ~ /^[0-9]+$/ && ns - $1 < 0.01 && $1 - ns < 0.01) ? ns : $1 }'
  }
else
  startup_method="hyperfine (user+system)"
  startup_ms() {
    local cmd=cat
    [ "$1" = s-cat ] || cmd="$(printf %q "$m") $(murtav_args "$1")"
    hyperfine -N --style none --runs "$startup_reps" --export-csv "$out/startup.csv" "$cmd" >/dev/null 2>&1
    awk -F, 'NR == 2 { print ($5 + $6) * 1000 }' "$out/startup.csv"
  }
fi

# One timing of a job: wall time in microseconds for a stream, CPU time for a start-up.
measure() {  # id
  local t0 t1
  case $1 in
    s-*) awk -v ms="$(startup_ms "$1")" 'BEGIN { printf "%.1f ", ms * 1000 }' ;;
    *) t0=$EPOCHREALTIME
       run "$1" < "${input[$1]}" > /dev/null
       t1=$EPOCHREALTIME
       printf '%d ' $(( ${t1/./} - ${t0/./} )) ;;
  esac
}
# Two jobs one right after the other, from a subshell that has put itself on
# the timed core first: what it starts is pinned, and taskset's own start-up,
# a millisecond or more, stays out of the timing as it would not with
# `taskset -c CORE command`, which would swell cat's time and murtav's alike
# and draw their ratio towards 1.
pair() {  # id id; prints the two timings
  ( [ -z "$bench_cpu" ] || taskset -c -p "$bench_cpu" $BASHPID >/dev/null
    measure "$1"; measure "$2" )
}

# Rounds that take each job in turn, so that a burst of load elsewhere on the
# machine falls on all of them alike; round 0 fills the page cache and is not
# kept. Each job runs right beside a cat of the same input, and × cat is the
# median of those rounds' ratios: a slow spell that lasts a round then slows
# both sides of a ratio, where the ratio of two medians would take them from
# different rounds. Every other round cat goes second, so that neither side
# always finds the caches as the other left them.
for round in $(seq 0 "$runs"); do
  printf '\rround %d of %d' "$round" "$runs" >&2
  for id in "${ids[@]}"; do
    b=${base[$id]}
    [ "$id" != "$b" ] || continue
    if (( round % 2 )); then t=$(pair "$id" "$b"); read -r tj tb <<< "$t"
    else t=$(pair "$b" "$id"); read -r tb tj <<< "$t"; fi
    [ "$round" -gt 0 ] || continue
    us[$id]+="$tj " us[$b]+="$tb " paired[$id]+="$tb "
  done
done
echo >&2

for id in "${streams[@]}"; do
  case $id in *-wk|*-wt|*-tw|*-wu|*-uw|*-ut|*-tu) ;; *) continue ;; esac
  read -ra args <<< "$(murtav_args "$id")"
  /usr/bin/time -o "$out/rss" -f %M "$m" "${args[@]}" < "${input[$id]}" > /dev/null
  rss_big[$id]=$(cat "$out/rss")
  /usr/bin/time -o "$out/rss" -f %M "$m" "${args[@]}" < "$(small_of "${input[$id]}")" > /dev/null
  rss_small[$id]=$(cat "$out/rss")
done
for id in s-wt s-tw s-wk; do
  read -ra args <<< "$(murtav_args "$id")"
  /usr/bin/time -o "$out/rss" -f %M "$m" "${args[@]}" < /dev/null > /dev/null
  rss_big[$id]=$(cat "$out/rss")
done

median() { tr ' ' '\n' <<< "$1" | grep . | sort -n |
  awk '{ a[NR] = $1 } END { print NR % 2 ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }
# Each round's ratio, of two lists of timings in the same order.
ratios() {  # job-timings cat-timings scale
  paste -d ' ' <(tr ' ' '\n' <<< "$1" | grep .) <(tr ' ' '\n' <<< "$2" | grep .) |
    awk -v s="$3" '{ printf "%.6f ", $1 * s / $2 }'
}
declare -A ms mbs xcat
for id in "${ids[@]}"; do
  scale=1
  [ "$id" != u-uconv ] || scale=$(awk -v a="$(size "$utf8")" -v b="$(size "$out/slice.u8")" 'BEGIN { print a / b }')
  med=$(median "${us[$id]}")
  ms[$id]=$(awk -v u="$med" -v s="$scale" 'BEGIN { printf "%.3f", u * s / 1000 }')
  xcat[$id]=1.00
  [ "$id" = "${base[$id]}" ] ||
    xcat[$id]=$(awk -v r="$(median "$(ratios "${us[$id]}" "${paired[$id]}" "$scale")")" 'BEGIN { printf "%.2f", r }')
  case $id in
    s-*) mbs[$id]="—" ;;
    *) mbs[$id]=$(awk -v b="$(size "${input[$id]}")" -v u="$med" 'BEGIN { printf "%.0f", b / u }') ;;
  esac
done

kb_mb() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
{
  echo "| job | corpus | MB/s | ms | × cat | goal | peak RSS |"
  echo "|---|---|--:|--:|--:|---|--:|"
  for id in "${ids[@]}"; do
    ratio=${xcat[$id]}
    goals=()
    if [ "${goal[$id]}" != - ]; then
      verdict=$(awk -v r="$ratio" -v g="${goal[$id]}" 'BEGIN { print r <= g ? "met" : "missed" }')
      goals+=("≤ ${goal[$id]}× cat: $verdict")
    fi
    rss="—"
    if [ -n "${rss_big[$id]:-}" ]; then
      biggest=${rss_big[$id]}
      if [ -n "${rss_small[$id]:-}" ]; then
        rss="$(kb_mb "${rss_big[$id]}") / $(kb_mb "${rss_small[$id]}") MB"
        [ "${rss_small[$id]}" -le "$biggest" ] || biggest=${rss_small[$id]}
      else
        rss="$(kb_mb "${rss_big[$id]}") MB"
      fi
      goals+=("≤ 4 MB: $( [ "$biggest" -le $rss_goal_kb ] && echo met || echo missed)")
    fi
    printf '| %s | %s | %s | %s | %s | %s | %s |\n' "${label[$id]}" "${where[$id]}" "${mbs[$id]}" \
      "$(awk -v x="${ms[$id]}" 'BEGIN { printf(x < 10 ? "%.3f" : "%.1f", x) }')" "$ratio" \
      "$(IFS=';'; g="${goals[*]:-—}"; echo "${g//;/; }")" "$rss"
  done
} > "$out/table.md"

cpu=$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo)
{
  echo "# Benchmark results"
  echo
  echo "murtav $rev, $(date -u '+%Y-%m-%d %H:%M UTC'),"
  # nproc --all: plain nproc counts only the one core this script is pinned to.
  echo "on ${cpu:-an unknown CPU} ($(nproc --all) cores, Linux $(uname -r)), by \`bench/run.sh $size_mb $runs\`."
  [ -z "$bench_cpu" ] ||
    printf "Each timed command pinned to core %s%s (\`taskset\`); " "$bench_cpu" "${driver_cpu:+, this script to core $driver_cpu}"
  echo "$runs rounds after one not kept.${pin_note:+ Note: $pin_note.}"
  echo
  cat "$out/table.md"
  echo
  echo "In each round every job runs right beside \`cat\` of the same input, each going"
  echo "first every other round. × cat is the median of the $runs rounds' ratios of the two;"
  echo "ms and MB/s are from the median time (cat's of all its runs). Streams: wall time"
  echo "of the process, input a file in the page cache, output /dev/null; MB/s is of the"
  echo "input the command reads. Start-up: CPU time (user+sys) by $startup_method,"
  echo "each run the mean of $startup_reps starts. Peak RSS (\`/usr/bin/time -f %M\`, 1 MB = 1024 KB):"
  echo "on the whole corpus / on its first $((small / 1000000)) MB."
  echo "\\* uconv reads a $(mb "$out/slice.u8") slice; its ms is scaled to the whole UTF-8 corpus."
  echo
  if [ ${#fails[@]} -eq 0 ]; then
    echo "Checks passed: on each corpus and its small copy, \`t w\` gives back what \`w t\` was"
    echo "given, \`w t\` warns of nothing, and \`w k\` equals \`tr\` with murtav's table of the"
    echo "upper half, whose 66 letters are tr's map above and whose other characters,"
    echo "where KOI8-R has them, are iconv's."
  else
    echo "**Checks failed:**"
    printf -- '- %s\n' "${fails[@]}"
  fi
} > bench/results.md

# The chart: one bar per stream job on a log scale, under a heading per corpus.
: > "$out/throughput.dat"
: > "$out/headings.dat"
row=0 prev=
for id in "${streams[@]}"; do
  group=${id%%-*}; group=${group:0:1}
  case $group in
    f) g=1 heading="fortunes, CP1251, $size_mb MB" ;;
    m) g=2 heading="Russian man pages, CP1251, $half_mb MB" ;;
    a) g=3 heading="English man pages, ASCII, $half_mb MB" ;;
    u) g=1 heading="fortunes, UTF-8" ;;
    v) g=2 heading="Russian man pages, UTF-8" ;;
  esac
  if [ "$group" != "$prev" ]; then
    [ -z "$prev" ] || row=$((row + 1))
    printf '%d\t%d\t%s\n' "$row" "$g" "$heading" >> "$out/headings.dat"
    row=$((row + 1)) prev=$group
  fi
  name=${label[$id]}
  [ "${id#*-}" != cat ] || [ "${input[$id]%.tra}" = "${input[$id]}" ] || name="cat (transliteration)"
  [ "$id" != u-cat ] && [ "$id" != v-cat ] || name="cat (UTF-8)"
  printf '%d\t%s\t%d\t%s\n' "$row" "${mbs[$id]}" "$g" "$name" >> "$out/throughput.dat"
  row=$((row + 1))
done
read -r xmin xmax < <(awk -F'\t' 'NR == 1 || $2 < lo { lo = $2 } $2 > hi { hi = $2 }
  END { x = 10 ^ int(log(lo) / log(10) - (lo < 1)); if (lo < 3 * x) x /= 10; print x, hi * 3 }' "$out/throughput.dat")
gnuplot <<EOF
set terminal svg size 960,$((row * 24 + 110)) font "sans,13" background "white"
set output "bench/throughput.svg"
set datafile separator "\t"
set title "murtav on this machine: throughput, median of $runs runs${bench_cpu:+, pinned} (longer is faster)"
set xlabel "MB/s of input read (log scale)"
set logscale x
set xrange [$xmin:$xmax]
set yrange [$row - 0.4:-0.6]
set ytics nomirror scale 0 font "sans,12"
set xtics nomirror
set mxtics 10
set grid xtics lc rgb "#dddddd"
set border 3
set style fill solid 0.9 noborder
set linetype 1 lc rgb "#3b6ea8"
set linetype 2 lc rgb "#d9822b"
set linetype 3 lc rgb "#4f9a55"
plot "$out/throughput.dat" using 2:1:ytic(4) with points pt -1 notitle, \
  "" using ($xmin):1:($xmin):2:(\$1 - 0.36):(\$1 + 0.36):3 with boxxyerror lc variable notitle, \
  "" using 2:1:(sprintf(" %s", stringcolumn(2))) with labels left font "sans,11" notitle, \
  "$out/headings.dat" using ($xmin):1:3:2 with labels left offset 0.3,0 font "sans:Bold,12" tc variable notitle
EOF

cat "$out/table.md"
if [ ${#fails[@]} -gt 0 ]; then
  printf 'check failed: %s\n' "${fails[@]}" >&2
  exit 1
fi
