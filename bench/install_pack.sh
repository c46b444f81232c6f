#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installing a map pack beside unzip: a mod of 2,000 files and about 100 MB,
# zipped with zip -6, installed by the launcher's install (into a new folder
# of a game folder, checked first, every name in lower case, with its record)
# and unpacked by unzip into a folder on the same disk, alternately, RUNS
# times each (the file cache warm after the first). Prints the medians and
# their ratio. Needs zip and unzip.
# Usage: bash bench/install_pack.sh [RUNS] [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
build=${2:-build-bench}
for program in zip unzip; do
  command -v "$program" >/dev/null || { echo "$program is missing (apt-get install $program)"; exit 1; }
done
source bench/common.sh
bench_build "$build" install_pack
"$build/bench/install_pack" make "$work/src"
(cd "$work/src" && zip -q -6 -r "$work/mod.zip" mod)
echo "archive: $(du -m "$work/mod.zip" | cut -f1) MB"
mkdir -p "$work/game/id1"
ours=() theirs=()
for ((i = 0; i < runs; i++)); do
  rm -rf "$work/game/mod" "$work/unzipped"
  sync
  ours+=("$("$build/bench/install_pack" install "$work/mod.zip" "$work/game" 2>/dev/null)")
  sync
  start=$(date +%s.%N)
  unzip -q "$work/mod.zip" -d "$work/unzipped"
  theirs+=("$(echo "$(date +%s.%N) - $start" | bc -l)")
done
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
m_ours=$(median "${ours[@]}") m_theirs=$(median "${theirs[@]}")
printf 'install %.3f s, unzip %.3f s, ratio %.2fx (median of %d)\n' "$m_ours" "$m_theirs" \
  "$(echo "$m_ours / $m_theirs" | bc -l)" "$runs"
