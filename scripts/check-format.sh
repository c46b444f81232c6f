#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks that the tracked C++ sources (*.cpp, *.h) are laid out as
# .clang-format says, and lists those that are not. With --fix, lays them out
# so in place. The layout is clang-format 14's (CLANG_FORMAT names another
# program); other versions differ in details.
# Usage: scripts/check-format.sh [--fix]
set -euo pipefail
cd "$(dirname "$0")/.."
fix=0
case "${1:-}" in
--fix) fix=1 ;;
"") ;;
*)
  echo "Usage: scripts/check-format.sh [--fix]" >&2
  exit 2
  ;;
esac
format=${CLANG_FORMAT:-clang-format}
if ! command -v "$format" >/dev/null; then
  echo "$format is not installed (apt-get install -y clang-format)." >&2
  exit 1
fi

if [ "$fix" -eq 1 ]; then
  git ls-files -z '*.cpp' '*.h' | xargs -0 -r -P"$(nproc)" -n16 "$format" -i
  exit 0
fi
# The files that need a change, one a line.
unformatted=$(git ls-files -z '*.cpp' '*.h' |
  xargs -0 -r -P"$(nproc)" -n16 sh -c 'for f; do "$0" --dry-run --Werror "$f" >/dev/null 2>&1 || echo "$f"; done' \
    "$format" | sort)
if [ -n "$unformatted" ]; then
  count=$(printf '%s\n' "$unformatted" | wc -l)
  echo "$count files are not laid out as .clang-format says; scripts/check-format.sh --fix lays them out." >&2
  printf '%s\n' "$unformatted" | sed 's/^/  /' >&2
  first=$(printf '%s\n' "$unformatted" | head -1)
  echo "The first of them, $first:" >&2
  "$format" --dry-run "$first" 2>&1 | head -20 >&2
  exit 1
fi
echo "All $(git ls-files '*.cpp' '*.h' | wc -l) C++ sources are laid out as .clang-format says."
