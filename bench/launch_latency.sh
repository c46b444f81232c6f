#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# From the click on "Launch Quake!!!" to the game's first instruction, beside
# a bare Qt window whose button starts the same program
# (bench/reference_launch.cpp). The game is bench/stamp_game.cpp, which writes
# the clock; the click is xdotool's, on an X display of its own. Median and
# best of RUNS clicks, each on a freshly started, settled window.
#
# Usage: bench/launch_latency.sh [RUNS] [BUILD_DIR]   (default 15 runs, build-bench)
# Needs xvfb and xdotool; display :$KR_BENCH_DISPLAY (default :25).
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-15}
build=${2:-build-bench}

source bench/common.sh
bench_build "$build" kestrune reference_launch stamp_game bench_settings

bench_display 25

bench_home
cp "$build/bench/stamp_game" "$work/game/quake"
export KR_STAMP="$work/stamp"
"$build/bench/bench_settings" "$work/game"

# One click at (x, y) of the window titled title: the latency in microseconds.
click() {
  local title=$1 x=$2 y=$3
  shift 3
  rm -f "$KR_STAMP"
  "$@" >/dev/null 2>&1 &
  local pid=$!
  local window
  window=$(xdotool search --sync --onlyvisible --name "$title" | head -1)
  sleep 1.5
  xdotool mousemove --window "$window" "$x" "$y"
  sleep 0.3
  local start
  start=$(date +%s%N)
  xdotool click 1
  for _ in $(seq 200); do [ -s "$KR_STAMP" ] && break; sleep 0.01; done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  [ -s "$KR_STAMP" ] && echo $(( ($(cat "$KR_STAMP") - start) / 1000 ))
}

summary() {  # median and best of the numbers on standard input, in ms
  sort -n | awk '{v[NR]=$1} END {if (NR == 0) {print "no launch"; exit} printf "median %.1f ms, best %.1f ms (%d runs)", v[int((NR+1)/2)]/1000, v[1]/1000, NR}'
}

kestrune=$(for _ in $(seq "$runs"); do click "^Kestrune, Version" 459 304 "$build/bin/kestrune"; done | summary)
reference=$(for _ in $(seq "$runs"); do click "^Reference launch" 256 169 "$build/bench/reference_launch" "$work/game/quake"; done | summary)
echo "Launch Quake!!! to the game's first instruction: $kestrune"
echo "bare Qt button to the same program:              $reference"
