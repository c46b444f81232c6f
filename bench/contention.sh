#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Writes lost under contention: several writers of the store (each save three
# values in one unit, as the window's save), Tamblor's "Update entries" in a
# loop, and the command line (kestrune --list, tamblor --check) at once on one
# store file, for SECONDS, while writers are killed with SIGKILL now and then.
# At the end, every save a writer was told was kept must be in the store;
# each save that was not kept must have been said ("lost ...").
#   bash bench/contention.sh [SECONDS] [BUILD]   (default 60, build)
# Needs the programs and bench/store_writer built (-DKESTRUNE_BENCH=ON).
set -uo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=${2:-build}
writer=$build/bench/store_writer
for program in "$writer" "$build/bin/kestrune" "$build/bin/tamblor"; do
  [ -x "$program" ] || { echo "missing $program (cmake -DKESTRUNE_BENCH=ON, then build it)"; exit 2; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/kestrune-contention.XXXXXX")
trap 'kill $(jobs -p) 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config
store=$XDG_CONFIG_HOME/Kestrune/registry.db
mkdir -p "$(dirname "$store")"
# A tree for Tamblor and the command line: 200 configurations.
"$writer" "$store" seed 200 >/dev/null

end=$((SECONDS + seconds))
kills=0
writers=5
run_writer() {  # one writer slot, restarted after each kill
  local slot=$1 round=0
  while [ $SECONDS -lt $end ]; do
    round=$((round + 1))
    "$writer" "$store" write "$slot.$round" 100000 >>"$work/acks.$slot" &
    local pid=$!
    sleep "0.$((RANDOM % 9 + 1))$((RANDOM % 10))"
    if kill -9 "$pid" 2>/dev/null; then echo kill >>"$work/kills"; fi
    wait "$pid" 2>/dev/null
  done
}
for slot in $(seq 1 $writers); do run_writer "$slot" & done
( while [ $SECONDS -lt $end ]; do "$writer" "$store" update 1 >>"$work/updates"; done ) &
( while [ $SECONDS -lt $end ]; do "$build/bin/kestrune" --list >/dev/null 2>>"$work/cli"; done ) &
( while [ $SECONDS -lt $end ]; do "$build/bin/tamblor" --check >/dev/null 2>>"$work/cli"; done ) &
wait

cat "$work"/acks.* >"$work/all"
acked=$(grep -c '^ack ' "$work/all")
said=$(grep -c '^lost ' "$work/all")
reports=$(grep -c '^report ' "$work/all")
kills=$(wc -l <"$work/kills" 2>/dev/null || echo 0)
updates_lost=$(grep -c '^lost ' "$work/updates" 2>/dev/null)
cli_errors=$(grep -c . "$work/cli" 2>/dev/null)
result=$("$writer" "$store" verify "$work/all" 2>"$work/missing")
status=$?
echo "seconds $seconds, writers $writers (killed $kills times), acknowledged saves $acked"
echo "store holds: $result; saves said to be lost at their action: $said; once-per-run reports: $reports"
echo "updates said to be lost: $updates_lost; command-line errors: $cli_errors"
integrity=$(python3 -c "import sqlite3,sys; print(sqlite3.connect(sys.argv[1]).execute('PRAGMA integrity_check').fetchone()[0])" "$store" 2>/dev/null || echo "?")
echo "integrity: $integrity"
exit $status
