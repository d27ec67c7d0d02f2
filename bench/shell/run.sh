#!/bin/sh
# SPDX-FileCopyrightText: 2027 The Ferrymax developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Folder scan against du -sb, and the per-row cost of directive files.
# Expects the programs in $FM_BIN_DIR (bench/run.sh sets it), else in build/bin.
set -e
bin="${FM_BIN_DIR:-$(dirname "$0")/../../build/bin}"
status=0
"$bin/bench_folder_scan" || status=1
"$bin/bench_directives" || status=1
exit $status
