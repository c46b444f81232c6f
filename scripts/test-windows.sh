#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-builds the libraries without Qt and their tests for 64-bit Windows
# (Debian's MinGW-w64) into build-windows/, and runs the tests under Wine in a
# fresh, temporary Wine prefix (no display needed). Installs the toolchain and
# wine64 when missing (as root); skips with a message where that cannot be done
# or where Wine cannot run here.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(g++-mingw-w64-x86-64 wine64)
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

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DKESTRUNE_GUI=OFF \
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
echo "Running the Windows tests under Wine ($WINEPREFIX)"
failed=()
for test in build-windows/tests/test_*.exe; do
  timeout 600 "$wine" "$test" || failed+=("$(basename "$test")")
done
if [ "${#failed[@]}" -gt 0 ]; then
  echo "Windows tests failed: ${failed[*]}" >&2
  exit 1
fi
