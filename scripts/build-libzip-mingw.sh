#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds libzip as a DLL for Windows (Debian's MinGW-w64, posix threads) from
# Debian's own libzip source, once per machine, into a cache folder outside
# the checkout beside Qt's, and prints that folder (bin/ the DLL, include/ the
# headers, lib/ the import library) last. Later runs find it there and only
# print it. The version is the one the Linux build uses (libzip-dev). zlib is
# Debian's libz-mingw-w64-dev, linked into the DLL; the optional parts are
# off: no cryptography (libzip's own traditional decryption stays), no bzip2
# or LZMA (Debian has neither for MinGW).
# Usage: scripts/build-libzip-mingw.sh [x86_64|i686]   (default x86_64)
# Environment: KESTRUNE_QT_CACHE overrides the cache folder
# (default ${XDG_CACHE_HOME:-~/.cache}/kestrune).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/debian-source.sh

arch=${1:-x86_64}
triple=$arch-w64-mingw32
packages=(libzip-dev libz-mingw-w64-dev "g++-mingw-w64-${arch//_/-}-posix" cmake ninja-build dpkg-dev)

require_packages "libzip for MinGW" "${packages[@]}" || exit 1

source_version=$(dpkg-query -W -f='${source:Version}' libzip-dev)
version=${source_version%%-*}
gcc_version=$("$triple-gcc-posix" -dumpversion)
cache=${KESTRUNE_QT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/kestrune}
prefix=$cache/libzip-$version-$triple-gcc$gcc_version
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

work=$cache/work-libzip-$version-$triple
mkdir -p "$cache"
src=$(debian_source "libzip for MinGW" libzip "$source_version" "$work")

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache)
rm -rf "$prefix"
cmake -S "$src" -B "$work/build" -G Ninja "${launcher[@]}" \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-$arch.cmake" \
  -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON \
  -DZLIB_INCLUDE_DIR="/usr/$triple/include" -DZLIB_LIBRARY="/usr/$triple/lib/libz.a" \
  -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF -DENABLE_OPENSSL=OFF \
  -DENABLE_WINDOWS_CRYPTO=OFF -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF \
  -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF >&2
cmake --build "$work/build" -j"$(nproc)" >&2
cmake --install "$work/build" --strip >&2
rm -rf "$work"
touch "$prefix/.complete"
echo "$prefix"
