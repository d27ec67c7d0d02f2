#!/bin/sh
# SPDX-FileCopyrightText: 2027 The Ferrymax developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The speed limit on the real copy: measured rates against the whole-blocks-per-tick rule.
# Seconds per case: the first argument or $FM_SPEED_BENCH_SECONDS, 10 by default.
# Expects the program in $FM_BIN_DIR (bench/run.sh sets it), else in build/bin.
set -e
bin="${FM_BIN_DIR:-$(dirname "$0")/../../build/bin}"
exec "$bin/bench_speed_limit" "${1:-${FM_SPEED_BENCH_SECONDS:-10}}"
