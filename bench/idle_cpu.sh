#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Idle cost of Kestrune's main window (logo and status-bar marquee running)
# beside the reference window (bench/reference_window.cpp), side by side on
# one X display, read from /proc/PID/stat; also their resident memory at the
# start and the end.
#
# Usage: bench/idle_cpu.sh [SECONDS] [BUILD_DIR]   (default 60 s, build-bench)
# Builds what it needs with -DKESTRUNE_BENCH=ON (in an existing build folder, its
# settings kept). Without DISPLAY it starts its
# own Xvfb (display :$KR_BENCH_DISPLAY, default :24).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=${2:-build-bench}
settle=5

source bench/common.sh
bench_build "$build" kestrune reference_window bench_settings

[ -n "${DISPLAY:-}" ] || bench_display 24

# A finished set-up in a home of its own: no first-start dialogue.
bench_home
"$build/bench/bench_settings" "$work/game"

"$build/bin/kestrune" >/dev/null 2>&1 &
kestrune=$!
pids+=($kestrune)
"$build/bench/reference_window" >/dev/null 2>&1 &
reference=$!
pids+=($reference)
sleep "$settle"

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
rss() { awk '/VmRSS/ {print $2}' "/proc/$1/status"; }
hz=$(getconf CLK_TCK)
k0=$(ticks $kestrune); r0=$(ticks $reference)
km0=$(rss $kestrune); rm0=$(rss $reference)
sleep "$seconds"
k1=$(ticks $kestrune); r1=$(ticks $reference)
km1=$(rss $kestrune); rm1=$(rss $reference)

awk -v k=$((k1 - k0)) -v r=$((r1 - r0)) -v hz="$hz" -v s="$seconds" \
    -v km0="$km0" -v km1="$km1" -v rm0="$rm0" -v rm1="$rm1" 'BEGIN {
  kp = 100 * k / hz / s; rp = 100 * r / hz / s
  printf "over %d s (CPU time, share of one core):\n", s
  printf "  kestrune          %6.2f %%   resident %d -> %d KiB\n", kp, km0, km1
  printf "  reference window  %6.2f %%   resident %d -> %d KiB\n", rp, rm0, rm1
  if (r > 0) printf "  ratio kestrune / reference: %.2f\n", k / r
  else print "  ratio: the reference used no measurable time"
}'
