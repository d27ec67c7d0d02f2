#!/bin/sh
# Installs what is missing and builds everything into build/ (or $FM_BUILD_DIR).
set -e
cd "$(dirname "$0")/.."
scripts/install-deps.sh
build="${FM_BUILD_DIR:-build}"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)"
