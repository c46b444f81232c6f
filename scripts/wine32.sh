#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a program of the 32-bit Wine root (scripts/wine32-root.sh, made when
# missing), `wine` or `wineserver` say, with the environment as it is. The
# root sees the machine's /dev, /proc, /sys and /tmp, the current folder and
# each folder named with --bind, at the same paths; every mount lies in a
# mount namespace of the program's own, so that none outlives it. The
# program keeps this script's process (a timeout's signal reaches it), and
# starts in the current folder. Needs root.
# Usage: scripts/wine32.sh [--bind DIR]... PROGRAM [ARG...]
set -euo pipefail
root=$("$(dirname "$0")/wine32-root.sh")
binds=("$PWD")
while [ "${1:-}" = --bind ]; do
  binds+=("$(realpath "$2")")
  shift 2
done
[ $# -gt 0 ] || {
  echo "Usage: scripts/wine32.sh [--bind DIR]... PROGRAM [ARG...]" >&2
  exit 2
}
exec unshare -m --propagation private sh -eu -c '
  root=$1 count=$2
  shift 2
  mount -t proc proc "$root/proc"
  for dir in /dev /sys /tmp; do
    mount --rbind "$dir" "$root$dir"
  done
  while [ "$count" -gt 0 ]; do
    case $1 in
      /tmp | /tmp/*) ;;  # seen through /tmp already
      *) mkdir -p "$root$1" && mount --rbind "$1" "$root$1" ;;
    esac
    shift
    count=$((count - 1))
  done
  exec chroot "$root" env -C "$PWD" "$@"
' sh "$root" "${#binds[@]}" "${binds[@]}" "$@"
