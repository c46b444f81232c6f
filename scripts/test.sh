#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, then runs every check, each as a step of its own
# that the next does not wait on: the layout of the sources, the build
# (warnings as errors), clang-tidy, the Linux tests, the quick tests again
# with the sanitizers, and the Windows tests (cross-built, under Wine). Says
# at the end which steps failed, and fails then.
set -uo pipefail
cd "$(dirname "$0")/.."
# CI gives the run 90 minutes: a step that may be left out (the 32-bit Windows
# tests) is when it would end after 80.
export KESTRUNE_DEADLINE=${KESTRUNE_DEADLINE:-$(($(date +%s) + 80 * 60))}

failed=()
times=()
# step NAME COMMAND...: runs the command, notes its time and whether it failed.
step() {
  local name=$1 began=$SECONDS
  shift
  echo "=== $name: $*"
  if "$@"; then
    times+=("$name $((SECONDS - began)) s")
  else
    failed+=("$name")
    times+=("$name $((SECONDS - began)) s (failed)")
  fi
}

# The real engine for the end-to-end launch tests; an X server, a window
# manager, a tray host and xdotool for the tray test; dpkg-dev and lintian to
# build and check the Debian package; weston and Qt's Wayland platform for the
# Wayland test, xprop (x11-utils) for the windows' class; a D-Bus session
# (dbus-run-session, gdbus) and Xfce's panel with its settings service for the
# StatusNotifierItem tray test; clang-format and clang-tidy for the checks of
# the sources; the QuakeWorld server mvdsv with the ktx mod, DarkPlaces' server,
# the QuakeC compiler fteqcc and qstat for the server browser's tests.
step packages scripts/deps.sh quakespasm xvfb openbox trayer xdotool dpkg-dev lintian weston qt6-wayland \
  mvdsv ktx darkplaces-server fteqcc qstat \
  x11-utils dbus libglib2.0-bin xfce4-panel xfconf clang-format clang-tidy
step format scripts/check-format.sh
step build env KESTRUNE_WERROR=ON scripts/build.sh
# The end-to-end tests drive other programs (a window manager, a panel, a
# tray host, a real engine) on a shared machine: one that fails is run once
# more on its own, and said, so that a rare stall of one of them is seen
# without failing the run. Every other test passes the first time or fails.
linux_tests() (
  cd build
  status=0
  QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)" || status=$?
  failed_tests=$(sed 's/^[0-9]*://' Testing/Temporary/LastTestsFailed.log 2>/dev/null || true)
  e2e_tests=$(ctest -N -L e2e | sed -n 's/^ *Test *#[0-9]*: //p')
  if [ "$status" -ne 0 ] && [ -n "$failed_tests" ] &&
    [ -z "$(comm -23 <(sort <<<"$failed_tests") <(sort <<<"$e2e_tests"))" ]; then
    echo "=== end-to-end tests failed once; each is run again on its own:"
    sed 's/^/  /' <<<"$failed_tests"
    QT_QPA_PLATFORM=offscreen ctest --output-on-failure --rerun-failed && status=0
  fi
  exit "$status"
)
step linux linux_tests
step tidy scripts/tidy.sh
step sanitizers scripts/test-sanitize.sh
step windows scripts/test-windows.sh

echo "=== Steps and their times:"
printf '  %s\n' "${times[@]}"
if [ "${#failed[@]}" -gt 0 ]; then
  echo "Failed: ${failed[*]}." >&2
  exit 1
fi
echo "Every step passed."
