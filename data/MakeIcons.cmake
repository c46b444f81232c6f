# SPDX-License-Identifier: GPL-3.0-or-later
# The icon tool (make_icons.cpp): the programs' icons drawn with Qt's painter
# and written as the desktop's PNG files or Windows' .ico files. Included by
# data/CMakeLists.txt for the Linux build, and by data/host/ for a Windows
# build made on Linux, which runs the tool on the build machine.
set(kr_source_dir ${CMAKE_CURRENT_LIST_DIR}/..)
add_executable(make_icons ${kr_source_dir}/data/make_icons.cpp ${kr_source_dir}/launcher/AppIcons.cpp
  ${kr_source_dir}/launcher/core/IcoFile.cpp)
target_include_directories(make_icons PRIVATE ${kr_source_dir}/launcher ${kr_source_dir}/launcher/core)
target_link_libraries(make_icons PRIVATE Qt6::Gui)
