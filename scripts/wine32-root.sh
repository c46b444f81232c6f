#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes a 32-bit (i386) Debian root with 32-bit Wine in it, once per machine,
# into a cache folder outside the checkout beside Qt's, and prints that folder
# last. Later runs find it there and only print it. The machine's own packages
# stay as they are (no i386 architecture is added to it): 32-bit programs for
# Windows run in that root through scripts/wine32.sh. The root is the
# machine's own Debian release, from the addresses and suites of the
# machine's own apt sources; a root without its marker (a build that broke
# off) or with another package list is made anew. Needs root to make it
# (debootstrap, chroot); debootstrap is installed when missing.
# Usage: scripts/wine32-root.sh
# Environment: KESTRUNE_QT_CACHE overrides the cache folder
# (default ${XDG_CACHE_HOME:-~/.cache}/kestrune).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/debian-source.sh

# What the Windows tests run inside: Wine's 32-bit side and Wine's own fonts,
# as the machine's Wine has them (the tests' other tools run outside).
packages=(wine wine32 fonts-wine)

# The release's first address and suite: the one whose name has no "-"
# (bookworm, not bookworm-updates or bookworm-security).
stanzas=$(apt_stanzas)
read -r mirror suite < <(awk -v RS= '{
    uri = ""; suites = ""
    n = split($0, line, "\n")
    for (i = 1; i <= n; i++) {
      if (line[i] ~ /^URIs:/) { split(line[i], f, /[ \t]+/); uri = f[2] }
      if (line[i] ~ /^Suites:/) suites = line[i]
    }
    m = split(suites, s, /[ \t]+/)
    for (i = 2; i <= m; i++) if (s[i] !~ /-/ && uri != "") { print uri, s[i]; exit }
  }' <<<"$stanzas") || true
if [ -z "${mirror:-}" ]; then
  echo "32-bit Wine cannot be set up: no Debian release in the machine's apt sources." >&2
  exit 1
fi

cache=${KESTRUNE_QT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/kestrune}
root=$cache/wine32-root-$suite-i386
marker=$root/.complete
wanted="${packages[*]}"
if [ -f "$marker" ] && [ "$(cat "$marker")" = "$wanted" ] && [ -x "$root/usr/lib/wine/wine" ]; then
  echo "$root"
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "32-bit Wine cannot be set up: making its root ($root) needs root." >&2
  exit 1
fi
scripts/deps.sh debootstrap >&2

echo "Making the 32-bit Wine root $root (Debian $suite, i386)" >&2
rm -rf "$root"
mkdir -p "$cache"
debootstrap --arch=i386 --variant=minbase "$suite" "$root" "$mirror" >&2
# The root's apt sources are the machine's (updates and security ones too).
rm -f "$root/etc/apt/sources.list"
printf '%s\n' "$stanzas" >"$root/etc/apt/sources.list.d/machine.sources"
# with the keys they name, where the root has none of them
sed -n 's/^Signed-By:[ \t]*\(\/.*\)/\1/p' <<<"$stanzas" | sort -u | while read -r key; do
  if [ -f "$key" ] && [ ! -e "$root$key" ]; then
    mkdir -p "$(dirname "$root$key")"
    cp "$key" "$root$key"
  fi
done
# No service starts inside the root.
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod +x "$root/usr/sbin/policy-rc.d"
# Inside a mount namespace of its own, so that nothing stays mounted.
unshare -m --propagation private sh -eu -c '
  root=$1
  shift
  mount -t proc proc "$root/proc"
  mount --rbind /dev "$root/dev"
  export DEBIAN_FRONTEND=noninteractive
  chroot "$root" apt-get update -qq
  chroot "$root" apt-get install -y -qq --no-install-recommends "$@"
  chroot "$root" apt-get clean
' sh "$root" "${packages[@]}" >&2
rm -rf "$root"/var/lib/apt/lists/*_dists_*
echo "$wanted" >"$marker"
echo "$root"
