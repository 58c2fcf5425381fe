#!/usr/bin/env bash
# Runs the examples of the README or the manual page as a user would type them,
# in a scratch folder holding hello.txt (CP1251), and compares each command's
# output with the lines shown under it.
# Usage: run_examples.sh BINDIR SOURCEDIR md|man
set -u
bindir=$1 src=$2 kind=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$src/examples/hello.cp1251.txt" "$work/hello.txt"

if [ "$kind" = md ]; then
  # The fenced blocks of the section "Examples".
  text=$(awk '/^## /{ on = ($0 ~ /^## Examples/) } on && /^```/{ fence = !fence; next } on && fence' "$src/README.md")
else
  text=$(groff -k -man -Tutf8 "$src/doc/murtav.1" 2>/dev/null | col -b |
    awk '/^[A-Z]/{ on = ($0 == "EXAMPLES"); next } on' | sed 's/^       //; s/\xe2\x88\x92/-/g; s/\xe2\x80\x90/-/g')
fi

cmd="" want="" failed=0 ran=0
check() {
  [ -n "$cmd" ] || return 0
  got=$(cd "$work" && PATH="$bindir:$PATH" bash -c "$cmd" 2>&1)
  ran=$((ran + 1))
  if [ "$got" != "$want" ]; then
    printf 'FAILED: %s\n--- shown:\n%s\n--- got:\n%s\n' "$cmd" "$want" "$got"
    failed=1
  fi
  cmd="" want=""
}
collecting=0
while IFS= read -r line; do
  case $line in
    '$ '*) check; cmd=${line#\$ }; collecting=1 ;;
    '') check; collecting=0 ;;
    *) if [ $collecting = 1 ]; then want=${want:+$want$'\n'}$line; fi ;;
  esac
done <<< "$text"
check
echo "$ran examples run"
[ $ran -gt 0 ] && [ $failed = 0 ]
