#!/bin/sh
# The single-file copy of a 1 GiB file against dd, cp and the bare loop of its calls, and
# a verified copy (the copy, then the read-back check) against a plain one.
# The files go to a folder on a real disk: $TMPDIR when it is not a tmpfs, else
# build-bench-tmp in the repository. Runs: the first argument, 5 by default; size in MiB:
# the second, 1024 by default. Expects the program in $FM_BIN_DIR (bench/run.sh sets
# it), else in build/bin.
set -e
here="$(cd "$(dirname "$0")" && pwd)"
bin="${FM_BIN_DIR:-$here/../../build/bin}"
. "$here/../support/disk_folder.sh"
folder="$(DiskFolder bench-tmp)"
status=0
"$bin/bench_copy" "$folder" "${1:-5}" "${2:-1024}" || status=$?
"$bin/bench_verify" "$folder" "${1:-5}" "${2:-1024}" || status=$?
rm -rf "$folder"
exit $status
