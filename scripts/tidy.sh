#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs clang-tidy (the checks of .clang-tidy) over the project's sources in
# the compile database of build/, and fails on any warning. The sources are
# those of common/, ui/, launcher/, repair/, data/ and tests/; the files Qt's
# moc generates are left out. Needs a build/ that scripts/build.sh has built
# (for the generated headers).
# Usage: scripts/tidy.sh [build folder, default build] [file regex, default all of them]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${1:-build}
sources="^$root/(common|ui|launcher|repair|data|tests)/"
filter=${2:-.}
tidy=${CLANG_TIDY:-clang-tidy}
if ! command -v "$tidy" >/dev/null; then
  echo "$tidy is not installed (apt-get install -y clang-tidy)." >&2
  exit 1
fi
if [ ! -f "$build/compile_commands.json" ]; then
  echo "No $build/compile_commands.json: build first (scripts/build.sh)." >&2
  exit 1
fi
# Two tests capture structured bindings in lambdas (C++20), which clang 14
# cannot compile yet; GCC builds them.
clang14_cannot="/tests/test_tray(host|sni)\.cpp$"
files=$(grep -o '"file": "[^"]*"' "$build/compile_commands.json" | cut -d'"' -f4 | grep -E "$sources" |
  grep -vE "$clang14_cannot" | grep -E -- "$filter" | sort -u || true)
if [ -z "$files" ]; then
  echo "No sources in $build/compile_commands.json match." >&2
  exit 1
fi
out=$(mktemp -d "${TMPDIR:-/tmp}/kestrune-tidy.XXXXXX")
trap 'rm -rf "$out"' EXIT
# Each file's findings in a file of their own, shown together at the end.
# -Wno-error: the compiler's own warnings are the build's to report.
status=0
printf '%s\n' "$files" | xargs -r -P"$(nproc)" -I{} sh -c '
  log="$2/$(printf %s "$1" | tr / _).log"
  "$0" -p "$3" --quiet --warnings-as-errors="*" --header-filter="$4" --extra-arg=-Wno-error "$1" >"$log" 2>&1 ||
    echo "$1" >>"$2/failed"' "$tidy" {} "$out" "$build" "$sources" || status=$?
count=$(printf '%s\n' "$files" | wc -l)
if [ -f "$out/failed" ] || [ "$status" -ne 0 ]; then
  # The same header's findings come once per file that includes it.
  cat "$out"/*.log | grep -vE '^[0-9]+ (warnings?|errors?)( and [0-9]+ errors?)? (generated|treated as errors)\.$' |
    awk '/: (warning|error): /{seen = ($0 in shown); shown[$0] = 1} !seen' >&2
  echo "clang-tidy found problems in $(sort -u "$out/failed" 2>/dev/null | wc -l) of $count files." >&2
  exit 1
fi
echo "clang-tidy: no findings in $count files."
