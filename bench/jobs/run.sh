#!/bin/sh
# SPDX-FileCopyrightText: 2027 The Ferrymax developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Per-row cost of adding rows to the job list at 1,000 and 30,000 rows, the store's bytes
# against one-by-one changes, and the memory of 30,000 rows; the time of "Remove Selected"
# on 30,000 rows with 15,000 ticked, and its store's bytes against one-by-one removals.
# Expects the programs in $FM_BIN_DIR (bench/run.sh sets it), else in build/bin.
set -e
bin="${FM_BIN_DIR:-$(dirname "$0")/../../build/bin}"
exec "$bin/bench_job_list"
