#!/usr/bin/env bash
# Builds the icon readers' fuzz driver with the address and undefined-behaviour
# sanitizers (its own build folder, apart from the normal build) and runs it.
# Usage: tests/fuzz/run.sh [random cases, default 5000] [random seed]
set -euo pipefail
cd "$(dirname "$0")/../.."
out=build-fuzz
mkdir -p "$out"
${CXX:-g++} -std=c++20 -O1 -g -fno-omit-frame-pointer -fsanitize=address,undefined -fno-sanitize-recover=all \
  -Ilauncher/core -Itests/support \
  launcher/core/IconReaders.cpp tests/support/IconFiles.cpp tests/fuzz/fuzz_icons.cpp -o "$out/fuzz_icons"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  "$out/fuzz_icons" "${1:-5000}" "${2:-12}"
