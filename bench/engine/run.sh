#!/bin/sh
# SPDX-FileCopyrightText: 2027 The Ferrymax developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The single-file copy of a 1 GiB file against dd, cp and rsync, and
# a verified copy (the copy, then the read-back check) against a plain one, and a source
# with unreadable blocks against a healthy one and a rescue of a damaged source against GNU
# ddrescue (both through the fault file system; need FUSE).
# The files go to a folder on a real disk: $TMPDIR when it is not a tmpfs, else
# build-bench-tmp in the repository. Runs: the first argument, 5 by default; size in MiB:
# the second, 1024 by default. Expects the program in $FM_BIN_DIR (bench/run.sh sets
# it), else in build/bin.
set -e
here="$(cd "$(dirname "$0")" && pwd)"
bin="${FM_BIN_DIR:-$here/../../build/bin}"
. "$here/../support/disk_folder.sh"
folder="$(DiskFolder bench-tmp)"
status=0
"$bin/bench_copy" "$folder" "${1:-5}" "${2:-1024}" || status=$?
"$bin/bench_verify" "$folder" "${1:-5}" "${2:-1024}" || status=$?
if [ -x "$bin/bench_damaged" ]; then
  "$bin/bench_damaged" "$folder" "${1:-5}" || status=$?
  "$bin/bench_rescue" "$folder" 3 </dev/null || status=$?
else
  echo "bench_damaged was not built: it needs the tests (BUILD_TESTING) and libfuse3"
  status=1
fi
rm -rf "$folder"
exit $status
