# SPDX-License-Identifier: GPL-3.0-or-later
# What the measuring scripts share; sourced by them, from the source folder.

# bench_build BUILD_DIR TARGET...: the benchmark build (a Release build of its
# own, made once) with the given targets brought up to date.
bench_build() {
  local build=$1
  shift
  if [ -f "$build/CMakeCache.txt" ]; then
    cmake -S . -B "$build" -DKESTRUNE_BENCH=ON >/dev/null
  else
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DKESTRUNE_BENCH=ON -DKESTRUNE_TESTS=OFF >/dev/null
  fi
  cmake --build "$build" -j2 --target "$@" >/dev/null
}

# A temporary folder ($work) and the background processes noted in $pids, both
# gone when the script ends.
work=$(mktemp -d)
pids=()
bench_cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap bench_cleanup EXIT

# bench_display NUMBER: an X server of its own for the windows measured, on
# :$KR_BENCH_DISPLAY, else :NUMBER.
bench_display() {
  export DISPLAY=":${KR_BENCH_DISPLAY:-$1}"
  Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  pids+=($!)
  sleep 1
}

# bench_home: a home of its own ($work/home) and a game folder ($work/game)
# whose program does nothing, for a finished set-up without the first start.
bench_home() {
  mkdir -p "$work/home" "$work/game/id1"
  printf '#!/bin/sh\n' >"$work/game/quake" && chmod +x "$work/game/quake"
  export HOME="$work/home" XDG_CONFIG_HOME="$work/home/config"
}
