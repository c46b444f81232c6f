#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds, and runs every test: the Linux tests, then
# the Windows tests (cross-built, under Wine) as a step of their own.
set -euo pipefail
cd "$(dirname "$0")/.."
# The real engine for the end-to-end launch tests; an X server, a window
# manager, a tray host and xdotool for the tray test; dpkg-dev and lintian to
# build and check the Debian package; weston and Qt's Wayland platform for the
# Wayland test, xprop (x11-utils) for the windows' class; a D-Bus session
# (dbus-run-session, gdbus) and Xfce's panel with its settings service for the
# StatusNotifierItem tray test.
scripts/deps.sh quakespasm xvfb openbox trayer xdotool dpkg-dev lintian weston qt6-wayland x11-utils \
  dbus libglib2.0-bin xfce4-panel xfconf
scripts/build.sh
linux=0
(cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)") || linux=$?
windows=0
scripts/test-windows.sh || windows=$?
[ "$linux" -eq 0 ] || echo "The Linux tests failed." >&2
[ "$windows" -eq 0 ] || echo "The Windows tests failed." >&2
[ "$linux" -eq 0 ] && [ "$windows" -eq 0 ]
