# SPDX-FileCopyrightText: 2027 The Ferrymax developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Sourced by the benchmarks that copy large files: DiskFolder NAME prints a folder on a
# real disk for them ($TMPDIR when it is not a tmpfs, else a build-bench folder of the
# repository), so that the page cache and the device are measured, not memory.
DiskFolder() {
  repo="$(cd "$(dirname "$0")/../.." && pwd)"
  if [ -n "$TMPDIR" ] && [ "$(stat -f -c %T "$TMPDIR")" != "tmpfs" ]; then
    echo "$TMPDIR/ferrymax-$1"
  else
    echo "$repo/build-$1"
  fi
}
