#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-builds Kestrune for 64-bit Windows (Debian's MinGW-w64, posix threads)
# into build-windows/ and runs its tests under Wine in a fresh, temporary Wine
# prefix (no display needed: the windows' tests use Qt's offscreen platform);
# for 32-bit Windows the same into build-windows-i686/, run under the 32-bit
# Wine of an i386 Debian root of its own (scripts/wine32-root.sh, made once
# per machine; the machine itself gets no i386 packages).
# libzip for MinGW (scripts/build-libzip-mingw.sh) is built when missing, as
# Qt is; its DLL lies beside the tests, which then read and install zip
# archives. With Qt for MinGW (scripts/build-qt-mingw.sh builds it once per
# machine, which this script does when it is missing) the programs, their
# windows and the windows' tests are built too; without it the libraries
# without Qt and their tests, and the zip of scripts/package-windows.sh is
# unpacked into the prefix and its programs run from there. Installs the
# toolchain and wine64 when missing (as root); skips with a message where
# that cannot be done or where Wine cannot run here.
# Usage: scripts/test-windows.sh [x86_64|i686]
#   (without one: 64-bit, then 32-bit when there is time for it, see below)
# Environment: KESTRUNE_DEADLINE, when the run should be over (seconds since
# 1970; scripts/test.sh sets it).
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -eq 0 ]; then
  status=0
  scripts/test-windows.sh x86_64 || status=1
  # The 32-bit run takes about 20 minutes on two cores the first time, nearly
  # all of it its Qt, and well under 5 once Qt is made (the Wine root takes
  # about a minute, the build two, the tests one): it is left out when it
  # would end after the deadline.
  need=$((25 * 60))
  scripts/build-qt-mingw.sh --cached i686 >/dev/null 2>&1 && need=$((5 * 60))
  if [ -n "${KESTRUNE_DEADLINE:-}" ] && [ $(($(date +%s) + need)) -gt "$KESTRUNE_DEADLINE" ]; then
    echo "32-bit Windows tests skipped: this run has no $((need / 60)) minutes left for them" \
      "(bash scripts/test-windows.sh i686 runs them)."
  else
    scripts/test-windows.sh i686 || status=1
  fi
  exit "$status"
fi
arch=$1
case $arch in
  x86_64)
    build="build-windows"
    packages=(g++-mingw-w64-x86-64-posix wine64 zip unzip)
    ;;
  i686)
    build="build-windows-i686"
    packages=(g++-mingw-w64-i686-posix debootstrap zip unzip)
    ;;
  *)
    echo "Usage: scripts/test-windows.sh [x86_64|i686]" >&2
    exit 2
    ;;
esac
triple=$arch-w64-mingw32
echo "=== Windows tests, $arch"
if [ "$(id -u)" -eq 0 ]; then
  scripts/deps.sh "${packages[@]}"
else
  for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      echo "Windows tests skipped: $p is not installed (apt-get install -y ${packages[*]})."
      exit 0
    fi
  done
fi

# Qt for MinGW: the windows are built when it is there or can be built.
if qt=$(scripts/build-qt-mingw.sh "$arch"); then
  toolchain=$qt/lib/cmake/Qt6/qt.toolchain.cmake
  gui=ON
else
  echo "Qt for MinGW is not to be had here: the windows are left out of the Windows build."
  toolchain=$PWD/cmake/mingw-w64-$arch.cmake
  gui=OFF
fi
# libzip for MinGW (scripts/build-libzip-mingw.sh, built once per machine):
# the zip archives' maps, demos and packs, and their tests.
if libzip=$(scripts/build-libzip-mingw.sh "$arch"); then
  echo "libzip for MinGW: $libzip"
else
  echo "libzip for MinGW is not to be had here: the Windows build reads no zip archives."
  libzip=
fi
# Another toolchain (Qt came or went) needs a build folder of its own.
if [ -f "$build/CMakeCache.txt" ] && ! grep -qxF "CMAKE_TOOLCHAIN_FILE:FILEPATH=$toolchain" \
  "$build/CMakeCache.txt"; then
  rm -rf "$build"
fi
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DKESTRUNE_GUI=$gui \
  -DKESTRUNE_LIBZIP_MINGW="$libzip" \
  -DCMAKE_BUILD_TYPE=Release -DKESTRUNE_WERROR=ON "${launcher[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)"

WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/kestrune-wine.XXXXXX")
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# The libraries the programs load: the compiler's run-time and Qt's, by their
# folders on Wine's drive Z: (the root).
dll_dirs=()
for dll in libstdc++-6.dll libwinpthread-1.dll; do
  dll_dirs+=("$(dirname "$(realpath "$("$triple-g++-posix" -print-file-name="$dll")")")")
done
[ "$gui" = ON ] && dll_dirs+=("$qt/bin")
if [ "$arch" = x86_64 ]; then
  wine=("$(command -v wine64 || echo /usr/lib/wine/wine64)")
  wineserver=("$(command -v wineserver || echo /usr/lib/wine/wineserver)")
else
  # Inside the i386 root, which sees this checkout, the prefix, the
  # compiler's run-time and Qt (its plugins too) at their own paths.
  if ! scripts/wine32-root.sh >/dev/null; then
    echo "Windows tests skipped: there is no 32-bit Wine here (scripts/wine32-root.sh failed)."
    exit 0
  fi
  binds=()
  for dir in "$WINEPREFIX" "${dll_dirs[@]}" ${qt:+"$qt"} ${libzip:+"$libzip"}; do
    binds+=(--bind "$dir")
  done
  wine=(scripts/wine32.sh "${binds[@]}" wine)
  wineserver=(scripts/wine32.sh wineserver)
fi
finish() {
  "${wineserver[@]}" -k 2>/dev/null || true  # nothing of Wine may outlive the run
  rm -rf "$WINEPREFIX"
}
trap finish EXIT

if ! timeout 300 "${wine[@]}" wineboot -i >/dev/null 2>&1; then
  echo "Windows tests skipped: Wine cannot start here (${wine[*]} wineboot -i failed)."
  exit 0
fi
WINEPATH=$(printf 'Z:%s;' "${dll_dirs[@]}" | tr / '\\')
export WINEPATH
echo "Running the Windows tests under Wine ($WINEPREFIX)"
failed=()
# A test program that Wine keeps from ending (seen once in some dozens of
# runs beside other Wine prefixes: every test passed, and the process never
# left its exit) is ended after two minutes and run once more; the rerun's
# result is the one that counts, and the hang is said.
for test in "$build"/tests/test_*.exe; do
  status=0
  timeout 120 "${wine[@]}" "$test" || status=$?
  if [ "$status" -eq 124 ]; then
    echo "$(basename "$test") did not end within 120 s under Wine: run once more" >&2
    status=0
    timeout 300 "${wine[@]}" "$test" || status=$?
  fi
  [ "$status" -eq 0 ] || failed+=("$(basename "$test")")
done
# The zip on its own, without the build's folders: unpacked into the prefix,
# its programs find every library they need and answer on the console.
if [ "$gui" = ON ]; then
  zip=$(scripts/package-windows.sh "$arch" "$build" | tail -n1)
  programs=$WINEPREFIX/drive_c/Kestrune
  mkdir -p "$programs"
  unzip -q -o "$zip" -d "$programs"
  unpacked=$(find "$programs" -name kestrune.exe -printf '%h')
  if ! WINEPATH= timeout 120 "${wine[@]}" "$unpacked/kestrune.exe" --help | grep '^Usage:' >/dev/null ||
    ! WINEPATH= timeout 120 "${wine[@]}" "$unpacked/tamblor.exe" --version | grep '^Tamblor ' >/dev/null; then
    failed+=("the zip $(basename "$zip")")
  fi
  # A map pack from a zip, installed by the zip's own Kestrune on the settings
  # of a first start: it loads libzip.dll from beside itself (the tests above
  # have it linked in from their own folder).
  if [ -n "$libzip" ]; then
    mkdir -p "$WINEPREFIX/drive_c/quake/id1" "$WINEPREFIX/drive_c/pack/maps"
    echo "a map" >"$WINEPREFIX/drive_c/pack/maps/start.bsp"
    (cd "$WINEPREFIX/drive_c/pack" && zip -q -r ../pack.zip maps)
    if ! timeout 120 "${wine[@]}" "$build"/tests/first_settings.exe 'C:\quake' ||
      ! WINEPATH= timeout 120 "${wine[@]}" "$unpacked/kestrune.exe" --install 'C:\pack.zip' | grep '^Installed pack.zip' ||
      [ ! -f "$WINEPREFIX/drive_c/quake/pack/maps/start.bsp" ]; then
      failed+=("a zip pack installed by the zip's kestrune.exe")
    fi
  fi
fi
if [ "${#failed[@]}" -gt 0 ]; then
  echo "Windows tests ($arch) failed: ${failed[*]}" >&2
  exit 1
fi
echo "Windows tests ($arch) passed."
