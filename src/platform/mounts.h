// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The drives of this platform: the mount points of the real file systems (block devices,
// network shares), "/" always among them. Kernel and memory file systems (proc, sysfs,
// cgroup, tmpfs, ...) and the read-only images of packaged programs are no drives.

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

namespace platform {

// The drives mounted now (from /proc/self/mounts), sorted, each once, "/" first.
QStringList MountedDrives();
// The same from the text of a mounts table (device, mount point, type, ... per line,
// blanks in names written as octal escapes such as \040).
QStringList DrivesFromMountTable(const QByteArray& table);
// The mount points of a mounts table's text whose file system type matches.
QStringList MountPointsOfTypes(const QByteArray& table, bool (*matches)(const QByteArray& type));
// The mount ids (as an open file's /proc/self/fdinfo shows them) of the mounts in the text
// of a mountinfo table whose file system type matches.
QSet<int> MountIdsOfTypes(const QByteArray& mountInfo, bool (*matches)(const QByteArray& type));

// The drive of a path: the longest drive that is the path itself or a leading run of its
// folders ("/home" is the drive of "/home/u" but not of "/homework"). "" for a path
// that is not absolute.
QString DriveOf(const QString& path, const QStringList& drives);
QString DriveOf(const QString& path);

}  // namespace platform
