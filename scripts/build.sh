#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Configures build/ and builds into it (programs in build/bin/): everything, or
# only the targets named (scripts/build.sh kestrune tamblor icons). With
# KESTRUNE_WERROR=ON in the environment (as scripts/test.sh does), a compiler
# warning stops the build; KESTRUNE_WERROR=OFF turns that off again.
set -euo pipefail
cd "$(dirname "$0")/.."
options=()
command -v ccache >/dev/null && options+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
[ -n "${KESTRUNE_WERROR:-}" ] && options+=(-DKESTRUNE_WERROR="$KESTRUNE_WERROR")
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}" >/dev/null
if [ $# -gt 0 ]; then
  cmake --build build -j"$(nproc)" --target "$@"
else
  cmake --build build -j"$(nproc)"
fi
