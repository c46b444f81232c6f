#!/usr/bin/env bash
# Installs what is missing, builds, and starts Kestrune.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec build/bin/kestrune
elif command -v xvfb-run >/dev/null 2>&1; then
  echo "No display found: starting Kestrune on a virtual display (xvfb-run)."
  exec xvfb-run -a build/bin/kestrune
else
  echo "No display found (DISPLAY is not set). Kestrune is a desktop program:" >&2
  echo "start it from a desktop session, or install xvfb (apt-get install -y xvfb) to run it on a virtual display." >&2
  exit 1
fi
