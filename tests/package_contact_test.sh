#!/usr/bin/env bash
# The packages' builder, MURTAV_PACKAGE_CONTACT: a configure without it works
# and makes no changelog, and cpack then refuses with a message saying what to
# set; one not of the form "Name <address>" is refused at configure time; one
# that is becomes the changelog's trailer and the Maintainer, byte for byte,
# and dropping it again drops the changelog.
# Usage: package_contact_test.sh SOURCEDIR CXX_COMPILER
set -eu
src=$1 cxx=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
b=$work/build
configure() { cmake -S "$src" -B "$b" -DCMAKE_CXX_COMPILER="$cxx" "$@" > "$work/out" 2>&1; }
fail() { echo "FAILED: $*"; cat "$work/out"; exit 1; }
refuses_to_pack() {
  if (cd "$b" && cpack -G DEB -B "$work/packages" > "$work/out" 2>&1); then fail "cpack ran without a contact"; fi
  grep -q 'MURTAV_PACKAGE_CONTACT' "$work/out" || fail "cpack's refusal does not say what to set"
  [ ! -e "$work/packages" ] || [ -z "$(find "$work/packages" -name '*.deb')" ] || fail "a package was made"
}

configure || fail "a configure without a contact"
[ ! -e "$b/generated/changelog" ] || fail "a changelog without a contact"
refuses_to_pack

for bad in 'ivan@murtav.test' '<ivan@murtav.test>' 'Иван <ivan>' 'Иван <ivan@localhost>' \
  'Иван ivan@murtav.test' 'Иван <ivan@murtav.test> <x@murtav.test>'; do
  if configure "-DMURTAV_PACKAGE_CONTACT=$bad"; then fail "'$bad' taken as a contact"; fi
  grep -q 'MURTAV_PACKAGE_CONTACT' "$work/out" || fail "the refusal of '$bad' does not name the variable"
done

contact='Иван Петров <ivan@murtav.test>'
configure "-DMURTAV_PACKAGE_CONTACT=$contact" || fail "'$contact' refused"
trailer=$(tail -n 1 "$b/generated/changelog")
[[ $trailer =~ ^" -- $contact  "[A-Z][a-z]{2},\ [0-9]{2}\ [A-Z][a-z]{2}\ [0-9]{4}\ [0-9:]{8}\ \+0000$ ]] ||
  fail "the changelog's trailer is '$trailer'"
grep -qxF "set(CPACK_PACKAGE_CONTACT \"$contact\")" "$b/CPackConfig.cmake" || fail "the Maintainer is not '$contact'"

configure -DMURTAV_PACKAGE_CONTACT= || fail "dropping the contact"
[ ! -e "$b/generated/changelog" ] || fail "the changelog outlived its contact"
refuses_to_pack
echo "no contact: no changelog, no packages; a contact: its changelog and Maintainer"
