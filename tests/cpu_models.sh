#!/usr/bin/env bash
# The build on processors of every generation the tiers are cut at, emulated by
# QEMU in user mode: on each, the tier detected must be the one its features
# allow, and the program and the engine tests must run there as the reference
# converts natively. An instruction that a tier uses but does not check for
# (or a check the detection forgets) ends a run with SIGILL or a wrong tier
# on the model that lacks it.
# Usage: tests/cpu_models.sh BUILDDIR      (a build with -DMURTAV_TESTS=ON)
# Skipped (77) where qemu-x86_64 is missing or the host is not x86-64.
set -uo pipefail
[ $# -eq 1 ] || { echo "usage: $0 BUILDDIR" >&2; exit 2; }
[ "$(uname -m)" = x86_64 ] || { echo "not an x86-64 host: skipped"; exit 77; }
qemu=$(command -v qemu-x86_64) || { echo "qemu-x86_64 is not installed (apt-get install qemu-user): skipped"; exit 77; }
build=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
murtav=$build/murtav
ref=$build/tests/reference_filter
for f in "$murtav" "$ref" "$build"/tests/tiers_test "$build"/tests/watch_test "$build"/tests/recode_reference_test \
  "$build"/tests/decode_kernel_test "$build"/tests/encode_kernel_test "$build"/tests/utf8_kernel_test \
  "$build"/tests/utf8_pages_tiers_test "$build"/tests/utf8_transliteration_test; do
  [ -x "$f" ] || { echo "$f is missing: build $build with -DMURTAV_TESTS=ON" >&2; exit 2; }
done

# model, the tier it must get, and why: the features it has and lacks at the
# edges that the detection draws (the sse41 tier needs SSSE3 and SSE4.1; the
# avx2 tier AVX2, BMI1, BMI2 and POPCNT).
models=(
  "qemu64        scalar  SSE3 and no SSSE3: the x86-64 baseline, which the scalar code must keep to"
  "core2duo      scalar  SSSE3 but no SSE4.1"
  "Penryn        sse41   SSE4.1 but no POPCNT or SSE4.2: the sse41 tier may use nothing more"
  "Nehalem       sse41   SSE4.2 and POPCNT but no AVX"
  "Haswell,-bmi2 sse41   AVX2 without BMI2: the avx2 tier needs both"
  "Haswell       avx2    AVX2, BMI1, BMI2 and POPCNT"
)
# A build without vector code runs its scalar tier everywhere.
novector=0
grep -q '^MURTAV_SIMD:BOOL=OFF' "$build/CMakeCache.txt" 2>/dev/null && novector=1
# The features each tier needs, as QEMU names them when it cannot give them.
needs_sse41='ssse3|sse4[._]1'
needs_avx2="$needs_sse41|avx2|bmi1|bmi2|popcnt"

# The engine tests that reach every kernel on every tier the model runs:
# recoding, the toggle watch's count and sieve, the decoder (one version, at
# every edge of its work), the encoder's run and Latin copy, and the encoder
# as a whole on random text. About 30 s on Haswell with three tiers, where
# QEMU runs them some six times slower than the processor.
# The kernel tests, a binary each, and the ones of them that run under emulation.
kernel_tests=(
  "recode_reference_test FastPaths/Recoding.AgreesWithTheReference/*"
  "watch_test FastPaths/ToggleWatches.KernelsCountExactly/*:FastPaths/ToggleWatches.SieveSparseTextExactly/*"
  "decode_kernel_test FastPaths/DecodeKernels.RandomInputAtEveryEdge/*_v15"
  "utf8_kernel_test Utf8Kernels/*"
  "utf8_pages_tiers_test Utf8Pages/OnTier.*"
  "utf8_transliteration_test Utf8Transliteration/OnTier.ShortInputsAsTheReference/*:Utf8Transliteration/OnTier.LettersAtEveryCutAsTheReference/*"
)
encode_tests='EncodeKernels/RunKernels.*:EncodeKernels/CopyKernels.*:EncodeKernels/RandomText.*'

# The jobs run as processes: recodings, transliteration both ways, other
# versions, another toggle and a letter as the toggle; UTF-8 to and from
# pages and the transliteration.
jobs=("w k" "k d" "i m" "w t" "w t12 #" "t w" "t13 m" "t w h"
  "utf8 w" "w utf8" "utf8 t" "t utf8" "k utf8" "utf8 m" "utf8 t11 #" "d utf8" "koi8-u t" "w koi8-u")

# A process that QEMU sees die of a signal leaves no qemu_*.core behind.
ulimit -c 0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The inputs, in CP1251: the sample, and a slice of the Russian fortunes that
# crosses the blocks the program reads (256 KiB for a recoding).
texts=(sample)
iconv -f UTF-8 -t CP1251 "$here/data/sample-ru.txt" > "$work/sample.w" || exit 2
if [ -d /usr/share/games/fortunes/ru ]; then
  cat /usr/share/games/fortunes/ru/*.u8 | iconv -c -f UTF-8 -t CP1251 | head -c 300000 > "$work/fortunes.w"
  texts+=(fortunes)
fi
for i in $(seq 0 255); do printf "\\$(printf %03o "$i")"; done > "$work/bytes"
# The same texts in UTF-8, for the jobs that read it, with now and then a
# line of what no page has all of, and of ill-formed bytes, so that the
# characters lacked and the '?' of a lossy conversion, and its status, are
# checked too: Greek, an emoji, a Latin letter with an accent, ё and Ukrainian
# і, box drawing, CP1251's byte 98 as U+0098, an overlong, a surrogate, a
# stray continuation byte, and a sequence cut short.
printf 'Ωμέγα \360\237\230\200 café ёі ─┼ \302\230 \300\257 \355\240\200 \200 \341\200' > "$work/mixed"
for t in "${texts[@]}"; do
  iconv -f CP1251 -t UTF-8 "$work/$t.w" | LC_ALL=C awk -v mixed="$(cat "$work/mixed")" \
    'NR % 40 == 3 { print $0 " " mixed; next } { print }' > "$work/$t.u" || exit 2
done

# Each job's inputs (every byte, and each text in the job's input encoding,
# written with the job's version and toggle) and what the reference makes of
# them natively, the same for every model.
cases=()
for j in "${!jobs[@]}"; do
  read -r -a args <<< "${jobs[$j]}"
  inputs=(bytes)
  for t in "${texts[@]}"; do
    if [ "${args[0]}" = w ]; then
      cp "$work/$t.w" "$work/$j.$t"
    elif [ "${args[0]}" = utf8 ]; then
      cp "$work/$t.u" "$work/$j.$t"
    elif [ "${args[1]}" = utf8 ] && [ "${args[0]:0:1}" = t ]; then
      # The transliteration of the mixed text, its other characters kept.
      "$ref" utf8 "${args[0]}" "${args[@]:2}" < "$work/$t.u" > "$work/$j.$t" || exit 2
    else
      "$ref" w "${args[0]}" "${args[@]:2}" < "$work/$t.w" > "$work/$j.$t" || exit 2
    fi
    inputs+=("$j.$t")
  done
  for in in "${inputs[@]}"; do
    "$ref" "${args[@]}" < "$work/$in" > "$work/$j.$in.want"
    echo $? > "$work/$j.$in.wantstatus"
    cases+=("$j $in")
  done
done

"$qemu" -cpu help | awk '{ print $2 }' > "$work/known-models"

# One model: everything it runs goes to its log, its verdict to its status file.
run_model() {
  local model=$1 tier=$2 log=$work/$1.log failed=0 unknown=
  {
    if ! grep -qx "${model%%,*}" "$work/known-models"; then
      echo "this QEMU has no model ${model%%,*}"
      echo FAIL > "$work/$model.status"
      return
    fi
    [ $novector = 1 ] && tier=scalar
    # An older QEMU cannot emulate every feature of a newer model, and says so.
    local needs=
    [ "$tier" = sse41 ] && needs=$needs_sse41
    [ "$tier" = avx2 ] && needs=$needs_avx2
    [ -n "$needs" ] && unknown=$("$qemu" -cpu "$model" /bin/true 2>&1 | grep -oE "\.($needs) " | tr -d '. ' | tr '\n' ' ')
    if [ -n "$unknown" ]; then
      echo "this QEMU cannot emulate $unknown"
      echo SKIP > "$work/$model.status"
      return
    fi
    echo "-- the tier detected, and every tier that runs on a mixed text"
    MURTAV_EXPECT_TIER=$tier "$qemu" -cpu "$model" "$build/tests/tiers_test" --gtest_brief=1 || failed=1
    echo "-- the program as a process"
    local c j in status
    for c in "${cases[@]}"; do
      read -r j in <<< "$c"
      read -r -a args <<< "${jobs[$j]}"
      "$qemu" -cpu "$model" "$murtav" "${args[@]}" < "$work/$in" > "$work/$model.$j.$in.got" 2> "$work/$model.err"
      status=$?
      if [ "$status" != "$(cat "$work/$j.$in.wantstatus")" ] || ! cmp -s "$work/$model.$j.$in.got" "$work/$j.$in.want"; then
        echo "murtav ${jobs[$j]} < ${in#*.}: status $status, want $(cat "$work/$j.$in.wantstatus");" \
          "$(cmp "$work/$model.$j.$in.got" "$work/$j.$in.want" 2>&1 | head -n 1)"
        grep -v "TCG doesn't support" "$work/$model.err" | head -n 5
        failed=1
      fi
    done
    echo "-- the engine tests of every kernel"
    local t bin filter
    for t in "${kernel_tests[@]}"; do
      read -r bin filter <<< "$t"
      "$qemu" -cpu "$model" "$build/tests/$bin" --gtest_brief=1 --gtest_filter="$filter" || failed=1
    done
    "$qemu" -cpu "$model" "$build/tests/encode_kernel_test" --gtest_brief=1 --gtest_filter="$encode_tests" ||
      failed=1
    if [ $failed = 0 ]; then echo PASS; else echo FAIL; fi > "$work/$model.status"
  } > "$log" 2>&1
}

# The models side by side: each is one process at a time.
pids=()
for m in "${models[@]}"; do
  read -r model tier why <<< "$m"
  start=$SECONDS
  ( run_model "$model" "$tier"; echo $((SECONDS - start)) > "$work/$model.time" ) &
  pids+=($!)
done
wait "${pids[@]}"

fail=0
for m in "${models[@]}"; do
  read -r model tier why <<< "$m"
  [ $novector = 1 ] && tier=scalar
  verdict=$(cat "$work/$model.status" 2>/dev/null || echo FAIL)
  printf '%-14s %-7s %-5s %4s s  %s\n' "$model" "$tier" "$verdict" "$(cat "$work/$model.time" 2>/dev/null)" "$why"
  if [ "$verdict" = FAIL ]; then
    fail=1
    # The shell's notice of each process a signal ended says what the status does.
    grep -vE "TCG doesn't support|^$0: line [0-9]+:" "$work/$model.log" |
      grep -vE '^(Running main|\[==========\]|\[  PASSED  \])' | sed 's/^/    /' | head -n 30
  elif [ "$verdict" = SKIP ]; then
    sed 's/^/    /' "$work/$model.log"
  fi
done
echo "$((${#cases[@]})) runs of the program a model, against the reference run natively"
[ $novector = 0 ] || echo "this build has no vector code: the scalar tier on every model"
exit $fail
