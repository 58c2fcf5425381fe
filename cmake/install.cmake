# What is installed, in two components that become two packages:
#   program  the program, its manual page, its documents and a bash completion
#   dev      the header, the static library, its CMake package and murtav.pc
include(CMakePackageConfigHelpers)

# The date every generated file and package carries: SOURCE_DATE_EPOCH when
# set, else the last commit's, else (not a git checkout) this file's.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(MURTAV_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
else()
  set(MURTAV_SOURCE_DATE_EPOCH "")
  find_package(Git QUIET)
  if(GIT_FOUND AND EXISTS "${PROJECT_SOURCE_DIR}/.git")
    execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${PROJECT_SOURCE_DIR}" log -1 --format=%ct
      OUTPUT_VARIABLE MURTAV_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  if(NOT MURTAV_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
    file(TIMESTAMP "${CMAKE_CURRENT_LIST_FILE}" MURTAV_SOURCE_DATE_EPOCH "%s" UTC)
  endif()
endif()
set(_murtav_saved_epoch "$ENV{SOURCE_DATE_EPOCH}")
set(ENV{SOURCE_DATE_EPOCH} "${MURTAV_SOURCE_DATE_EPOCH}")
string(TIMESTAMP MURTAV_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(ENV{SOURCE_DATE_EPOCH} "${_murtav_saved_epoch}")

# Generated documents: the manual page with the version and the installed paths,
# the changelog (below), and the copyright file with the licence text of LICENSE.
set(_gen "${PROJECT_BINARY_DIR}/generated")
# The manual page reads as it is in the source tree, for the usual prefix;
# the build puts in this one's documents folder and checks the version.
file(READ "${PROJECT_SOURCE_DIR}/doc/murtav.1" _page)
if(NOT _page MATCHES "\"murtav ${PROJECT_VERSION}\"")
  message(FATAL_ERROR "doc/murtav.1 does not name version ${PROJECT_VERSION} in its .TH line")
endif()
string(REPLACE "/usr/share/doc/murtav" "${CMAKE_INSTALL_FULL_DOCDIR}" _page "${_page}")
file(WRITE "${_gen}/murtav.1.new" "${_page}")
configure_file("${_gen}/murtav.1.new" "${_gen}/murtav.1" COPYONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/doc/murtav.1")
file(READ "${PROJECT_SOURCE_DIR}/LICENSE" _licence)
string(REGEX REPLACE "^.*\n(Permission is hereby granted)" "\\1" _licence "${_licence}")
string(REGEX REPLACE "\n+$" "" _licence "${_licence}")
string(REPLACE "\n\n" "\n.\n" _licence "${_licence}")
string(REPLACE "\n" "\n " MURTAV_LICENCE_TEXT " ${_licence}")
configure_file("${PROJECT_SOURCE_DIR}/packaging/copyright.in" "${_gen}/copyright" @ONLY)

# The changelog's entry names whoever builds the packages in its trailer, as
# Debian's own tools write it (tools/make-debs.sh finds them); there is no
# address of the project's own to put there. Without one there is no changelog, and cpack
# refuses (cmake/cpack_options.cmake).
set(_docs "${_gen}/murtav.1")
if(MURTAV_PACKAGE_CONTACT)
  # The form Debian's Maintainer field and changelog trailer take; lintian
  # checks the address part as well.
  if(NOT MURTAV_PACKAGE_CONTACT MATCHES "^[^<>@]*[^<>@ ] <[^<>@ ]+@[^<>@ ]+[.][^<>@ .]+>$")
    message(FATAL_ERROR "MURTAV_PACKAGE_CONTACT is \"${MURTAV_PACKAGE_CONTACT}\"; it needs the form "
      "\"Full Name <address@domain>\", the builder of the packages.")
  endif()
  configure_file("${PROJECT_SOURCE_DIR}/packaging/changelog.in" "${_gen}/changelog" @ONLY)
  list(APPEND _docs "${_gen}/changelog")
else()
  file(REMOVE "${_gen}/changelog" "${_gen}/changelog.gz")
endif()
set(_changelog "")
find_program(GZIP_EXECUTABLE gzip)
if(GZIP_EXECUTABLE)
  set(_man "${_gen}/murtav.1.gz")
  set(_zipped "${_man}")
  if(MURTAV_PACKAGE_CONTACT)
    set(_changelog "${_gen}/changelog.gz")
    list(APPEND _zipped "${_changelog}")
  endif()
  add_custom_command(OUTPUT ${_zipped}
    COMMAND "${GZIP_EXECUTABLE}" -9 -n -f -k ${_docs}
    DEPENDS ${_docs}
    COMMENT "Compressing the manual page and the changelog" VERBATIM)
  add_custom_target(murtav_docs ALL DEPENDS ${_zipped})
else()
  set(_man "${_gen}/murtav.1")
  if(MURTAV_PACKAGE_CONTACT)
    set(_changelog "${_gen}/changelog")
  endif()
endif()

set(MURTAV_DEV_DOCDIR "${CMAKE_INSTALL_DATAROOTDIR}/doc/libmurtav-dev")

install(TARGETS murtav RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
install(FILES "${_man}" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT program)
install(FILES doc/transliteration.md "${_gen}/copyright" ${_changelog}
  DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT program)
install(FILES packaging/murtav.bash RENAME murtav
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions COMPONENT program)

install(TARGETS murtav_core EXPORT murtavTargets ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)
install(DIRECTORY include/murtav DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT dev)
set(MURTAV_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/murtav)
install(EXPORT murtavTargets NAMESPACE murtav:: DESTINATION ${MURTAV_CMAKE_DIR} COMPONENT dev)
configure_package_config_file(cmake/murtavConfig.cmake.in ${PROJECT_BINARY_DIR}/murtavConfig.cmake
  INSTALL_DESTINATION ${MURTAV_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/murtavConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/murtavConfig.cmake ${PROJECT_BINARY_DIR}/murtavConfigVersion.cmake
  DESTINATION ${MURTAV_CMAKE_DIR} COMPONENT dev)
configure_file(cmake/murtav.pc.in "${_gen}/murtav.pc" @ONLY)
install(FILES "${_gen}/murtav.pc" DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT dev)
install(FILES "${_gen}/copyright" ${_changelog} DESTINATION ${MURTAV_DEV_DOCDIR} COMPONENT dev)

# A stripped install (cmake --install --strip, and the packages) also drops the
# compiler's notes from the program, and the debugging information and notes
# from the library's objects, as Debian's own packages do.
if(CMAKE_STRIP)
  set(_notes --remove-section=.comment --remove-section=.note)
  install(CODE "if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_STRIP}\" ${_notes}
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:murtav>\")
    endif()" COMPONENT program)
  install(CODE "if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-debug ${_notes} --enable-deterministic-archives
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/$<TARGET_FILE_NAME:murtav_core>\")
    endif()" COMPONENT dev)
endif()
