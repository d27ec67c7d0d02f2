#!/bin/sh
# Copies the files that backup.dl names, with nobody at the machine (cron, a systemd timer).
# Ferrymax is a window program: the offscreen platform lets it run without a display. It
# ends by itself after the copy because backup.dl holds "closeonexit=1"; when it finds
# nothing to copy it stays open, so the timeout ends it then (exit status 124).
# FERRYMAX may name the program, e.g. FERRYMAX=build/bin/ferrymax.
export QT_QPA_PLATFORM=offscreen
exec timeout 6h "${FERRYMAX:-ferrymax}" "$(dirname "$0")/backup.dl"
