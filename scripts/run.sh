#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds the two programs (not the tests) and starts
# Kestrune. Without a display it says how to get one, lists the configurations
# (which needs none) and ends.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh qt6-wayland  # Qt's Wayland platform, for Wayland sessions
scripts/build.sh kestrune kestrune-windows tamblor tamblor-windows icons
# In a Wayland session Kestrune is a Wayland client of its own (X11 through
# Xwayland only where Qt's Wayland platform cannot start); QT_QPA_PLATFORM=xcb
# given by hand keeps it on X11.
if [ -n "${WAYLAND_DISPLAY:-}" ]; then
  QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-wayland;xcb}" exec build/bin/kestrune
fi
if [ -n "${DISPLAY:-}" ]; then
  exec build/bin/kestrune
fi
cat >&2 <<'TEXT'
Kestrune is built (build/bin/kestrune), but there is no display to show its window on
(neither DISPLAY nor WAYLAND_DISPLAY is set). Run this command again in a terminal of your
desktop session, or log in with "ssh -X" so that the window shows on your own screen.
Without a display Kestrune still answers on the command line (build/bin/kestrune --help):
TEXT
echo "\$ build/bin/kestrune --list" >&2
build/bin/kestrune --list || true
