#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
# The real engine for the end-to-end launch tests; an X server, a window
# manager, a tray host and xdotool for the tray test.
scripts/deps.sh quakespasm xvfb openbox trayer xdotool
scripts/build.sh
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)"
