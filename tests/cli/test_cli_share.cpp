// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

// ferrymax-cli against a real SFTP share: an OpenSSH server of the test's own on loopback,
// with its own host key and port, mounted with sshfs as users mount a NAS. The server is
// killed in the middle of a copy from the share or to it: the program ends soon with status
// 2 and says where and why, nothing that differs from its source is reported copied, the
// partial file is an exact prefix, the job stays pending, and once the server is back a
// resume ends exact. A server that freezes instead does not hold up Ctrl-C.

#include "cli_fixture.h"
#include "cli_runner.h"
#include "platform/error_reasons.h"
#include "platform/file_api.h"
#include "processes.h"
#include "ssh_share.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

#include <cerrno>

class TestCliShare : public QObject {
    Q_OBJECT

  private slots:
    void serverKilledDuringACopyFromTheShare_data() { Copies(); }
    void serverKilledDuringACopyFromTheShare();
    void serverKilledDuringACopyToTheShare_data() { Copies(); }
    void serverKilledDuringACopyToTheShare();
    void serverRestartedDuringACopyFromTheShare_data() { Copies(); }
    void serverRestartedDuringACopyFromTheShare();
    void ctrlCWhileTheServerIsFrozen_data();
    void ctrlCWhileTheServerIsFrozen();

  private:
    // The copies the server is killed in: both block sizes, with and without a limit and
    // --verify.
    static void Copies();
    // The options of the row's copy.
    static QStringList CopyOptions();
};

void TestCliShare::Copies() {
    QTest::addColumn<QString>("blockSize");
    QTest::addColumn<int>("limit");
    QTest::addColumn<bool>("verify");
    QTest::newRow("512-byte blocks, limited") << "512" << 2048 << false;
    QTest::newRow("32768-byte blocks, limited, verified") << "32768" << 2048 << true;
    QTest::newRow("512-byte blocks, verified") << "512" << 0 << true;
    QTest::newRow("32768-byte blocks") << "32768" << 0 << false;
}

QStringList TestCliShare::CopyOptions() {
    QFETCH(QString, blockSize);
    QFETCH(int, limit);
    QFETCH(bool, verify);
    QStringList options{"--limit=" + QString::number(limit), "-b", blockSize};
    if (verify) options << "--verify";
    return options;
}

void TestCliShare::serverKilledDuringACopyFromTheShare() {
    const QStringList options = CopyOptions();
    CliFixture f;
    SftpShare share(f.env.root());
    const QString why = share.Start();
    if (!why.isEmpty()) QSKIP(qPrintable("no SFTP share here: " + why));
    QByteArray data;
    QFile random("/dev/urandom");
    QVERIFY(random.open(QIODevice::ReadOnly));
    data = random.read(8 << 20);
    WriteTestFile(share.share() + "/big.bin", data);
    QDir().mkpath(f.out);
    const QString partial = f.out + "/big.bin.pt";
    const QStringList args = options + QStringList{share.mnt() + "/big.bin", f.out};

    QProcess copy;
    copy.setWorkingDirectory(f.env.root());
    copy.start(CliProgram(), args);
    QVERIFY(copy.waitForStarted());
    QVERIFY(share.KillServerOnceGrown(copy.processId(), partial, 1 << 20));
    QVERIFY(copy.waitForFinished(60000));
    const QString err = QString::fromLocal8Bit(copy.readAllStandardError());
    QCOMPARE(copy.exitCode(), 2);
    QVERIFY2(err.contains("Источник " + share.mnt() + "/big.bin недоступен: "), qPrintable(err));
    QVERIFY(!err.contains("Файл скопирован!"));
    QCOMPARE(f.PendingSources(), QStringList{share.mnt() + "/big.bin"});
    QVERIFY(!QFileInfo::exists(f.out + "/big.bin"));
    const QByteArray kept = ReadTestFile(partial);
    QVERIFY(kept.size() > 0);
    QCOMPARE(kept, data.left(kept.size()));

    QCOMPARE(share.StartServer(), QString());
    const ProgramRun resume =
        f.Run(options + QStringList{"--exists=resume", share.mnt() + "/big.bin", "{out}"});
    QVERIFY2(resume.exitCode == 0, resume.err.constData());
    QCOMPARE(ReadTestFile(f.out + "/big.bin"), data);
}

