# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the scripts that build a library for MinGW from Debian's own
# source (scripts/build-qt-mingw.sh, scripts/build-libzip-mingw.sh) and by
# the one that makes the 32-bit Wine root from the machine's own release
# (scripts/wine32-root.sh).

# apt_stanzas: the machine's binary package sources as deb822 stanzas, one
# line per field and a blank line after each (the one-line form of
# sources.list is turned into stanzas too).
apt_stanzas() {
  local file
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    awk '/^[ \t]*#/ { next } /^[ \t]*$/ { if (s != "") print s "\n"; s = ""; next }
      { s = s (s == "" ? "" : "\n") $0 } END { if (s != "") print s "\n" }' "$file" |
      awk -v RS= -v ORS='\n\n' '/(^|\n)Types:[^\n]*[ \t]deb([ \t]|\n|$)/'
  done
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$file" ] || continue
    awk '$1 == "deb" { sub(/^deb[ \t]+(\[[^]]*\][ \t]+)?/, ""); n = split($0, f, /[ \t]+/)
      printf "Types: deb\nURIs: %s\nSuites: %s\nComponents:", f[1], f[2]
      for (i = 3; i <= n; i++) printf " %s", f[i]; printf "\n\n" }' "$file"
  done
}

# require_packages WHAT PACKAGE...: installs the packages a build needs when
# they are missing (as root), then fails, saying which, when one still is.
# WHAT names the build in the message.
require_packages() {
  local what=$1
  shift
  if [ "$(id -u)" -eq 0 ]; then
    scripts/deps.sh "$@" >&2
  fi
  local p
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      echo "$what cannot be built: $p is not installed (apt-get install -y $*)." >&2
      return 1
    fi
  done
}

# debian_source WHAT PACKAGE VERSION FOLDER: unpacks the source of PACKAGE at
# VERSION into FOLDER (made anew) and prints the unpacked tree. Debian's
# source needs a deb-src stanza beside the machine's own sources: the same
# URIs, suites and components, only of the other type; it is added once (as
# root). WHAT names the build in the messages.
debian_source() {
  local what=$1 package=$2 version=$3 folder=$4
  local source_list=/etc/apt/sources.list.d/kestrune-deb-src.sources
  if ! apt-get source --print-uris "$package" >/dev/null 2>&1; then
    if [ "$(id -u)" -ne 0 ]; then
      echo "$what cannot be built: no deb-src source for $package, and adding one needs root." >&2
      return 1
    fi
    apt_stanzas | sed 's/^Types:.*/Types: deb-src/' >"$source_list"
    apt-get update -qq >&2 || return 1
  fi
  rm -rf "$folder"
  mkdir -p "$folder"
  (cd "$folder" && apt-get source -qq "$package=$version" >&2) || return 1
  local tree
  tree=$(find "$folder" -mindepth 1 -maxdepth 1 -type d -name "$package-*" | head -n1)
  [ -n "$tree" ] || return 1
  echo "$tree"
}
