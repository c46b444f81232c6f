#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the fuzz drivers of the icon readers, of the game's archive and map
# readers, of the reader of Steam's key-value files, of the servers' replies
# and of the console script (the targets in tests/fuzz/drivers.txt) with the
# address and undefined-behaviour sanitizers, in the sanitizer build folder
# build-asan/, and runs them.
# Usage: tests/fuzz/run.sh [random cases, default 5000] [random seed]
set -euo pipefail
cd "$(dirname "$0")/../.."
out=build-asan
cmake -S . -B "$out" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRUNE_SANITIZE=ON >/dev/null
drivers=$(grep -v '^#' tests/fuzz/drivers.txt)
# shellcheck disable=SC2086
cmake --build "$out" -j"$(nproc)" --target $drivers
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for driver in $drivers; do
  "$out/tests/$driver" "${1:-5000}" "${2:-12}"
done
