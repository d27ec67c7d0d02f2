#!/bin/sh
# Builds and runs every benchmark; each prints its figures side by side with the
# reference it is measured against. Usage: bench/run.sh [engine|jobs|shell|window|speed|run ...]
set -e
cd "$(dirname "$0")/.."
scripts/build.sh >/dev/null
export FM_BIN_DIR="$(pwd)/${FM_BUILD_DIR:-build}/bin"
parts="${*:-engine jobs shell window speed run}"
for part in $parts; do
  if [ -x "bench/$part/run.sh" ]; then
    echo "== $part"
    "bench/$part/run.sh"
  fi
done
