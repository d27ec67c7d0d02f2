// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QtGlobal>

// What a test plants in its folders, made for real: named pipes, links of every kind and
// file times (sockets and devices: non_regular_files.h). Each helper fails the test when
// the system refuses it.
void MakeFifo(const QString& path);
void MakeLink(const QString& destination, const QString& link);
// Sets a file's modification time (and its access time) to the nanosecond. A file dated
// in the past shows any later write in its time, however soon it comes: the file system's
// clock may not move between two writes that follow each other closely.
void SetModifiedTime(const QString& path, qint64 seconds, qint64 nanoseconds);
// The modification time and permission bits of the name itself.
struct FileTimes {
    qint64 seconds = 0;
    qint64 nanoseconds = 0;
    bool operator==(const FileTimes&) const = default;
};
FileTimes ModifiedTime(const QString& path);
unsigned PermissionBits(const QString& path);
unsigned CurrentUmask();
