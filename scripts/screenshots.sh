#!/bin/sh
# SPDX-FileCopyrightText: 2027 The Ferrymax developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Builds the screenshot tool and saves a PNG of each of the program's windows into
# docs/screenshots/, under a virtual X server (Xvfb), so that the real fonts, layout and
# Cyrillic texts can be looked at, with the title bars a window manager (openbox) draws
# around them. Names given as arguments limit it to those pictures
# (main_window, main_window_dock, report_window, splash, slicer, existing_target,
# speed_limit, file_info, top5, copy_in_progress, about_window, game, game_over).
set -e
cd "$(dirname "$0")/.."
scripts/build.sh -DFERRYMAX_BUILD_SCREENSHOTS=ON fm_screenshots
build="${FM_BUILD_DIR:-build}"
mkdir -p docs/screenshots
# The window manager runs beside the tool and ends with it.
xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96" sh -c '
  openbox & wm=$!
  sleep 1
  "$0" docs/screenshots "$@"; status=$?
  kill $wm; wait $wm 2>/dev/null
  exit $status' "$build/bin/fm_screenshots" "$@"
