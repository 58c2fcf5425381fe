#!/usr/bin/env bash
# Installs the build into a scratch prefix and uses it as a user and as a library
# would: the program and its manual page, then a small project that finds the
# package and links murtav::core. With cpack and dpkg-deb at hand, the same for
# the .deb, unpacked into a scratch root.
# Usage: install_test.sh BUILDDIR SOURCEDIR VERSION
set -eu
build=$1 src=$2 version=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sample="$src/examples/hello.cp1251.txt"
want=$("$build/murtav" w t < "$sample")

cmake --install "$build" --prefix "$work/prefix" > /dev/null
test -f "$work/prefix/share/man/man1/murtav.1"
[ "$("$work/prefix/bin/murtav" w t < "$sample")" = "$want" ]
# The usage text and the manual page carry the version of the project() line.
"$work/prefix/bin/murtav" | sed -n 4p | grep -q "^  v$version  "
grep -q "^\.TH MURTAV 1 .* \"murtav $version\" " "$work/prefix/share/man/man1/murtav.1"

cmake -S "$src/tests/consumer" -B "$work/consumer" -DCMAKE_PREFIX_PATH="$work/prefix" > /dev/null
cmake --build "$work/consumer" > /dev/null
[ "$("$work/consumer/consumer")" = '`Privet`, world same' ]
echo "installed into a prefix: program, manual page and library work"

if command -v cpack > /dev/null && command -v dpkg-deb > /dev/null; then
  (cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" > /dev/null)
  deb=$(ls "$work"/murtav_*.deb)
  dpkg-deb -x "$deb" "$work/root"
  test -f "$work/root/usr/share/man/man1/murtav.1"
  [ "$("$work/root/usr/bin/murtav" w t < "$sample")" = "$want" ]
  echo "the package unpacks and its program works: $(basename "$deb")"
fi
