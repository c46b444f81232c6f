# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the scripts that build a library for MinGW from Debian's own
# source (scripts/build-qt-mingw.sh, scripts/build-libzip-mingw.sh).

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
    local machine_sources=(/etc/apt/sources.list.d/*.sources)
    sed -n '/^Types:/s/.*/Types: deb-src/p; /^Types:/!p' "${machine_sources[@]}" >"$source_list"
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
