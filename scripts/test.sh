#!/bin/sh
# Installs what is missing, builds, and runs every test; exits non-zero when any fails.
set -e
cd "$(dirname "$0")/.."
scripts/build.sh
cd "${FM_BUILD_DIR:-build}"
ctest --output-on-failure --timeout 900 -j "$(nproc)"
