#!/bin/sh
# The program's front end is a client of the public header: besides the system
# headers it includes that header and files of its own folder, never a path
# into the library's sources. Usage: cli_includes_test.sh SRC_CLI_DIR
cd "$1" || exit 2
status=0
for f in *.cpp *.hpp; do
  grep -o '^#include "[^"]*"' "$f" | sed 's/^#include "\(.*\)"$/\1/' | while read -r name; do
    case "$name" in
      murtav/murtav.hpp) ;;
      */*) echo "$f includes $name, which is not the public header"; exit 1 ;;
      version.hpp) ;;  # generated from version.hpp.in
      *) [ -f "$name" ] || { echo "$f includes $name, which is not in its folder"; exit 1; } ;;
    esac
  done || status=1
done
exit $status
