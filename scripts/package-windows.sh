#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Kestrune and Tamblor for Windows (Release, no tests) with Qt for
# MinGW (scripts/build-qt-mingw.sh, built once per machine when missing) and
# packs a zip that a player unpacks anywhere and runs: both programs, their
# window libraries, Qt's libraries and the plugins the windows use (the
# Windows platform, the Windows styles, the image formats), libzip (scripts/
# build-libzip-mingw.sh, likewise built once) and the compiler's run-time
# libraries. Prints the zip's path last.
# Usage: scripts/package-windows.sh [x86_64|i686] [BUILD_DIR]
#   (default 64-bit, in build-windows-package, or build-windows-package-i686)
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
arch=x86_64
case ${1:-} in
  x86_64 | i686) arch=$1 && shift ;;
esac
default_dir=$source_dir/build-windows-package
[ "$arch" = x86_64 ] || default_dir+=-$arch
build_dir=$(realpath -m "${1:-$default_dir}")
triple=$arch-w64-mingw32
if [ "$(id -u)" -eq 0 ]; then
  "$source_dir/scripts/deps.sh" zip "binutils-mingw-w64-${arch//_/-}" >&2
fi
qt=$("$source_dir/scripts/build-qt-mingw.sh" "$arch")
# libzip for MinGW, for the maps, demos and packs in zip archives.
libzip=$("$source_dir/scripts/build-libzip-mingw.sh" "$arch")

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
# A build folder of the Windows tests (scripts/test-windows.sh) serves as it is.
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
  cmake -S "$source_dir" -B "$build_dir" -DCMAKE_TOOLCHAIN_FILE="$qt/lib/cmake/Qt6/qt.toolchain.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DKESTRUNE_TESTS=OFF "${launcher[@]}" >/dev/null
fi
cmake "$build_dir" -DKESTRUNE_LIBZIP_MINGW="$libzip" >/dev/null
cmake --build "$build_dir" -j"$(nproc)" --target kestrune tamblor >&2

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build_dir/CMakeCache.txt")
name=kestrune-$version-windows-$arch
stage=$build_dir/$name
rm -rf "$stage" "$stage.zip"
mkdir -p "$stage"
cp "$build_dir"/bin/{kestrune,tamblor}.exe "$build_dir"/bin/{kestrune,tamblor}-windows.dll "$stage"/
# libzip is loaded when the first zip archive is read, not linked: no import
# names it. zlib is inside it.
cp "$libzip"/bin/libzip*.dll "$stage"/
# The plugins lie where Qt looks beside the program: platforms/, styles/,
# imageformats/.
for kind in platforms styles imageformats; do
  if [ -d "$qt/plugins/$kind" ]; then
    mkdir -p "$stage/$kind"
    cp "$qt/plugins/$kind"/*.dll "$stage/$kind"/
  fi
done
rm -f "$stage"/platforms/q{offscreen,minimal,direct2d}*.dll

# Every library that these need, found in Qt's and the compiler's folders (the
# system's own DLLs are Windows'), until none is missing.
search=("$qt/bin" "$(dirname "$("$triple-g++-posix" -print-file-name=libstdc++-6.dll)")"
  "$(dirname "$("$triple-g++-posix" -print-file-name=libwinpthread-1.dll)")")
while :; do
  added=0
  while read -r dll; do
    [ -e "$stage/$dll" ] && continue
    for dir in "${search[@]}"; do
      if [ -f "$dir/$dll" ]; then
        cp "$dir/$dll" "$stage/"
        added=1
        break
      fi
    done
  done < <(find "$stage" -name '*.exe' -o -name '*.dll' | xargs "$triple-objdump" -p |
    sed -n 's/^\s*DLL Name: //p' | sort -u)
  [ "$added" -eq 0 ] && break
done
"$triple-strip" --strip-unneeded "$stage"/*.exe "$stage"/*.dll "$stage"/*/*.dll

(cd "$build_dir" && zip -qr9 "$name.zip" "$name")
echo "$build_dir/$name.zip"
