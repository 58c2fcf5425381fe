#!/usr/bin/env bash
# Configures tests/parent, which adds murtav with add_subdirectory and turns on
# its warnings as errors and its sanitizers, and checks that these stay with
# murtav: the parent's compile line has none of them, while murtav's own has
# them all, and the parent's file, on which -Wall -Wextra would warn, compiles.
# Usage: check.sh SOURCEDIR WORKDIR CXX GENERATOR
set -eu
src=$1 work=$2 cxx=$3 gen=$4
rm -rf "$work"
cmake -S "$src/tests/parent" -B "$work" -G "$gen" -DCMAKE_CXX_COMPILER="$cxx" -DMURTAV_SOURCE_DIR="$src" > /dev/null
line() { grep '"command"' "$work/compile_commands.json" | grep -F "$1"; }
own=$(line /src/api/converter.cpp) parent=$(line /tests/parent/main.cpp)
for flag in -Wall -Wextra -Wpedantic -Werror -fsanitize=address,undefined; do
  case " $own " in *" $flag "*) ;; *) echo "murtav's own compile line lacks $flag: $own"; exit 1 ;; esac
  case " $parent " in *" $flag "*) echo "$flag reached the parent: $parent"; exit 1 ;; esac
done
grep -q '^CMAKE_BUILD_TYPE:STRING=$' "$work/CMakeCache.txt" || { echo "the parent's build type was set"; exit 1; }
case $gen in
  Ninja*) object=CMakeFiles/parent.dir/main.cpp.o ;;
  *) object=main.cpp.o ;;
esac
cmake --build "$work" --target "$object" > /dev/null
echo "murtav's flags stay with murtav; the parent's file compiles with C++20 from murtav::core"
