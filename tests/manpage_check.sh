#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Usage: manpage_check.sh PROGRAM PAGE
# The manual page renders without a single groff warning, and it describes
# every option that PROGRAM --help lists.
set -euo pipefail
program=$1 page=$2
if ! command -v groff >/dev/null; then
  echo "groff is missing (apt-get install groff-base)"
  exit 77
fi
warnings=$(groff -man -Tutf8 -ww -z "$page" 2>&1)
if [ -n "$warnings" ]; then
  echo "groff warns about $page:"
  echo "$warnings"
  exit 1
fi
text=$(groff -man -Tutf8 -P-cbou "$page" 2>/dev/null)
status=0
for option in $("$program" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
  if ! grep -q -- "$option\b" <<<"$text"; then
    echo "$page does not describe $option, which $(basename "$program") --help lists"
    status=1
  fi
done
exit $status
