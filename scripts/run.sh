#!/bin/sh
# Installs what is missing, builds, and starts ferrymax with the given arguments.
# Without a display (a headless machine) it runs under a virtual X server.
set -e
cd "$(dirname "$0")/.."
scripts/build.sh
exe="$(pwd)/${FM_BUILD_DIR:-build}/bin/ferrymax"
if [ -z "$DISPLAY" ] && [ -z "$WAYLAND_DISPLAY" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$exe" "$@"
fi
exec "$exe" "$@"
