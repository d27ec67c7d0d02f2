#!/bin/sh
# SPDX-FileCopyrightText: 2027 The Ferrymax developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Copies the files that backup.dl names, with nobody at the machine (cron, a systemd timer),
# through ferrymax-cli: no window, no display, no question. --exists=update (which takes the
# place of backup.dl's setdefaultaction line) leaves the files that are up to date, copies
# anew the ones that changed and resumes what an earlier run left. The report lines are
# appended to a log; a run that did not copy every file says so on standard error, which
# cron mails, and the next run resumes what is left.
#
# Usage: nightly-backup.sh [FOLDER]   (FOLDER takes the place of backup.dl's "out" line)
# FERRYMAX_CLI may name the program; without it the one that scripts/run.sh (or
# scripts/build.sh) built in this clone is used, else ferrymax-cli on the PATH.
# FERRYMAX_LOG names the log, ~/ferrymax-backup.log by default.
here="$(cd "$(dirname "$0")" && pwd)"
cli="${FERRYMAX_CLI:-}"
if [ -z "$cli" ]; then
  if [ -x "$here/../build/bin/ferrymax-cli" ]; then
    cli="$here/../build/bin/ferrymax-cli"
  else
    cli=ferrymax-cli
  fi
fi
log="${FERRYMAX_LOG:-$HOME/ferrymax-backup.log}"

"$cli" -q --exists=update --log="$log" -l "$here/backup.dl" "$@" </dev/null
status=$?
case $status in
  0) ;;
  3) echo "nightly-backup: every file was copied, some with unreadable blocks (see $log and their .map files)" >&2 ;;
  2) echo "nightly-backup: not every file was copied (see $log); the next run resumes them" >&2 ;;
  1) echo "nightly-backup: ferrymax-cli could not use its command line or backup.dl" >&2 ;;
  *) echo "nightly-backup: ferrymax-cli was stopped (exit status $status)" >&2 ;;
esac
exit $status
