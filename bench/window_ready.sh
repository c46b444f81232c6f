#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# From the process's start to its window mapped on the X display, beside a
# bare Qt window (bench/bare_window.cpp: a QApplication and a QWidget shown)
# and the same window with one label sized by its font (--text), all measured
# the same way by bench/map_time.cpp: Kestrune and Tamblor on a
# settings tree of COUNT configurations (Tamblor's diagnosis follows after the
# window maps). Median and best of RUNS starts each, interleaved.
#
# Usage: bench/window_ready.sh [RUNS] [COUNT] [BUILD_DIR]   (default 15 runs, 5000, build-bench)
# Needs xvfb and libxcb1-dev; display :$KR_BENCH_DISPLAY (default :25).
# With KR_BENCH_SESSION_BUS=1 the programs run with a D-Bus session bus of
# their own, as in a desktop session (needs dbus-daemon). Without one, the
# first text a window sets before it shows makes Qt's accessibility bridge
# start a bus through dbus-launch (the bare window does so after it maps).
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-15}
count=${2:-5000}
build=${3:-build-bench}

source bench/common.sh
bench_build "$build" kestrune tamblor bare_window map_time bench_settings

unset WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb
bench_display 25

bench_home
if [ "${KR_BENCH_SESSION_BUS:-0}" = 1 ]; then
  bus=$(dbus-daemon --session --fork --print-address=1 --print-pid=1 --nopidfile 2>/dev/null)
  export DBUS_SESSION_BUS_ADDRESS=$(head -1 <<<"$bus")
  pids+=("$(sed -n 2p <<<"$bus")")
fi
mapfile -t names < <(seq -f "Configuration %05g" "$count")
"$build/bench/bench_settings" "$work/game" "${names[@]}"

declare -A times
programs=(bare text kestrune tamblor)
declare -A commands=([bare]="$build/bench/bare_window" [text]="$build/bench/bare_window --text" [kestrune]="$build/bin/kestrune" [tamblor]="$build/bin/tamblor")
for prog in "${programs[@]}"; do ${commands[$prog]} >/dev/null 2>&1 & p=$!; sleep 2; kill $p; wait $p 2>/dev/null || true; done  # warm caches
for _ in $(seq "$runs"); do
  for prog in "${programs[@]}"; do
    times[$prog]+="$("$build/bench/map_time" ${commands[$prog]} 2>/dev/null || echo) "
    sleep 0.2
  done
done

summary() {  # median and best of microsecond numbers, in ms
  tr ' ' '\n' | grep . | sort -n | awk '{v[NR]=$1} END {if (NR == 0) {print "none"; exit} printf "%.1f %.1f %d", v[int((NR+1)/2)]/1000, v[1]/1000, NR}'
}
read -r floor floorbest n <<<"$(summary <<<"${times[bare]}")"
read -r textfloor textbest n <<<"$(summary <<<"${times[text]}")"
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }
printf '%-44s %9s %9s %6s %10s\n' "start to window mapped ($count configurations)" "median ms" "best ms" "ratio" "to text"
printf '%-44s %9s %9s %6s %10s\n' "bare Qt window (QApplication + QWidget)" "$floor" "$floorbest" "1.00" ""
printf '%-44s %9s %9s %6s %10s\n' "the same with a label sized by its font" "$textfloor" "$textbest" "$(ratio "$textfloor" "$floor")" "1.00"
for prog in kestrune tamblor; do
  read -r median best n <<<"$(summary <<<"${times[$prog]}")"
  printf '%-44s %9s %9s %6s %10s\n' "$prog" "$median" "$best" "$(ratio "$median" "$floor")" "$(ratio "$median" "$textfloor")"
done
