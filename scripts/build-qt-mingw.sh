#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds a shared qtbase for 64-bit Windows (Debian's MinGW-w64, posix threads)
# from Debian's own qt6-base source, once per machine, into a cache folder
# outside the checkout, and prints that folder (the Qt prefix) last. Later runs
# find it there and only print it. The version is the one of the host tools
# (qt6-base-dev-tools), which the cross build runs (QT_HOST_PATH=/usr).
# Usage: scripts/build-qt-mingw.sh [--cached] [x86_64|i686]   (default x86_64)
#   --cached: prints the prefix when Qt is made already and fails otherwise;
#   builds nothing
# Environment: KESTRUNE_QT_CACHE overrides the cache folder
# (default ${XDG_CACHE_HOME:-~/.cache}/kestrune).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/debian-source.sh

cached=0
if [ "${1:-}" = --cached ]; then
  cached=1
  shift
fi
arch=${1:-x86_64}
triple=$arch-w64-mingw32
toolchain_package=g++-mingw-w64-${arch//_/-}-posix
packages=(qt6-base-dev qt6-base-dev-tools "$toolchain_package" cmake ninja-build dpkg-dev)

# With --cached nothing is installed either.
[ "$cached" -eq 1 ] || require_packages "Qt for MinGW" "${packages[@]}" || exit 1

qt_version=$(dpkg-query -W -f='${Version}' qt6-base-dev-tools)
qt_version=${qt_version%%+*}
gcc_version=$("$triple-g++-posix" -dumpversion)
cache=${KESTRUNE_QT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/kestrune}
prefix=$cache/qt-$qt_version-$triple-gcc$gcc_version
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi
[ "$cached" -eq 0 ] || exit 1

work=$cache/work-$qt_version-$triple
mkdir -p "$cache"
src=$(debian_source "Qt for MinGW" qt6-base "$(dpkg-query -W -f='${Version}' qt6-base-dev-tools)" "$work")

# The toolchain stays in the prefix: Qt's own toolchain file loads it for the
# programs that are built against this Qt.
mkdir -p "$prefix"
cat >"$prefix/mingw-toolchain.cmake" <<TOOLCHAIN
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR $arch)
set(CMAKE_C_COMPILER $triple-gcc-posix)
set(CMAKE_CXX_COMPILER $triple-g++-posix)
set(CMAKE_RC_COMPILER $triple-windres)
set(CMAKE_FIND_ROOT_PATH /usr/$triple)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
TOOLCHAIN

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
# Tablet support needs a third-party part that Debian's source leaves out; the
# platform plugin links only with Direct2D and DirectWrite 3 off together. The
# rest keeps the build small: the windows need Core, Gui and Widgets.
cmake -S "$src" -B "$work/build" -G Ninja "${launcher[@]}" \
  -DCMAKE_TOOLCHAIN_FILE="$prefix/mingw-toolchain.cmake" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake" \
  -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON \
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
  -DFEATURE_tabletevent=OFF -DFEATURE_direct2d=OFF -DFEATURE_directwrite3=OFF \
  -DFEATURE_opengl=OFF -DINPUT_opengl=no -DFEATURE_dbus=OFF -DFEATURE_network=OFF -DFEATURE_sql=OFF \
  -DFEATURE_xml=OFF -DFEATURE_printsupport=OFF -DFEATURE_testlib=OFF -DFEATURE_concurrent=OFF \
  -DFEATURE_sql=OFF -DFEATURE_vulkan=OFF -DFEATURE_openssl=OFF >&2
cmake --build "$work/build" -j"$(nproc)" >&2
cmake --install "$work/build" --strip >&2
rm -rf "$work"
touch "$prefix/.complete"
echo "$prefix"
