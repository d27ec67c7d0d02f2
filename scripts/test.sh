#!/bin/sh
# SPDX-FileCopyrightText: 2027 The Ferrymax developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Installs what is missing, builds the tests and what they need, and runs every test;
# exits non-zero when any fails.
set -e
cd "$(dirname "$0")/.."
scripts/build.sh -DBUILD_TESTING=ON fm_tests
cd "${FM_BUILD_DIR:-build}"
ctest --output-on-failure --timeout 900 -j "$(nproc)"
