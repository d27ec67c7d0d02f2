// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What the tools' tests plant at a name: pipes, sockets, devices and symbolic links of
// every kind, and names whose bytes are no valid UTF-8. The slicer and resize tests share
// it.

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QtTest>

#include "non_regular_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The kinds a test can plant. The links point into a folder of their own ("aside"), so that
// a test can check that nothing there was created or changed.
inline const QStringList kSpecialKinds = {"pipe", "socket", "device", "link to a device"};
inline const QStringList kLinkKinds = {"link to a file", "dangling link", "link to a folder",
                                       "link loop"};

// Makes what kind names at path. Returns why it cannot be made here ("" when it was).
inline QString Plant(const QString& kind, const QString& path, const QString& aside) {
    if (kind == "pipe") return MakeSpecialFile(SpecialKind::Pipe, path);
    if (kind == "socket") return MakeSpecialFile(SpecialKind::Socket, path);
    if (kind == "device") return MakeSpecialFile(SpecialKind::Device, path);
    if (kind == "folder") return MakeSpecialFile(SpecialKind::Folder, path);
    QString target;
    if (kind == "link to a device") target = "/dev/zero";
    if (kind == "link to a file") target = aside + "/other.txt";
    if (kind == "dangling link") target = aside + "/missing.txt";
    if (kind == "link to a folder") target = aside + "/folder";
    if (kind == "link loop") target = path;
    if (target.isEmpty()) return "unknown kind " + kind;
    return QFile::link(target, path) ? "" : "symlink failed";
}

// The folder the links point into: a file, and a folder with a file in it.
inline void FillAside(const QString& aside) {
    QDir().mkpath(aside + "/folder");
    QFile other(aside + "/other.txt");
    if (other.open(QIODevice::WriteOnly)) other.write("the link's own file");
    QFile inner(aside + "/folder/inner.txt");
    if (inner.open(QIODevice::WriteOnly)) inner.write("inside the linked folder");
}

// What stands at a name, as lstat sees it: its type, a link's destination, a file's bytes.
inline QString Describe(const QString& path) {
    struct stat st;
    if (::lstat(QFile::encodeName(path), &st) != 0) return "missing";
    if (S_ISLNK(st.st_mode)) return "link to " + QFileInfo(path).symLinkTarget();
    if (S_ISFIFO(st.st_mode)) return "pipe";
    if (S_ISSOCK(st.st_mode)) return "socket";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "device";
    if (S_ISDIR(st.st_mode)) return "folder";
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return "unreadable file";
    return "file " + QString::fromLatin1(file.readAll().toHex());
}

// Everything below a folder, described name by name, links not followed.
inline QStringList Snapshot(const QString& folder) {
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        entries << path.mid(folder.size()) + ": " + Describe(path);
    }
    entries.sort();
    return entries;
}

// The names of a folder's entries as the bytes the file system holds.
inline QList<QByteArray> ByteEntries(const QByteArray& folder) {
    QList<QByteArray> names;
    DIR* dir = ::opendir(folder.constData());
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..") names << name;
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

// Removes the files of a folder when it goes, by their bytes: the temporary folder's own
// clean-up goes through Qt's names, which cannot reach a name that is no valid UTF-8.
class ByteNamedFiles {
  public:
    explicit ByteNamedFiles(const QByteArray& folder) : folder_(folder) {}
    ~ByteNamedFiles() {
        for (const QByteArray& name : ByteEntries(folder_))
            ::unlink((folder_ + "/" + name).constData());
    }
    ByteNamedFiles(const ByteNamedFiles&) = delete;
    ByteNamedFiles& operator=(const ByteNamedFiles&) = delete;

  private:
    QByteArray folder_;
};

// Writes and reads a file named by its bytes; a null array when it cannot be read.
inline bool WriteBytesAt(const QByteArray& path, const QByteArray& bytes) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    ::close(fd);
    return written;
}

inline QByteArray ReadBytesAt(const QByteArray& path) {
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return QByteArray();
    QByteArray bytes("");
    char buffer[65536];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof(buffer))) > 0) bytes.append(buffer, n);
    ::close(fd);
    return bytes;
}
