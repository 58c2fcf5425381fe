#!/usr/bin/env bash
# Builds the two Debian packages, murtav and libmurtav-dev, in BUILDDIR (by
# default build-deb), configured for the prefix /usr and with Debian's hardening
# flags. Further arguments go to cmake's configure step. Needs dpkg-dev.
# The packages' Maintainer and changelog entry are whoever builds them, found by
# tools/deb-maintainer.sh (DEBFULLNAME and DEBEMAIL, or git's user.name and
# user.email); -DMURTAV_PACKAGE_CONTACT="Name <address>" among the arguments
# names them instead.
# Usage: tools/make-debs.sh [BUILDDIR [CMAKE_ARGUMENTS...]]
set -eu
src=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build-deb}
[ $# -gt 0 ] && shift
contact=()
case " $* " in
  *" -DMURTAV_PACKAGE_CONTACT="* | *" -DMURTAV_PACKAGE_CONTACT:STRING="*) ;;
  *) contact=("-DMURTAV_PACKAGE_CONTACT=$("$src/tools/deb-maintainer.sh" "$src")") || exit 1 ;;
esac
mkdir -p "$build"
build=$(cd "$build" && pwd)
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
flags() { (cd "$src" && dpkg-buildflags --get "$1"); }
# dpkg-buildflags maps the source folder's path away; the build folder's too, so
# that two builds in different folders give the same packages. The program uses
# the system's shared C++ runtime, so that its security updates reach it.
cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DMURTAV_STATIC_RUNTIME=OFF \
  -DCMAKE_CXX_FLAGS="$(flags CPPFLAGS) $(flags CXXFLAGS) -ffile-prefix-map=$build=." \
  -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)" -DCMAKE_SHARED_LINKER_FLAGS="$(flags LDFLAGS)" \
  "${contact[@]}" "$@" > /dev/null
cmake --build "$build" -j"$(nproc)" > /dev/null
(cd "$build" && cpack -G DEB > /dev/null)
ls "$build"/*.deb
