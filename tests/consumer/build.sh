#!/usr/bin/env bash
# Builds the consumer against an installed libmurtav-dev twice, with CMake's
# find_package(murtav) and with `pkg-config --cflags --libs murtav` alone,
# neither setting a language standard, and runs both.
# Usage: build.sh WORKDIR [PREFIX]   (PREFIX: a scratch install; else the system's)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
work=$1 prefix=${2-}
cxx=${CXX:-c++}
want='`Privet`, world same'
cmake_args=()
pc=(pkg-config)
if [ -n "$prefix" ]; then
  cmake_args=(-DCMAKE_PREFIX_PATH="$prefix")
  PKG_CONFIG_PATH=$(dirname "$(find "$prefix" -name murtav.pc)")
  export PKG_CONFIG_PATH
  pc+=(--define-variable=prefix="$prefix")
fi

cmake -S "$here" -B "$work/cmake" "${cmake_args[@]}" > /dev/null
cmake --build "$work/cmake" > /dev/null
[ "$("$work/cmake/consumer")" = "$want" ]
echo "find_package(murtav): a shared library with murtav inside works"

flags=$("${pc[@]}" --cflags --libs murtav)
mkdir -p "$work/pc"
# shellcheck disable=SC2086 # the flags are words
"$cxx" -shared -fPIC -o "$work/pc/libroundtrip.so" "$here/roundtrip.cpp" $flags
"$cxx" -o "$work/pc/consumer" "$here/main.cpp" -L"$work/pc" -lroundtrip -Wl,-rpath,"$work/pc"
[ "$("$work/pc/consumer")" = "$want" ]
echo "pkg-config murtav ($flags): the same"
