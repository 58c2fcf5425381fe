# Read by cpack before it makes a package.
if(CPACK_GENERATOR STREQUAL "DEB")
  # Debian wants a Maintainer and a changelog entry with its trailer: the
  # person who builds the packages, not an address made up for them.
  if(NOT CPACK_PACKAGE_CONTACT)
    message(FATAL_ERROR "The packages need the name and address of who builds them, for their "
      "Maintainer field and changelog: configure with -DMURTAV_PACKAGE_CONTACT=\"Full Name <address>\", "
      "or build them with tools/make-debs.sh, which takes DEBFULLNAME and DEBEMAIL or git's "
      "user.name and user.email.")
  endif()
  # The files must be where the packages put them: the library in the
  # multiarch directory, which GNUInstallDirs chooses only for the prefix /usr.
  if(NOT CPACK_MURTAV_INSTALL_PREFIX STREQUAL "/usr")
    message(FATAL_ERROR "The packages need a build configured with -DCMAKE_INSTALL_PREFIX=/usr "
      "(this one has ${CPACK_MURTAV_INSTALL_PREFIX}); tools/make-debs.sh makes one.")
  endif()
  # Without dpkg-shlibdeps the program's Depends: would silently be empty.
  find_program(MURTAV_DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(NOT MURTAV_DPKG_SHLIBDEPS)
    message(FATAL_ERROR "The packages need dpkg-shlibdeps for their dependencies: apt-get install dpkg-dev")
  endif()
  # Reproducible packages: the date of the sources unless one is given.
  if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    set(ENV{SOURCE_DATE_EPOCH} "${CPACK_MURTAV_SOURCE_DATE_EPOCH}")
  endif()
endif()
