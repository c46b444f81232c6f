#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the fuzz drivers of the icon readers and of the game's archive and map
# readers with the address and undefined-behaviour sanitizers (their own build
# folder, apart from the normal build) and runs them.
# Usage: tests/fuzz/run.sh [random cases, default 5000] [random seed]
set -euo pipefail
cd "$(dirname "$0")/../.."
out=build-fuzz
mkdir -p "$out"
${CXX:-g++} -std=c++20 -O1 -g -fno-omit-frame-pointer -fsanitize=address,undefined -fno-sanitize-recover=all \
  -Ilauncher/core -Itests/support \
  launcher/core/IconReaders.cpp tests/support/IconFiles.cpp tests/fuzz/fuzz_icons.cpp -o "$out/fuzz_icons"
# The map readers open files through the platform layer, which needs the rest
# of the common library (and SQLite behind it).
common=$(ls common/*.cpp common/store/names.cpp common/store/sqlite_store.cpp common/platform/*.cpp)
${CXX:-g++} -std=c++20 -O1 -g -fno-omit-frame-pointer -fsanitize=address,undefined -fno-sanitize-recover=all \
  -DKR_HAVE_LIBZIP=1 -Icommon -Ilauncher/core -Itests/support \
  launcher/core/GameArchives.cpp launcher/core/GameMaps.cpp launcher/core/MapTitle.cpp $common \
  tests/support/GameData.cpp tests/fuzz/fuzz_maps.cpp -lzip -lsqlite3 -o "$out/fuzz_maps"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
"$out/fuzz_icons" "${1:-5000}" "${2:-12}"
"$out/fuzz_maps" "${1:-5000}" "${2:-12}"
