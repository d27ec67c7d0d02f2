#!/bin/sh
# SPDX-FileCopyrightText: 2027 The Ferrymax developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Installs what is missing and builds into build/ (or $FM_BUILD_DIR).
# Usage: scripts/build.sh [-DOPTION=VALUE ...] [TARGET ...]
# Options go to CMake's configure step (kept in the build folder's cache); the targets are
# built (fm_programs, the programs alone, when none is named). Other targets: fm_tests (the
# tests and what they start), fm_benchmarks, fm_screenshots, all.
set -e
cd "$(dirname "$0")/.."
scripts/install-deps.sh
options=""
targets=""
for arg; do
  case $arg in
    -D*) options="$options $arg" ;;
    *) targets="$targets $arg" ;;
  esac
done
build="${FM_BUILD_DIR:-build}"
# shellcheck disable=SC2086 # options and targets are lists of words
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo $options >/dev/null
# shellcheck disable=SC2086
cmake --build "$build" -j "$(nproc)" --target ${targets:-fm_programs}
