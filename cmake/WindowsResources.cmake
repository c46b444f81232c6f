# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows programs' resources: the icon (Explorer's, the taskbar's before
# the window sets its own, a shortcut's) and the version (the file's
# properties). The icons are drawn by the icon tool (data/make_icons.cpp): a
# Windows build made on Linux cannot run what it builds, so it builds the tool
# for the build machine first, as a project of its own (data/host/), with the
# machine's compiler and Qt, which the cross build needs anyway (Qt's own
# tools, QT_HOST_PATH).
set(kr_windows_dir ${CMAKE_BINARY_DIR}/windows)
set(kr_windows_icons ${kr_windows_dir}/kestrune.ico ${kr_windows_dir}/tamblor.ico)
if(CMAKE_CROSSCOMPILING)
  include(ExternalProject)
  set(host_arguments -DCMAKE_BUILD_TYPE=Release)
  if(CMAKE_CXX_COMPILER_LAUNCHER)
    list(APPEND host_arguments -DCMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER})
  endif()
  ExternalProject_Add(build_machine_tools
    SOURCE_DIR ${PROJECT_SOURCE_DIR}/data/host
    BINARY_DIR ${CMAKE_BINARY_DIR}/build-machine
    CMAKE_ARGS ${host_arguments}
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON  # its own build knows when its sources changed
    BUILD_BYPRODUCTS ${CMAKE_BINARY_DIR}/build-machine/make_icons)
  set(kr_make_icons ${CMAKE_BINARY_DIR}/build-machine/make_icons)
  set(kr_make_icons_target build_machine_tools)
else()
  include(${PROJECT_SOURCE_DIR}/data/MakeIcons.cmake)
  set(kr_make_icons make_icons)
  set(kr_make_icons_target make_icons)
endif()
add_custom_command(OUTPUT ${kr_windows_icons}
  COMMAND ${kr_make_icons} --ico ${kr_windows_dir}
  DEPENDS ${kr_make_icons_target} ${kr_make_icons}
  COMMENT "Drawing the Windows programs' icons")
add_custom_target(windows_icons DEPENDS ${kr_windows_icons})

# Gives the program target (named program, program.exe) its icon and its
# version resource: name, the version as numbers (MAJOR.MINOR) and as text,
# and what the file's properties call it.
function(kr_windows_resources target name product version description)
  string(REGEX MATCHALL "[0-9]+" numbers "${version}.0.0.0")
  list(GET numbers 0 major)
  list(GET numbers 1 minor)
  math(EXPR minor "${minor}")  # Tamblor's 1.02 is 1, 2
  set(RC_ICON ${kr_windows_dir}/${name}.ico)
  set(RC_NAME ${name})
  set(RC_PRODUCT ${product})
  set(RC_VERSION ${version})
  set(RC_VERSION_NUMBERS "${major},${minor},0,0")
  set(RC_DESCRIPTION ${description})
  configure_file(${PROJECT_SOURCE_DIR}/cmake/program.rc.in ${kr_windows_dir}/${name}.rc @ONLY)
  target_sources(${target} PRIVATE ${kr_windows_dir}/${name}.rc)
  set_source_files_properties(${kr_windows_dir}/${name}.rc PROPERTIES OBJECT_DEPENDS ${RC_ICON})
  add_dependencies(${target} windows_icons)
endfunction()
