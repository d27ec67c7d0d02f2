// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ssh_share.h"

#include "mounts.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QStandardPaths>
#include <QThread>

#include <unistd.h>
#include <csignal>

namespace {

// The processes below pid (its children, theirs, ...), read from /proc.
QList<qint64> DescendantsOf(qint64 pid) {
    QList<qint64> found;
    QFile children(QString("/proc/%1/task/%1/children").arg(pid));
    if (!children.open(QIODevice::ReadOnly)) return found;
    for (const QByteArray& child : children.readAll().simplified().split(' ')) {
        // An empty list splits into one empty piece; it would become pid 0, and kill with pid 0
        // signals the caller's own process group.
        if (child.isEmpty()) continue;
        found << child.toLongLong();
        found << DescendantsOf(child.toLongLong());
    }
    return found;
}

}  // namespace

SftpShare::SftpShare(const QString& root)
    : share_(root + "/share"), mnt_(root + "/mnt"), keys_(root + "/keys") {
    QDir().mkpath(share_);
    QDir().mkpath(keys_);
    // Ports run from 20000 to 39999, so that tests running side by side in different processes
    // rarely share one: process 45678 gets 25678.
    port_ = 20000 + int(::getpid() % 20000);
}

SftpShare::~SftpShare() {
    // Frozen sessions must run again before the unmount, or requests of sshfs would get no answer;
    // the server goes last, so it still serves while the mount is taken down.
    ThawServer();
    StopFuseServer(sshfs_, mnt_);
    KillServer();
}

// The steps build on each other: keys, then the configuration that names them, then the server,
// then the mount that logs in to it.
QString SftpShare::Start(bool keepAlive) {
    for (const char* tool : {"/usr/sbin/sshd", "sshfs", "ssh-keygen"}) {
        if (QStandardPaths::findExecutable(tool).isEmpty() && !QFileInfo::exists(tool))
            return QString(tool) + " is missing";
    }
    for (const QString& key : {QString("host_key"), QString("user_key")}) {
        const QString why =
            RunTool("ssh-keygen", {"-q", "-t", "ed25519", "-N", "", "-f", keys_ + "/" + key});
        if (!why.isEmpty()) return why;
    }
    QFile::copy(keys_ + "/user_key.pub", keys_ + "/authorized_keys");
    QString why = WriteServerConfig();
    if (!why.isEmpty()) return why;
    QDir().mkpath("/run/sshd");
    why = StartServer();
    if (!why.isEmpty()) return why;
    // With keepAlive, ssh asks every 2 seconds and gives up after 2 unanswered requests, about 4
    // seconds in all. The host key is made for this share, so it is not kept in the user's known
    // hosts.
    return StartFuseServer(
        sshfs_, "sshfs",
        {"-p", QString::number(port_), "-o", "IdentityFile=" + keys_ + "/user_key", "-o",
         "StrictHostKeyChecking=no", "-o", "UserKnownHostsFile=/dev/null", "-o",
         keepAlive ? "reconnect,ServerAliveInterval=2,ServerAliveCountMax=2" : "reconnect",
         qgetenv("USER").isEmpty() ? "root@127.0.0.1:" + share_
                                   : qgetenv("USER") + "@127.0.0.1:" + share_,
         mnt_},
        mnt_);
}

QString SftpShare::WriteServerConfig() {
    QFile config(keys_ + "/sshd_config");
    if (!config.open(QIODevice::WriteOnly)) return "no sshd configuration";
    // StrictModes is off because sshd would otherwise refuse keys below a folder that others may
    // write to.
    config.write(QString("Port %1\nListenAddress 127.0.0.1\nHostKey %2/host_key\n"
                         "PidFile none\nAuthorizedKeysFile %2/authorized_keys\n"
                         "PasswordAuthentication no\nKbdInteractiveAuthentication no\n"
                         "PermitRootLogin prohibit-password\nStrictModes no\nUsePAM no\n"
                         "Subsystem sftp internal-sftp\n")
                     .arg(port_)
                     .arg(keys_)
                     .toUtf8());
    return QString();
}

void SftpShare::KillServer() {
    if (server_.state() == QProcess::NotRunning) return;
    const qint64 pid = server_.processId();
    // Sessions are collected while the server lives: once it is gone they get another parent and
    // can no longer be found below it.
    for (qint64 child : DescendantsOf(pid)) ::kill(pid_t(child), SIGKILL);
    server_.kill();
    server_.waitForFinished(5000);
}

QString SftpShare::StartServer() {
    server_.setProcessChannelMode(QProcess::MergedChannels);
    // With -D sshd stays in the foreground, so server_ keeps the pid and state of the listening
    // process; -e sends its log to the output that the error text shows.
    server_.start("/usr/sbin/sshd", {"-D", "-e", "-f", keys_ + "/sshd_config"});
    if (!server_.waitForStarted(5000)) return "sshd does not start";
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        if (server_.state() == QProcess::NotRunning)
            return "sshd ended: " + QString::fromLocal8Bit(server_.readAll());
        // bash connects to the port as a client would.
        if (RunTool("bash", {"-c", QString("exec 3<>/dev/tcp/127.0.0.1/%1").arg(port_)}).isEmpty())
            return QString();
        QThread::msleep(50);
    }
    return "sshd does not listen on port " + QString::number(port_);
}

bool SftpShare::HoldOnceGrown(qint64 pid, const QString& file, qint64 bytes, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    // A file that is not there yet has size 0, so the wait covers its creation too. The size must
    // pass the limit: for 1000 bytes the hold comes at 1001 or more.
    while (QFileInfo(file).size() <= bytes) {
        if (deadline.hasExpired()) return false;
        QThread::usleep(500);
    }
    ::kill(pid_t(pid), SIGSTOP);
    return true;
}

bool SftpShare::KillServerOnceGrown(qint64 pid, const QString& file, qint64 bytes, bool restart,
                                    int timeoutMs) {
    if (!HoldOnceGrown(pid, file, bytes, timeoutMs)) return false;
    KillServer();
    // The program goes on even when the restart failed; otherwise it would stay stopped.
    const bool started = !restart || StartServer().isEmpty();
    ::kill(pid_t(pid), SIGCONT);
    return started;
}

bool SftpShare::FreezeServerOnceGrown(qint64 pid, const QString& file, qint64 bytes,
                                      int timeoutMs) {
    if (!HoldOnceGrown(pid, file, bytes, timeoutMs)) return false;
    // The sessions, not the server that listens: the connection of the share is theirs.
    frozen_ = DescendantsOf(server_.processId());
    for (const qint64 session : frozen_) ::kill(pid_t(session), SIGSTOP);
    ::kill(pid_t(pid), SIGCONT);
    // The program has been told to go on by now, whether or not a session was found.
    return !frozen_.isEmpty();
}

void SftpShare::ThawServer() {
    for (const qint64 session : frozen_) ::kill(pid_t(session), SIGCONT);
    frozen_.clear();
}
