#include "cut_disk.h"

#include "mounts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <signal.h>

QString MakeDiskImage(const QString& path, qint64 bytes) {
    QFile image(path);
    if (!image.open(QIODevice::WriteOnly | QIODevice::Truncate) || !image.resize(bytes))
        return "cannot make the disk image " + path + ": " + image.errorString();
    return QString();
}

CutDisk::CutDisk(const QString& image, const QString& work, quint64 seed, bool format)
    : work_(work) {
    error_ = Mount(image, seed, format);
}

QString CutDisk::Mount(const QString& image, quint64 seed, bool format) {
    const QString program = QStringLiteral(FM_CUTFS_PROGRAM);
    if (program.isEmpty()) return "the cut file system was not built (libfuse3 not found)";
    const QString cache = work_ + "/cutfs";
    QString error = StartFuseServer(
        server_, program, {image, cache, "--seed=" + QString::number(seed), "--write-time-us=8000"},
        cache);
    if (!error.isEmpty()) return error;
    error = RunTool("losetup", {"--find", "--show", cache + "/disk"}, &device_);
    if (!error.isEmpty()) {
        device_.clear();
        return "no loop device: " + error;
    }
    if (format) {
        error = RunTool("mkfs.ext4", {"-q", "-F", "-E",
                                      "nodiscard,lazy_itable_init=0,lazy_journal_init=0", device_});
        if (!error.isEmpty()) return error;
    }
    QDir().mkpath(root());
    error = RunTool("mount", {"-t", "ext4", "-o", "commit=1", device_, root()});
    if (!error.isEmpty()) return error;
    mounted_ = true;
    return QString();
}

void CutDisk::CutPower() {
    if (server_.state() == QProcess::Running) ::kill(pid_t(server_.processId()), SIGUSR1);
}

QString CutDisk::Shutdown() {
    QString error;
    if (mounted_ && !RunTool("umount", {root()}).isEmpty()) {
        error = RunTool("umount", {"-l", root()});
    }
    mounted_ = false;
    if (!device_.isEmpty()) {
        const QString detached = RunTool("losetup", {"-d", device_});
        if (error.isEmpty()) error = detached;
        device_.clear();
    }
    StopFuseServer(server_, work_ + "/cutfs");
    report_ += QString::fromLocal8Bit(server_.readAll()).trimmed();
    return error;
}

CutDisk::~CutDisk() {
    Shutdown();
}
