// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

// ferrymax-cli against a real SFTP share: an OpenSSH server of the test's own on loopback,
// with its own host key and port, mounted with sshfs as users mount a NAS. The server is
// killed in the middle of a copy from the share: nothing that differs from the source is
// reported copied, the partial file is an exact prefix, and once the server is back a
// resume ends exact.

#include "cli_fixture.h"
#include "cli_runner.h"
#include "mounts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QtTest>

#include <unistd.h>
#include <csignal>

namespace {

// The processes below pid (its children, theirs, ...), read from /proc.
QList<qint64> DescendantsOf(qint64 pid) {
    QList<qint64> found;
    QFile children(QString("/proc/%1/task/%1/children").arg(pid));
    if (!children.open(QIODevice::ReadOnly)) return found;
    for (const QByteArray& child : children.readAll().simplified().split(' ')) {
        if (child.isEmpty()) continue;
        found << child.toLongLong();
        found << DescendantsOf(child.toLongLong());
    }
    return found;
}

// An SFTP share on loopback for as long as the object lives: the server's folder "share",
// mounted at "mnt".
class SftpShare {
  public:
    explicit SftpShare(const TestEnv& env)
        : share_(env.root() + "/share"), mnt_(env.root() + "/mnt"), keys_(env.root() + "/keys") {
        QDir().mkpath(share_);
        QDir().mkpath(keys_);
        port_ = 20000 + int(::getpid() % 20000);
    }
    ~SftpShare() {
        StopFuseServer(sshfs_, mnt_);
        KillServer();
    }

    const QString& share() const { return share_; }
    const QString& mnt() const { return mnt_; }

    // "" once the share is mounted, else why not.
    QString Start() {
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
        QFile config(keys_ + "/sshd_config");
        if (!config.open(QIODevice::WriteOnly)) return "no sshd configuration";
        config.write(QString("Port %1\nListenAddress 127.0.0.1\nHostKey %2/host_key\n"
                             "PidFile none\nAuthorizedKeysFile %2/authorized_keys\n"
                             "PasswordAuthentication no\nKbdInteractiveAuthentication no\n"
                             "PermitRootLogin prohibit-password\nStrictModes no\nUsePAM no\n"
                             "Subsystem sftp internal-sftp\n")
                         .arg(port_)
                         .arg(keys_)
                         .toUtf8());
        config.close();
        QDir().mkpath("/run/sshd");
        const QString why = StartServer();
        if (!why.isEmpty()) return why;
        return StartFuseServer(
            sshfs_, "sshfs",
            {"-p", QString::number(port_), "-o", "IdentityFile=" + keys_ + "/user_key", "-o",
             "StrictHostKeyChecking=no", "-o", "UserKnownHostsFile=/dev/null", "-o",
             "reconnect,ServerAliveInterval=2,ServerAliveCountMax=2",
             qgetenv("USER").isEmpty() ? "root@127.0.0.1:" + share_
                                       : qgetenv("USER") + "@127.0.0.1:" + share_,
             mnt_},
            mnt_);
    }

    // The server ends at once, its sessions too, as a NAS that loses power.
    void KillServer() {
        if (server_.state() == QProcess::NotRunning) return;
        const qint64 pid = server_.processId();
        for (qint64 child : DescendantsOf(pid)) ::kill(pid_t(child), SIGKILL);
        server_.kill();
        server_.waitForFinished(5000);
    }

    // "" once the server listens, else why not.
    QString StartServer() {
        server_.setProcessChannelMode(QProcess::MergedChannels);
        server_.start("/usr/sbin/sshd", {"-D", "-e", "-f", keys_ + "/sshd_config"});
        if (!server_.waitForStarted(5000)) return "sshd does not start";
        const QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired()) {
            if (server_.state() == QProcess::NotRunning)
                return "sshd ended: " + QString::fromLocal8Bit(server_.readAll());
            // bash connects to the port as a client would.
            if (RunTool("bash", {"-c", QString("exec 3<>/dev/tcp/127.0.0.1/%1").arg(port_)})
                    .isEmpty())
                return QString();
            QThread::msleep(50);
        }
        return "sshd does not listen on port " + QString::number(port_);
    }

  private:
    QString share_, mnt_, keys_;
    int port_ = 0;
    QProcess server_;
    QProcess sshfs_;
};

}  // namespace

class TestCliShare : public QObject {
    Q_OBJECT

  private slots:
    void serverKilledDuringACopyFromTheShare_data();
    void serverKilledDuringACopyFromTheShare();
};

void TestCliShare::serverKilledDuringACopyFromTheShare_data() {
    QTest::addColumn<QString>("blockSize");
    QTest::addColumn<bool>("verify");
    QTest::newRow("512-byte blocks") << "512" << false;
    QTest::newRow("32768-byte blocks, verified") << "32768" << true;
}

void TestCliShare::serverKilledDuringACopyFromTheShare() {
    QFETCH(QString, blockSize);
    QFETCH(bool, verify);
    CliFixture f;
    SftpShare share(f.env);
    const QString why = share.Start();
    if (!why.isEmpty()) QSKIP(qPrintable("no SFTP share here: " + why));
    QByteArray data;
    QFile random("/dev/urandom");
    QVERIFY(random.open(QIODevice::ReadOnly));
    data = random.read(8 << 20);
    WriteTestFile(share.share() + "/big.bin", data);
    QDir().mkpath(f.out);
    const QString partial = f.out + "/big.bin.pt";
    QStringList args{"--limit=2048", "-b", blockSize, share.mnt() + "/big.bin", f.out};
    if (verify) args.prepend("--verify");

    QProcess copy;
    copy.setWorkingDirectory(f.env.root());
    copy.start(CliProgram(), args);
    QVERIFY(copy.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(partial).size() > (1 << 20), 30000);
    share.KillServer();
    QVERIFY(copy.waitForFinished(60000));
    const QByteArray err = copy.readAllStandardError();
    QCOMPARE(copy.exitCode(), 2);
    QVERIFY2(err.contains("недоступен"), err.constData());
    QVERIFY(!QFileInfo::exists(f.out + "/big.bin"));
    const QByteArray kept = ReadTestFile(partial);
    QVERIFY(kept.size() > 0);
    QCOMPARE(kept, data.left(kept.size()));

    QCOMPARE(share.StartServer(), QString());
    const ProgramRun resume =
        f.Run({"--exists=resume", "-b", blockSize, share.mnt() + "/big.bin", "{out}"});
    QVERIFY2(resume.exitCode == 0, resume.err.constData());
    QCOMPARE(ReadTestFile(f.out + "/big.bin"), data);
}

QTEST_MAIN(TestCliShare)
#include "test_cli_share.moc"
