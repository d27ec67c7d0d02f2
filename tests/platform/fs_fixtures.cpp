// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "fs_fixtures.h"

#include <QFile>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Makes pipes, links and file times through POSIX calls, and reads times, permission bits and the
// umask back. A refused maker fails the test through QVERIFY2, which returns from the helper
// alone, so the caller runs on.
void MakeFifo(const QString& path) {
    QVERIFY2(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0, qPrintable(path));
}

void MakeLink(const QString& destination, const QString& link) {
    QVERIFY2(::symlink(QFile::encodeName(destination).constData(),
                       QFile::encodeName(link).constData()) == 0,
             qPrintable(link));
}

void SetModifiedTime(const QString& path, qint64 seconds, qint64 nanoseconds) {
    const struct timespec times[2] = {{time_t(seconds), long(nanoseconds)},
                                      {time_t(seconds), long(nanoseconds)}};
    // Flags of 0 follow a link to its destination, while ModifiedTime looks at the link itself.
    QVERIFY2(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0,
             qPrintable(path));
}

FileTimes ModifiedTime(const QString& path) {
    struct stat st = {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return {};
    return {qint64(st.st_mtim.tv_sec), qint64(st.st_mtim.tv_nsec)};
}

unsigned PermissionBits(const QString& path) {
    struct stat st = {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return 0;
    return unsigned(st.st_mode & 07777);
}

unsigned CurrentUmask() {
    // The umask can be read only by setting it, so the old value goes back at once.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return unsigned(mask);
}
