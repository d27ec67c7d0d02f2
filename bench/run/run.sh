#!/bin/sh
# SPDX-FileCopyrightText: 2027 The Ferrymax developers
# SPDX-License-Identifier: GPL-3.0-or-later

# A copy run of a 1 GiB file through the main window (offscreen) against the single-file
# copy alone, and folder-mode runs of 1,000 and 10,000 small files against cp -r and sync. The files go to a folder on a real disk: $TMPDIR when it is not a tmpfs, else
# build-bench-tmp-run in the repository. Pairs: the first argument, 5 by default; size in
# MiB: the second, 1024 by default. Expects the program in $FM_BIN_DIR (bench/run.sh sets
# it), else in build/bin.
set -e
here="$(cd "$(dirname "$0")" && pwd)"
bin="${FM_BIN_DIR:-$here/../../build/bin}"
. "$here/../support/disk_folder.sh"
folder="$(DiskFolder bench-tmp-run)"
status=0
QT_QPA_PLATFORM=offscreen "$bin/bench_copy_run" "$folder" "${1:-5}" "${2:-1024}" || status=$?
QT_QPA_PLATFORM=offscreen "$bin/bench_small_files" "$folder/small" 3 || status=$?
rm -rf "$folder"
exit $status
