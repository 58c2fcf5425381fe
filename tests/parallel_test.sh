#!/usr/bin/env bash
# Pieces of a large text converted apart by GNU parallel and joined in order:
# recoded, they are the whole's recoding byte for byte; transliterated, they
# read back in one piece as the whole; and a transliteration read back in
# pieces gives the text when the cuts fall outside every stretch, which a
# toggle beside a line end marks. Skipped (77) when parallel is not installed.
# Usage: parallel_test.sh MURTAV SAMPLE      (SAMPLE: Russian text in UTF-8)
set -euo pipefail
command -v parallel >/dev/null || { echo "GNU parallel is not installed: skipped"; exit 77; }
m=$(realpath "$1")
sample=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
fail=0
bad() { echo "FAIL: $*"; fail=1; }

# The sample and, when installed, the Russian fortunes, in CP1251, doubled to 3 MB or more:
# many blocks of 64k. Grave accents (the default toggle) go, or nothing reads back.
iconv -f UTF-8 -t CP1251 < "$sample" > one
if [ -d /usr/share/games/fortunes/ru ]; then
  cat /usr/share/games/fortunes/ru/*.u8 | iconv -c -f UTF-8 -t CP1251 >> one
fi
tr '`' "'" < one > clean
# Each copy ends with a stretch closed at a line end and a Latin line, which
# the reading back in pieces below needs somewhere to cut.
coda=$(printf 'Копия' | iconv -f UTF-8 -t CP1251)
{ cat clean; printf '%s\nnext copy\n' "$coda"; } > text
while [ "$(stat -c %s text)" -lt 3000000 ]; do cat text text > twice; mv twice text; done
# The last line ends without a line end, as a file may.
printf 'Конец без перевода строки' | iconv -f UTF-8 -t CP1251 >> text

pieces() { parallel --pipe -k --block 64k -j4 "$@" 2>/dev/null; }
count() { pieces "$@" wc -c < "$input" | wc -l; }

# Recoding is a byte map: any cut, the whole's bytes.
"$m" w k < text > whole.koi
for recend in '\n' ''; do
  pieces --recend "$recend" "$m" w k < text | cmp -s - whole.koi || bad "w k in pieces cut at '$recend' is not w k of the whole"
  pieces --recend "$recend" "$m" k w < whole.koi | cmp -s - text || bad "k w in pieces cut at '$recend' does not give the text"
done

# Each piece closes its own stretches, so any cut, even between two letters,
# reads back; the pieces' output differs from the whole's by those toggles.
for version in t15 t13 t10; do
  "$m" w $version < text > whole.$version
  for recend in '\n' ''; do
    pieces --recend "$recend" "$m" w $version < text > pieced
    "$m" $version w < pieced | cmp -s - text || bad "w $version in pieces cut at '$recend' does not read back"
    ! cmp -s pieced whole.$version || bad "w $version in pieces cut at '$recend' made no cut inside a stretch"
  done
done
parallel --pipepart -a text -k --block 64k -j4 "$m" w t 2>/dev/null | "$m" t w | cmp -s - text ||
  bad "w t over parts of the file does not read back"

# Reading back in pieces: a toggle before a line end closes a stretch, one
# after a line end opens one, so a cut there is outside; a line end alone is no
# such cut, as Russian text goes on over line ends inside a stretch.
pieces "$m" w t < text > pieced.tra
for input in whole.t15 pieced.tra; do
  for cut in "--recend \`\n" "--recend \n --recstart \`"; do
    # shellcheck disable=SC2086
    [ "$(count $cut)" -gt 4 ] || bad "$input cut at $cut: too few pieces to test"
    # shellcheck disable=SC2086
    pieces $cut "$m" t w < "$input" | cmp -s - text || bad "t w in pieces of $input cut at $cut does not give the text"
  done
done
! pieces "$m" t w < whole.t15 | cmp -s - text || bad "the text crosses no line end inside a stretch: a weak test"

# Each piece warns about its own toggles, so the pieces' counts add up to the whole's.
accent=$(printf 'Он вс` знал.' | iconv -f UTF-8 -t CP1251)
LC_ALL=C awk -v a="$accent" '{ print } NR % 4000 == 0 { print a }' text > accents
parallel --pipe -k --block 1M -j4 "$m" w t < accents 2> piece-warnings > /dev/null
stray='s/^Warning: .* was written \([0-9]*\) times\{0,1\} outside.*/\1/p'
whole=$("$m" w t < accents 2>&1 > /dev/null | sed -n "$stray")
sum=$(sed -n "$stray" piece-warnings | awk '{ s += $1 } END { print s + 0 }')
n=$(grep -c '^Warning: ' piece-warnings || true)
if [ "$n" -lt 2 ] || [ "$sum" != "$whole" ]; then
  bad "$n piece warnings counting $sum stray toggles, the whole $whole"
fi

[ $fail = 0 ] && echo "pieces read back as the whole, $(stat -c %s text) bytes"
exit $fail
