#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds everything with the address and undefined-behaviour sanitizers
# (KESTRUNE_SANITIZE) into build-asan/ and runs the quick tests there (ctest
# -LE 'e2e|package'): the tests of the libraries without Qt, the windows'
# tests, and a short run of each fuzz driver. Qt itself is not instrumented.
# Any finding, a leak among them, fails the test it happens in.
set -euo pipefail
cd "$(dirname "$0")/.."
options=()
command -v ccache >/dev/null && options+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRUNE_SANITIZE=ON -DKESTRUNE_WERROR=ON \
  "${options[@]}" >/dev/null
cmake --build build-asan -j"$(nproc)"
export ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd build-asan
QT_QPA_PLATFORM=offscreen ctest -LE 'e2e|package' --output-on-failure -j"$(nproc)"