void TestCliShare::serverKilledDuringACopyToTheShare() {
    const QStringList options = CopyOptions();
    CliFixture f;
    SftpShare share(f.env.root());
    const QString why = share.Start();
    if (!why.isEmpty()) QSKIP(qPrintable("no SFTP share here: " + why));
    const QByteArray small = PatternBytes(100000, 1);
    const QByteArray big = PatternBytes(16 << 20, 2);
    WriteTestFile(f.src + "/small.bin", small);
    WriteTestFile(f.src + "/big.bin", big);
    // The same command both times: the second resumes the partial file and leaves the
    // whole one.
    const QStringList args = options + QStringList{"--exists=update", f.src + "/small.bin",
                                                   f.src + "/big.bin", share.mnt() + "/out"};
    // What the server holds, seen on its own disk.
    const QString held = share.share() + "/out";

    QProcess copy;
    copy.setWorkingDirectory(f.env.root());
    copy.start(CliProgram(), args);
    QVERIFY(copy.waitForStarted());
    QVERIFY(share.KillServerOnceGrown(copy.processId(), held + "/big.bin.pt", 1 << 20));
    // Soon: a share without its server fails at once, it does not hang.
    QVERIFY(copy.waitForFinished(30000));
    const QString err = QString::fromLocal8Bit(copy.readAllStandardError());
    QCOMPARE(copy.exitCode(), 2);
    const QString partial = share.mnt() + "/out/big.bin.pt";
    QVERIFY2(err.contains(partial + " (" + platform::ReasonOf(platform::ErrorFromErrno(EIO)) + ")"),
             qPrintable(err));
    // Reported copied: small.bin alone, and it is whole.
    QCOMPARE(err.count("Файл скопирован!"), 1);
    QVERIFY(!QFileInfo::exists(held + "/big.bin"));
    QCOMPARE(ReadTestFile(held + "/small.bin"), small);
    const QByteArray kept = ReadTestFile(held + "/big.bin.pt");
    QVERIFY(kept.size() > (1 << 20));
    QVERIFY(kept.size() < big.size());
    QVERIFY(kept == big.left(kept.size()));
    QCOMPARE(f.PendingSources(), QStringList{f.src + "/big.bin"});

    QCOMPARE(share.StartServer(), QString());
    const ProgramRun resume = RunCli(args, f.env.root());
    QVERIFY2(resume.exitCode == 0, resume.err.constData());
    QVERIFY(ReadTestFile(held + "/big.bin") == big);
    QCOMPARE(ReadTestFile(held + "/small.bin"), small);
    QVERIFY(!QFileInfo::exists(held + "/big.bin.pt"));
    QCOMPARE(f.PendingSources(), QStringList{});
}

// The server is killed and back at once, before the copy reads on (sshfs reconnects, the
// source's handle of before stays dead): the copy opens the source again by its name and
// ends exact in one go, or, where what it read last through the old handle is not the
// source's data now (the kernel's zeros for reads the share answered short), it stops the
// file as unreachable with an exact prefix, and a resume ends exact. Never a copy reported
// with zero-filled places.
void TestCliShare::serverRestartedDuringACopyFromTheShare() {
    const QStringList options = CopyOptions();
    CliFixture f;
    SftpShare share(f.env.root());
    const QString why = share.Start();
    if (!why.isEmpty()) QSKIP(qPrintable("no SFTP share here: " + why));
    const QByteArray data = PatternBytes(8 << 20, 3);
    WriteTestFile(share.share() + "/big.bin", data);
    const QString partial = f.out + "/big.bin.pt";
    const QStringList args =
        options + QStringList{"--exists=update", share.mnt() + "/big.bin", f.out};

    QDir().mkpath(f.out);
    QProcess copy;
    copy.setWorkingDirectory(f.env.root());
    copy.start(CliProgram(), args);
    QVERIFY(copy.waitForStarted());
    QVERIFY(share.KillServerOnceGrown(copy.processId(), partial, 1 << 20, true));
    QVERIFY(copy.waitForFinished(60000));
    const QString err = QString::fromLocal8Bit(copy.readAllStandardError());
    if (copy.exitCode() == 2) {
        QVERIFY2(err.contains("Источник " + share.mnt() + "/big.bin недоступен: "),
                 qPrintable(err));
        const QByteArray kept = ReadTestFile(partial);
        QVERIFY(kept == data.left(kept.size()));
        const ProgramRun resume = RunCli(args, f.env.root());
        QVERIFY2(resume.exitCode == 0, resume.err.constData());
    } else {
        QVERIFY2(copy.exitCode() == 0, qPrintable(err));
    }
    QVERIFY(ReadTestFile(f.out + "/big.bin") == data);
    QVERIFY(!QFileInfo::exists(f.out + "/big.bin.map"));
    QCOMPARE(f.PendingSources(), QStringList{});
}

