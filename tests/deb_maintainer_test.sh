#!/usr/bin/env bash
# Who the packages name as their builder: from DEBFULLNAME and DEBEMAIL (also
# "Name <address>"), else from git's user.name and user.email of the source
# tree, a part from each in turn; and a message saying what to set, status 1,
# when a part is missing or unusable. Git's own configuration outside the
# scratch trees is kept out (HOME, GIT_CONFIG_NOSYSTEM).
# Usage: deb_maintainer_test.sh SCRIPT
set -eu
script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home GIT_CONFIG_NOSYSTEM=1
mkdir -p "$HOME" "$work/none" "$work/named" "$work/nameonly"
git -C "$work/none" init -q
git -C "$work/named" init -q
git -C "$work/named" config user.name 'Пётр Git'
git -C "$work/named" config user.email 'petr@git.murtav.test'
git -C "$work/nameonly" init -q
git -C "$work/nameonly" config user.name 'Only Name'

fail=0
# TREE, DEBFULLNAME, DEBEMAIL, what is printed (or "!" and a word of the message).
while IFS='|' read -r tree full email want; do
  got=$(env -u DEBFULLNAME -u DEBEMAIL ${full:+DEBFULLNAME="$full"} ${email:+DEBEMAIL="$email"} \
    "$script" "$work/$tree" 2> "$work/err") && rc=0 || rc=$?
  case $want in
    !*) [ "$rc" = 1 ] && [ -z "$got" ] && grep -q -- "${want#!}" "$work/err" && grep -q 'DEBFULLNAME\|DEBEMAIL' "$work/err" ;;
    *) [ "$rc" = 0 ] && [ "$got" = "$want" ] && [ ! -s "$work/err" ] ;;
  esac || { echo "FAILED: tree $tree, DEBFULLNAME '$full', DEBEMAIL '$email': status $rc, '$got', $(cat "$work/err")"; fail=1; }
done <<'CASES'
none|Иван Петров|ivan@murtav.test|Иван Петров <ivan@murtav.test>
named|Иван Петров|ivan@murtav.test|Иван Петров <ivan@murtav.test>
none||Иван Петров <ivan@murtav.test>|Иван Петров <ivan@murtav.test>
none||  Anna Lee   <anna@lee.murtav.test>  |Anna Lee <anna@lee.murtav.test>
none|Full Name|Other Name <ivan@murtav.test>|Full Name <ivan@murtav.test>
named|||Пётр Git <petr@git.murtav.test>
named||ivan@murtav.test|Пётр Git <ivan@murtav.test>
named|Full Name||Full Name <petr@git.murtav.test>
named||<ivan@murtav.test>|Пётр Git <ivan@murtav.test>
none|||!the name and the address could not be found
none|Full Name||!the address could not be found
none||ivan@murtav.test|!the name could not be found
nameonly|||!the address could not be found
none|Full Name|not-an-address|!is not an e-mail address
none|Full Name|ivan@localhost|!is not an e-mail address
none|Full Name|ivan @murtav.test|!is not an e-mail address
none|  |ivan@murtav.test|!the name could not be found
named|  | ivan@murtav.test |Пётр Git <ivan@murtav.test>
none|Name <x>|ivan@murtav.test|!cannot stand in a Maintainer field
CASES
exit $fail
