#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-builds Kestrune for 64-bit Windows (Debian's MinGW-w64, posix threads)
# into build-windows/ and runs its tests under Wine in a fresh, temporary Wine
# prefix (no display needed: the windows' tests use Qt's offscreen platform).
# libzip for MinGW (scripts/build-libzip-mingw.sh) is built when missing, as
# Qt is; its DLL lies beside the tests, which then read and install zip
# archives. With Qt for MinGW (scripts/build-qt-mingw.sh builds it once per
# machine, which this script does when it is missing) the programs, their
# windows and the windows' tests are built too; without it the libraries
# without Qt and their tests, and the zip of scripts/package-windows.sh is
# unpacked into the prefix and its programs run from there. Installs the
# toolchain and wine64 when missing (as root); skips with a message where
# that cannot be done or where Wine cannot run here.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(g++-mingw-w64-x86-64-posix wine64 zip unzip)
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
if qt=$(scripts/build-qt-mingw.sh x86_64); then
  toolchain=$qt/lib/cmake/Qt6/qt.toolchain.cmake
  gui=ON
else
  echo "Qt for MinGW is not to be had here: the windows are left out of the Windows build."
  toolchain=$PWD/cmake/mingw-w64-x86_64.cmake
  gui=OFF
fi
# libzip for MinGW (scripts/build-libzip-mingw.sh, built once per machine):
# the zip archives' maps, demos and packs, and their tests.
if libzip=$(scripts/build-libzip-mingw.sh x86_64); then
  echo "libzip for MinGW: $libzip"
else
  echo "libzip for MinGW is not to be had here: the Windows build reads no zip archives."
  libzip=
fi
# Another toolchain (Qt came or went) needs a build folder of its own.
if [ -f build-windows/CMakeCache.txt ] && ! grep -qxF "CMAKE_TOOLCHAIN_FILE:FILEPATH=$toolchain" \
  build-windows/CMakeCache.txt; then
  rm -rf build-windows
fi
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DKESTRUNE_GUI=$gui \
  -DKESTRUNE_LIBZIP_MINGW="$libzip" \
  -DCMAKE_BUILD_TYPE=Release -DKESTRUNE_WERROR=ON "${launcher[@]}" >/dev/null
cmake --build build-windows -j"$(nproc)"

wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/kestrune-wine.XXXXXX")
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
finish() {
  "$wineserver" -k 2>/dev/null || true  # nothing of Wine may outlive the run
  rm -rf "$WINEPREFIX"
}
trap finish EXIT

if ! timeout 300 "$wine" wineboot -i >/dev/null 2>&1; then
  echo "Windows tests skipped: Wine cannot start here ($wine wineboot -i failed)."
  exit 0
fi
# The libraries the programs load: the compiler's run-time and Qt's, by their
# folders on Wine's drive Z: (the root).
dll_dirs=()
for dll in libstdc++-6.dll libwinpthread-1.dll; do
  dll_dirs+=("$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name="$dll")")")
done
[ "$gui" = ON ] && dll_dirs+=("$qt/bin")
WINEPATH=$(printf 'Z:%s;' "${dll_dirs[@]}" | tr / '\\')
export WINEPATH
echo "Running the Windows tests under Wine ($WINEPREFIX)"
failed=()
# A test program that Wine keeps from ending (seen once in some dozens of
# runs beside other Wine prefixes: every test passed, and the process never
# left its exit) is ended after two minutes and run once more; the rerun's
# result is the one that counts, and the hang is said.
for test in build-windows/tests/test_*.exe; do
  status=0
  timeout 120 "$wine" "$test" || status=$?
  if [ "$status" -eq 124 ]; then
    echo "$(basename "$test") did not end within 120 s under Wine: run once more" >&2
    status=0
    timeout 300 "$wine" "$test" || status=$?
  fi
  [ "$status" -eq 0 ] || failed+=("$(basename "$test")")
done
# The zip on its own, without the build's folders: unpacked into the prefix,
# its programs find every library they need and answer on the console.
if [ "$gui" = ON ]; then
  zip=$(scripts/package-windows.sh build-windows | tail -n1)
  programs=$WINEPREFIX/drive_c/Kestrune
  mkdir -p "$programs"
  unzip -q -o "$zip" -d "$programs"
  unpacked=$(find "$programs" -name kestrune.exe -printf '%h')
  if ! WINEPATH= timeout 120 "$wine" "$unpacked/kestrune.exe" --help | grep '^Usage:' >/dev/null ||
    ! WINEPATH= timeout 120 "$wine" "$unpacked/tamblor.exe" --version | grep '^Tamblor ' >/dev/null; then
    failed+=("the zip $(basename "$zip")")
  fi
  # A map pack from a zip, installed by the zip's own Kestrune on the settings
  # of a first start: it loads libzip.dll from beside itself (the tests above
  # have it linked in from their own folder).
  if [ -n "$libzip" ]; then
    mkdir -p "$WINEPREFIX/drive_c/quake/id1" "$WINEPREFIX/drive_c/pack/maps"
    echo "a map" >"$WINEPREFIX/drive_c/pack/maps/start.bsp"
    (cd "$WINEPREFIX/drive_c/pack" && zip -q -r ../pack.zip maps)
    if ! timeout 120 "$wine" build-windows/tests/first_settings.exe 'C:\quake' ||
      ! WINEPATH= timeout 120 "$wine" "$unpacked/kestrune.exe" --install 'C:\pack.zip' | grep '^Installed pack.zip' ||
      [ ! -f "$WINEPREFIX/drive_c/quake/pack/maps/start.bsp" ]; then
      failed+=("a zip pack installed by the zip's kestrune.exe")
    fi
  fi
fi
if [ "${#failed[@]}" -gt 0 ]; then
  echo "Windows tests failed: ${failed[*]}" >&2
  exit 1
fi
echo "Windows tests passed."
