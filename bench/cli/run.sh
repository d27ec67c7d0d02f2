#!/bin/sh
# SPDX-FileCopyrightText: 2027 The Ferrymax developers
# SPDX-License-Identifier: GPL-3.0-or-later

# ferrymax-cli copying a 1 GiB file in 32 KiB blocks against the single-file copy alone.
# The files go to a folder on a real disk: $TMPDIR when it is not a tmpfs, else
# build-bench-tmp-cli in the repository. Pairs: the first argument, 9 by default; size in
# MiB: the second, 1024 by default. Expects the programs in $FM_BIN_DIR (bench/run.sh sets
# it), else in build/bin.
set -e
here="$(cd "$(dirname "$0")" && pwd)"
bin="${FM_BIN_DIR:-$here/../../build/bin}"
. "$here/../support/disk_folder.sh"
folder="$(DiskFolder bench-tmp-cli)"
status=0
"$bin/bench_cli" "$folder" "$bin/ferrymax-cli" "${1:-9}" "${2:-1024}" </dev/null || status=$?
rm -rf "$folder"
exit $status
