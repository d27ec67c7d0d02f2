#!/bin/sh
# Installs what is missing and builds everything into build/ (or $FM_BUILD_DIR).
set -e
cd "$(dirname "$0")/.."
scripts/install-deps.sh
build="${FM_BUILD_DIR:-build}"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" 2>&1 | grep -v -E '^\[ *[0-9]+%\]|^Consolidate|^Scanning|^Built target' || true
# The grep above hides progress lines only; make's own status decides.
cmake --build "$build" -j "$(nproc)" >/dev/null