// The server freezes in the middle of a copy from the share or to it (its session stopped:
// the connection stays, nothing answers, and sshfs waits for it). Once the program says that
// the share does not answer, Ctrl-C on the terminal stops the copy and ends the program with
// status 130, the server still frozen: the call that waits in the share is left to a task
// outside the program. Once the server goes on, that task ends, the partial file is an exact
// start of the source, and the same command resumes it to an exact copy.
void TestCliShare::ctrlCWhileTheServerIsFrozen_data() {
    QTest::addColumn<bool>("fromShare");
    QTest::newRow("from the share") << true;
    QTest::newRow("to the share") << false;
}

void TestCliShare::ctrlCWhileTheServerIsFrozen() {
    QFETCH(bool, fromShare);
    CliFixture f;
    SftpShare share(f.env.root());
    const QString why = share.Start(false);
    if (!why.isEmpty()) QSKIP(qPrintable("no SFTP share here: " + why));
    // More than the connection's buffers hold, so that the copy does wait for the server.
    const QByteArray data = PatternBytes(48 << 20, 4);
    const QString source = fromShare ? share.mnt() + "/big.bin" : f.src + "/big.bin";
    WriteTestFile(fromShare ? share.share() + "/big.bin" : source, data);
    // The files as their own disk holds them: the server's, for a copy to the share.
    const QString folder = fromShare ? f.out : share.share() + "/out";
    QDir().mkpath(folder);
    const QStringList args{"-b", "32768", "--exists=resume", source,
                           fromShare ? f.out : share.mnt() + "/out"};

    PtyProgram copy;
    QVERIFY(copy.Start(CliProgram(), args, f.env.root()));
    QVERIFY(share.FreezeServerOnceGrown(copy.pid(), folder + "/big.bin.pt", 1 << 20));
    QVERIFY2(copy.WaitForOutput("не отвечает 10 с", 60000), copy.output().constData());
    const QList<qint64> tasks = ChildrenOfThreads(copy.pid());
    copy.Type("\x03");
    // Within a second; the limits leave a few seconds of margin for a loaded machine.
    QVERIFY2(copy.WaitForOutput("] Процесс копирования прерван!", 4000), copy.output().constData());
    QCOMPARE(copy.Finish(4000), 130);
    QVERIFY(!tasks.isEmpty());
    QCOMPARE(f.PendingSources(), QStringList{source});

    share.ThawServer();
    QVERIFY(WaitUntilEnded(tasks, 60000));
    const QByteArray kept = ReadTestFile(folder + "/big.bin.pt");
    QVERIFY(kept.size() > (1 << 20));
    QVERIFY(kept.size() < data.size());
    QVERIFY(kept == data.left(kept.size()));
    QVERIFY(!QFileInfo::exists(folder + "/big.bin"));

    const ProgramRun resume = RunCli(args, f.env.root());
    QVERIFY2(resume.exitCode == 0, resume.err.constData());
    QVERIFY(ReadTestFile(folder + "/big.bin") == data);
    QVERIFY(!QFileInfo::exists(folder + "/big.bin.pt"));
    QCOMPARE(f.PendingSources(), QStringList{});
}

QTEST_MAIN(TestCliShare)
#include "test_cli_share.moc"
