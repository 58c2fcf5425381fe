#!/usr/bin/env bash
# The bash completion offers the encoding names, for the first two arguments
# only, and every name it offers is one the program takes.
# Usage: completion_test.sh COMPLETIONFILE MURTAV
set -eu
. "$1"
murtav=$2
offered() {
  COMP_WORDS=(murtav "$@") COMP_CWORD=$# COMPREPLY=()
  _murtav
  echo "${COMPREPLY[*]}"
}
[ "$(complete -p murtav)" = "complete -F _murtav murtav" ]
[ "$(offered k)" = "k koi" ]
[ "$(offered w t1)" = "t10 t11 t12 t13 t14 t15" ]
[ -z "$(offered w t '')" ]
all=$(offered '')
[ "$(offered w '')" = "$all" ]
for name in $all; do
  "$murtav" "$name" w < /dev/null > /dev/null || { echo "murtav does not take $name"; exit 1; }
done
echo "offered: $all"
