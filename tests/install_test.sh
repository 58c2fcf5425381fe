#!/usr/bin/env bash
# Installs the build's two components, which the two packages hold, into two
# scratch prefixes and uses each alone: the program with its manual page, its
# documents and its completion; the library through the consumer, with CMake and
# with pkg-config (tests/consumer/build.sh).
# The changelog, signed by the packages' builder, is there exactly when the
# build names one (MURTAV_PACKAGE_CONTACT, passed as CONTACT).
# Usage: install_test.sh BUILDDIR SOURCEDIR VERSION [CONTACT]
set -eu
build=$1 src=$2 version=$3 contact=${4:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sample="$src/examples/hello.cp1251.txt"
want=$("$build/murtav" w t < "$sample")

prog=$work/program dev=$work/dev
cmake --install "$build" --prefix "$prog" --component program > /dev/null
cmake --install "$build" --prefix "$dev" --component dev > /dev/null
(cd "$prog" && find . -type f | sort) > "$work/program.files"
(cd "$dev" && find . -type f | sort) > "$work/dev.files"

[ "$("$prog/bin/murtav" w t < "$sample")" = "$want" ]
for f in share/man/man1/murtav.1.gz share/doc/murtav/transliteration.md share/doc/murtav/copyright \
  share/bash-completion/completions/murtav; do
  grep -qx "./$f" "$work/program.files"
done
for changelog in "$prog/share/doc/murtav/changelog.gz" "$dev/share/doc/libmurtav-dev/changelog.gz"; do
  if [ -n "$contact" ]; then
    gzip -dc "$changelog" | tail -n 1 | grep -qF -- " -- $contact  "
  elif [ -e "$changelog" ]; then
    echo "FAILED: a changelog, $changelog, with no one to sign it"; exit 1
  fi
done
if grep -E '^\./(include|lib)/' "$work/program.files" || grep -E '^\./(bin|share/man)/' "$work/dev.files"; then
  echo "FAILED: a file in the other component's place"; exit 1
fi

# The usage text and the manual page carry the version of the project() line.
"$prog/bin/murtav" | sed -n 4p | grep -q "^  v$version  "
gzip -dc "$prog/share/man/man1/murtav.1.gz" | grep -q "^\.TH MURTAV 1 .* \"murtav $version\" "
echo "program component: the program, its manual page and documents, version $version"

"$src/tests/consumer/build.sh" "$work/consumer" "$dev"
