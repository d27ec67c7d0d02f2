// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cut_disk.h"

#include "mounts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <signal.h>

// Stacks a test disk from three layers and takes it down again: a FUSE server shows the image as a
// file named disk, a loop device is attached to that file, and a file system is mounted from the
// device. Mount stops at the first layer that fails and leaves the earlier ones up. Shutdown then
// unwinds from the top, using mounted_ and device_ to tell how far Mount came.
QString MakeDiskImage(const QString& path, qint64 bytes) {
    QFile image(path);
    if (!image.open(QIODevice::WriteOnly | QIODevice::Truncate) || !image.resize(bytes))
        return "cannot make the disk image " + path + ": " + image.errorString();
    return QString();
}

namespace {

// How each file system is made and mounted: without discards, ext4 with its tables written
// at once rather than in the background later, and with a commit every second where the file
// system takes the option, so that cuts meet many states of its journal.
QStringList MakeArguments(const QString& fileSystem) {
    if (fileSystem != "ext4") return {"-q", "-f", "-K"};
    return {"-q", "-F", "-E", "nodiscard,lazy_itable_init=0,lazy_journal_init=0"};
}

QStringList MountOptions(const QString& fileSystem) {
    if (fileSystem == "xfs") return {};
    return {"-o", "commit=1"};
}

}  // namespace

CutDisk::CutDisk(const DiskImage& image, const QString& work, quint64 seed, bool format)
    : work_(work) {
    // A failure is kept as text, not thrown, so the destructor still runs and undoes a half-built
    // stack.
    error_ = Mount(image, seed, format);
}

QString CutDisk::Mount(const DiskImage& image, quint64 seed, bool format) {
    const QString program = QStringLiteral(FM_CUTFS_PROGRAM);
    if (program.isEmpty()) return "the cut file system was not built (libfuse3 not found)";
    const QString cache = work_ + "/cutfs";
    QString error = StartFuseServer(
        server_, program,
        {image.path, cache, "--seed=" + QString::number(seed), "--write-time-us=8000"}, cache);
    if (!error.isEmpty()) return error;
    error = RunTool("losetup", {"--find", "--show", cache + "/disk"}, &device_);
    if (!error.isEmpty()) {
        // An empty device_ tells Shutdown that there is nothing to detach.
        device_.clear();
        return "no loop device: " + error;
    }
    if (format) {
        error = RunTool("mkfs." + image.fileSystem,
                        MakeArguments(image.fileSystem) + QStringList{device_});
        if (!error.isEmpty()) return error;
    }
    QDir().mkpath(root());
    error = RunTool("mount", QStringList{"-t", image.fileSystem} + MountOptions(image.fileSystem) +
                                 QStringList{device_, root()});
    if (!error.isEmpty()) return error;
    mounted_ = true;
    return QString();
}

void CutDisk::CutPower() {
    // Without a running server processId() is 0, and kill with pid 0 would signal the test's own
    // process group.
    if (server_.state() == QProcess::Running) ::kill(pid_t(server_.processId()), SIGUSR1);
}

QString CutDisk::Shutdown() {
    QString error;
    // When the lazy retry succeeds, the first refusal is not reported.
    if (mounted_ && !RunTool("umount", {root()}).isEmpty()) {
        error = RunTool("umount", {"-l", root()});
    }
    mounted_ = false;
    if (!device_.isEmpty()) {
        const QString detached = RunTool("losetup", {"-d", device_});
        // The earliest error wins; later steps still run.
        if (error.isEmpty()) error = detached;
        device_.clear();
    }
    // Stopped last, because the loop device's backing file lies on this server's mount.
    StopFuseServer(server_, work_ + "/cutfs");
    report_ += QString::fromLocal8Bit(server_.readAll()).trimmed();
    return error;
}

CutDisk::~CutDisk() {
    Shutdown();
}
