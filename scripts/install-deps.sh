#!/bin/sh
# SPDX-FileCopyrightText: 2027 The Ferrymax developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Installs what building, testing, packaging and benchmarking Ferrymax needs on Debian 12.
# Idempotent: silent and quick when everything is already present.
set -e
# Build: compiler, CMake, Qt 6 (and Qt's own Russian texts). Tests: FUSE, Xvfb with a
# window manager (openbox) and xprop, a private session bus (dbus-daemon), fonts,
# GNU ddrescue, the desktop's validators (desktop-file-utils, appstream), GLib's launcher
# (gio, libglib2.0-bin) and the tools that make xfs and btrfs for the power-cut tests.
# Package: dpkg-dev (dpkg-shlibdeps), lintian and devscripts (hardening-check). CI: reuse
# (every file states its licence).
# Benchmarks: hyperfine; a real SFTP share on loopback (openssh-server, openssh-client,
# sshfs) against rsync; bc for the figures of the tree benchmark.
packages="build-essential cmake pkg-config qt6-base-dev qt6-base-dev-tools qt6-translations-l10n
  libgl1-mesa-dev libfuse3-dev fuse3 xvfb xauth xdotool fonts-dejavu-core clang-format hyperfine
  gddrescue desktop-file-utils appstream libglib2.0-bin xfsprogs btrfs-progs dpkg-dev lintian
  openbox x11-utils dbus-daemon reuse devscripts openssh-server openssh-client sshfs rsync bc"
missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
sudo_cmd=""
[ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
echo "Installing:$missing"
$sudo_cmd env DEBIAN_FRONTEND=noninteractive apt-get update -qq
$sudo_cmd env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing >/dev/null
