#!/usr/bin/env bash
# The bash completion offers the encoding names for the first two arguments,
# every one of them a name the program takes, and file names after a
# redirection and past the toggle; with bash-completion loaded and without it.
# Usage: completion_test.sh COMPLETIONFILE MURTAV
set -eu
completion=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
murtav=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
touch example.txt other.koi
check() {
  # The words of the line, the last the one completed: what is offered.
  offered() {
    COMP_WORDS=(murtav "$@") COMP_CWORD=$# COMPREPLY=()
    COMP_LINE="murtav $*" COMP_POINT=${#COMP_LINE}
    _murtav
    printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//'
  }
  [ "$(complete -p murtav)" = "complete -F _murtav murtav" ]
  [ "$(offered k)" = "k koi koi8-r koi8-u" ]
  [ "$(offered w t1)" = "t10 t11 t12 t13 t14 t15" ]
  [ "$(offered w IBM)" = "" ]
  [ "$(offered w x-)" = "x-mac-cyrillic" ]
  [ -z "$(offered w t '')" ]
  [ "$(offered w k '<' exa)" = "example.txt" ]
  [ "$(offered w k '>' o)" = "other.koi" ]
  [ "$(offered '<' example.txt w k '>' o)" = "other.koi" ]
  [ "$(offered '<' example.txt k)" = "k koi koi8-r koi8-u" ]
  [ "$(offered w k '#' ex)" = "example.txt" ]
  # Bash splits 2>err into three words, the descriptor one of them.
  [ "$(offered 2 '>' err w k)" = "k koi koi8-r koi8-u" ]
  [ "$(offered w 2 '>>' err 1 '>&' 2 k)" = "k koi koi8-r koi8-u" ]
  [ "$(offered w k 2 '>' err '#' ex)" = "example.txt" ]
  all=$(offered '')
  [ "$(offered w '')" = "$all" ]
  for name in $all; do
    "$murtav" "$name" w < /dev/null > /dev/null 2>&1 || { echo "murtav does not take $name"; exit 1; }
  done
  echo "offered: $all"
}
status=0
for loader in "" /usr/share/bash-completion/bash_completion; do
  if [ -n "$loader" ] && [ ! -f "$loader" ]; then
    echo "bash-completion is not installed: tested without it only"
    continue
  fi
  bash -c 'set -eu; [ -z "$2" ] || . "$2"; . "$3"; murtav=$4; '"$(declare -f check)"'; check' \
    _ "" "$loader" "$completion" "$murtav" || { echo "failed with loader '${loader:-none}'"; status=1; }
done
exit $status
