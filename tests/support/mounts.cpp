#include "mounts.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <signal.h>

namespace {

// Runs a system tool; "" when it succeeded, else what went wrong.
QString RunTool(const QString& program, const QStringList& arguments) {
    QProcess tool;
    tool.start(program, arguments);
    if (!tool.waitForFinished(30000)) return program + " did not run: " + tool.errorString();
    if (tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0) return QString();
    return program + " " + arguments.join(' ') +
           " failed: " + QString::fromLocal8Bit(tool.readAllStandardError()).trimmed();
}

}  // namespace

bool IsMountPoint(const QString& folder) {
    QFile mounts("/proc/self/mounts");
    if (!mounts.open(QIODevice::ReadOnly)) return false;
    const QByteArray wanted = QFile::encodeName(QFileInfo(folder).absoluteFilePath());
    for (const QByteArray& line : mounts.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() > 1 && fields[1] == wanted) return true;
    }
    return false;
}

TmpfsMount::TmpfsMount(const QString& folder, const QString& options) : folder_(folder) {
    QDir().mkpath(folder);
    error_ = RunTool("mount", {"-t", "tmpfs", "-o", options, "tmpfs", folder});
    mounted_ = error_.isEmpty();
}

QString TmpfsMount::Remount(const QString& options) {
    return RunTool("mount", {"-o", "remount," + options, folder_});
}

TmpfsMount::~TmpfsMount() {
    if (mounted_) RunTool("umount", {folder_});
}

FaultFsMount::FaultFsMount(const QString& backing, const QString& folder, const QStringList& faults)
    : folder_(folder) {
    const QString program = QStringLiteral(FM_FAULTFS_PROGRAM);
    if (program.isEmpty()) {
        error_ = "the fault file system was not built (libfuse3 not found)";
        return;
    }
    if (!QFileInfo::exists("/dev/fuse")) {
        error_ = "/dev/fuse is missing";
        return;
    }
    QDir().mkpath(folder);
    server_.setProcessChannelMode(QProcess::MergedChannels);
    server_.start(program, QStringList{backing, folder} + faults + QStringList{"-f"});
    const QDeadlineTimer deadline(10000);
    bool ended = !server_.waitForStarted(5000);
    while (!ended && !deadline.hasExpired()) {
        if (IsMountPoint(folder)) {
            mounted_ = true;
            return;
        }
        ended = server_.waitForFinished(20);
    }
    server_.kill();
    server_.waitForFinished(5000);
    error_ = "mounting the fault file system was refused: " +
             QString::fromLocal8Bit(server_.readAll()).trimmed();
}

bool FaultFsMount::Heal() {
    if (!mounted_) return false;
    const qsizetype healsBefore = output_.count("healed\n");
    if (::kill(pid_t(server_.processId()), SIGUSR1) != 0) return false;
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        server_.waitForReadyRead(50);
        output_ += server_.readAll();
        if (output_.count("healed\n") > healsBefore) return true;
    }
    return false;
}

FaultFsMount::~FaultFsMount() {
    if (mounted_) RunTool("fusermount3", {"-u", folder_});
    if (server_.state() != QProcess::NotRunning && !server_.waitForFinished(5000)) {
        server_.kill();
        server_.waitForFinished(5000);
    }
}
