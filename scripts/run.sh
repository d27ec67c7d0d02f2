#!/bin/sh
# SPDX-FileCopyrightText: 2027 The Ferrymax developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Installs what is missing, builds the programs, and starts ferrymax with the given
# arguments, from the folder this script was called in (so relative paths mean what they
# mean there). Without a display (a headless machine) it runs under a virtual X server.
set -e
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/build.sh" fm_programs
case ${FM_BUILD_DIR:-build} in
  /*) exe="${FM_BUILD_DIR}/bin/ferrymax" ;;
  *) exe="$root/${FM_BUILD_DIR:-build}/bin/ferrymax" ;;
esac
if [ -z "$DISPLAY" ] && [ -z "$WAYLAND_DISPLAY" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$exe" "$@"
fi
exec "$exe" "$@"
