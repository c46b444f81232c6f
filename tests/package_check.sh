#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Usage: package_check.sh SOURCE_DIR BUILD_DIR
# Builds the Debian package (scripts/package.sh), looks inside it and has
# lintian check it: no error and no warning but the ones accepted below.
set -euo pipefail
source_dir=$1 build_dir=$2
for tool in lintian dpkg-shlibdeps dpkg-buildflags; do
  if ! command -v "$tool" >/dev/null; then
    echo "$tool is missing (scripts/deps.sh lintian dpkg-dev installs it)"
    exit 77
  fi
done
deb=$(bash "$source_dir/scripts/package.sh" "$build_dir" | tail -n 1)
echo "Built $deb"

status=0
fail() { echo "$*"; status=1; }
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Section)" = games ] || fail "Section is '$(field Section)', not games"
[[ "$(field Depends)" == *libqt6widgets6* ]] || fail "Depends lacks Qt: '$(field Depends)'"
[[ "$(field Depends)" == *libsqlite3-0* ]] || fail "Depends lacks SQLite: '$(field Depends)'"
[[ "$(field Depends)" == *libzip* ]] || fail "Depends lacks libzip: '$(field Depends)'"
[[ "$(field Depends)" == *libqt6svg6* ]] || fail "Depends lacks Qt's SVG plugin: '$(field Depends)'"
[[ ", $(field Recommends)," == *", qt6-wayland,"* ]] || fail "Recommends lacks qt6-wayland: '$(field Recommends)'"
contents=$(dpkg-deb -c "$deb" | awk '{print $NF}')
for file in ./usr/games/kestrune ./usr/games/tamblor \
    ./usr/share/man/man6/kestrune.6.gz ./usr/share/man/man6/tamblor.6.gz \
    ./usr/share/doc/kestrune/copyright ./usr/share/doc/kestrune/changelog.gz \
    ./usr/share/applications/net.ondrevik.Kestrune.desktop \
    ./usr/share/metainfo/net.ondrevik.Kestrune.metainfo.xml \
    ./usr/share/metainfo/net.ondrevik.Tamblor.metainfo.xml \
    ./usr/share/bash-completion/completions/kestrune \
    ./usr/share/zsh/vendor-completions/_kestrune \
    ./usr/share/fish/vendor_completions.d/kestrune.fish; do
  grep -qxF "$file" <<<"$contents" || fail "The package lacks $file"
done
# The menu entry runs the program where the package puts it.
entry=$(dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/applications/net.ondrevik.Kestrune.desktop) || true
grep -qx 'Exec=/usr/games/kestrune %f' <<<"$entry" || fail "The menu entry runs $(grep '^Exec=' <<<"$entry")"

# Accepted warnings, each with its reason:
accepted=(
)
suppress=$(IFS=,; echo "${accepted[*]}")
lintian --fail-on error,warning ${suppress:+--suppress-tags "$suppress"} "$deb" || fail "lintian fails the package"
exit $status
