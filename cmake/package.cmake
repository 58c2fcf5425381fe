# Two Debian packages from one cpack run: murtav (the program) and
# libmurtav-dev (the library). Configure with -DCMAKE_INSTALL_PREFIX=/usr, so
# that the library goes to the multiarch directory; tools/make-debs.sh does.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME murtav)
set(CPACK_PACKAGE_VENDOR "The murtav authors")
# The Maintainer: whoever builds the packages (MURTAV_PACKAGE_CONTACT).
set(CPACK_PACKAGE_CONTACT "${MURTAV_PACKAGE_CONTACT}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL program dev)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME murtav)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_SHLIBDEPS ON)
set(CPACK_COMPONENT_PROGRAM_DESCRIPTION
"recode Russian text between Cyrillic code pages and a transliteration
murtav is a filter for Russian text: it reads standard input and writes
standard output, converting between the six 8-bit Cyrillic code pages
(CP1251, CP866, KOI8-R, KOI8-U, ISO-8859-5 and MacCyrillic) and a
reversible ASCII transliteration in six versions.

Between two code pages every character that both have arrives as itself,
and one that the output page lacks is written as another of its characters,
which recoding back undoes; no substitute character is ever written. The
transliteration keeps every byte but the Russian letters as it came. In
transliterated text a toggle character marks the
Cyrillic stretches, so that text mixing Latin and Cyrillic comes back byte
for byte.")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME libmurtav-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_DEV_DESCRIPTION
"library for recoding and transliterating Russian text (development files)
The library behind murtav, a filter that converts Russian text between the
six 8-bit Cyrillic code pages (CP1251, CP866, KOI8-R, KOI8-U, ISO-8859-5
and MacCyrillic) and a reversible ASCII transliteration, with a streaming C++20
API (murtav::Converter) and one call for a whole text.

This package holds the header, the static library (position-independent, so
that it can go into a shared library), a CMake package (murtav::core) and a
pkg-config file (murtav).")

# Read by cpack: see the file for the checks it makes.
set(CPACK_MURTAV_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
set(CPACK_MURTAV_SOURCE_DATE_EPOCH "${MURTAV_SOURCE_DATE_EPOCH}")
set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_SOURCE_DIR}/cmake/cpack_options.cmake")
include(CPack)
