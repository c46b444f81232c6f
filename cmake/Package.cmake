# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package: cpack -G DEB in a build directory (scripts/package.sh
# makes one with the settings a distribution uses). Its name, version and home
# page come from project() in the top-level CMakeLists.txt.

set(CPACK_PACKAGE_NAME kestrune)
set(CPACK_PACKAGE_VENDOR Ondrevik)
set(CPACK_PACKAGE_CONTACT "Kestrune maintainers <maintainers@kestrune.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "launcher for Quake and its source ports")
set(CPACK_PACKAGE_DESCRIPTION
  "Kestrune keeps named launch configurations for Quake: display, sound and input
options, the patch directory and the maps to start, extra parameters, the game
type with its network settings, and the player's name, colours and mouse look.
It composes the game's command line from the selected configuration and starts
the game in its folder, from its window, its tray icon, the command line or a
desktop shortcut.

Tamblor, included, checks and repairs Kestrune's settings.

The game's data (the shareware or the full game) is not included.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/COPYING)
set(CPACK_STRIP_FILES ON)
# Installed with DESTDIR, so that the install scripts see the real prefix: the
# menu entries name the programs by their installed path.
set(CPACK_SET_DESTDIR ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${KESTRUNE_HOME_PAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Two libraries are loaded only when first needed, not linked, so the
# shared-library dependencies do not see them; their packages are named here:
# libzip, at the first archive read, and Qt's SVG image plugin, at the first
# button picture in SVG.
set(loaded_later)
foreach(file ${LIBZIP_SONAME_DIR}/${LIBZIP_SONAME} "*/qt6/plugins/imageformats/libqsvg.so")
  execute_process(COMMAND dpkg-query -S ${file} OUTPUT_VARIABLE owner ERROR_QUIET)
  string(REGEX MATCH "^[^:]+" package "${owner}")
  if(package)
    list(APPEND loaded_later ${package})
  endif()
endforeach()
list(JOIN loaded_later ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
# Qt's Wayland platform, without which a Wayland session runs the windows
# through Xwayland or not at all.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "quakespasm | vkquake | ironwail")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# The copyright file and the changelog Debian asks of every package.
file(STRINGS ${PROJECT_SOURCE_DIR}/data/changelog newest LIMIT_COUNT 1)
if(NOT newest MATCHES "^kestrune \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "data/changelog begins with '${newest}': "
    "give version ${PROJECT_VERSION} an entry of its own at its top")
endif()
set(kr_docdir ${CMAKE_INSTALL_DATAROOTDIR}/doc/${CPACK_PACKAGE_NAME})
configure_file(${PROJECT_SOURCE_DIR}/data/copyright.in ${PROJECT_BINARY_DIR}/doc/copyright @ONLY)
execute_process(COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/data/changelog
  OUTPUT_FILE ${PROJECT_BINARY_DIR}/doc/changelog.gz COMMAND_ERROR_IS_FATAL ANY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/data/changelog)
install(FILES ${PROJECT_BINARY_DIR}/doc/copyright ${PROJECT_BINARY_DIR}/doc/changelog.gz DESTINATION ${kr_docdir})

include(CPack)
