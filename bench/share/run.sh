#!/bin/sh
# SPDX-FileCopyrightText: 2027 The Ferrymax developers
# SPDX-License-Identifier: GPL-3.0-or-later

# A copy under a speed limit to a real SFTP share (an OpenSSH server of its own on loopback,
# mounted with sshfs) against rsync --bwlimit at the same rate, side by side in one run.
# Goal: ferrymax-cli within 1.1 x rsync. Skips, saying why, where the machine has no sshd,
# sshfs or FUSE. Expects the program in $FM_BIN_DIR (bench/run.sh sets it), else in build/bin.
set -e
bin="${FM_BIN_DIR:-$(dirname "$0")/../../build/bin}"
bin="$(cd "$bin" && pwd)"
rate="${FM_SHARE_BENCH_KBS:-2048}"
mib="${FM_SHARE_BENCH_MIB:-8}"
for tool in /usr/sbin/sshd sshfs rsync farm-bench fusermount3; do
  command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is missing"; exit 0; }
done
[ -e /dev/fuse ] || { echo "SKIP: no /dev/fuse"; exit 0; }

work="$(mktemp -d)"
port=$((20000 + $$ % 20000))
cleanup() {
  fusermount3 -u "$work/mnt" 2>/dev/null || fusermount3 -uz "$work/mnt" 2>/dev/null || true
  [ -f "$work/sshd.pid" ] && kill "$(cat "$work/sshd.pid")" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT INT TERM
mkdir -p "$work/share" "$work/mnt" "$work/src" "$work/home" /run/sshd
ssh-keygen -q -t ed25519 -N '' -f "$work/host_key"
ssh-keygen -q -t ed25519 -N '' -f "$work/user_key"
cp "$work/user_key.pub" "$work/authorized_keys"
cat >"$work/sshd_config" <<CONF
Port $port
ListenAddress 127.0.0.1
HostKey $work/host_key
PidFile $work/sshd.pid
AuthorizedKeysFile $work/authorized_keys
PasswordAuthentication no
KbdInteractiveAuthentication no
PermitRootLogin prohibit-password
StrictModes no
UsePAM no
Subsystem sftp internal-sftp
CONF
/usr/sbin/sshd -f "$work/sshd_config" || { echo "SKIP: sshd does not start here"; exit 0; }
sleep 1
if ! sshfs -p "$port" -o IdentityFile="$work/user_key" -o StrictHostKeyChecking=no \
    -o UserKnownHostsFile=/dev/null -o reconnect,ServerAliveInterval=2 \
    "$(id -un)@127.0.0.1:$work/share" "$work/mnt" 2>"$work/sshfs.err"; then
  echo "SKIP: sshfs does not mount here: $(cat "$work/sshfs.err")"
  exit 0
fi
head -c "$((mib << 20))" /dev/urandom >"$work/src/file.bin"

echo "$mib MiB to an SFTP share at $rate KB/s, 512-byte blocks (the default)"
export HOME="$work/home" XDG_DATA_HOME="$work/home/data" XDG_CONFIG_HOME="$work/home/config"
farm-bench -n 3 --warmup 1 --timeout 600 \
  --vs "sh -c 'rm -f $work/mnt/file.bin; exec rsync --bwlimit=$rate $work/src/file.bin $work/mnt/'" \
  -- sh -c "rm -f $work/mnt/file.bin $work/mnt/file.bin.pt; exec $bin/ferrymax-cli --no-queue \
--exists=rewrite --limit=$rate -b 512 $work/src/file.bin $work/mnt" | tee "$work/report"
rm -f "$work/mnt/file.bin"
"$bin/ferrymax-cli" --no-queue --exists=rewrite --limit="$rate" -b 512 "$work/src/file.bin" \
  "$work/mnt" >/dev/null
cmp "$work/src/file.bin" "$work/mnt/file.bin" && echo "ferrymax-cli's copy on the share is exact"
echo "goal: ferrymax-cli within 1.1 x rsync --bwlimit (the A/B wall ratio's median)"
