// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

// ferrymax-cli and a share whose server freezes in the middle of a copy (the fault file
// system of the tests holds every call once the copy reaches a chosen byte, as a share whose
// server was stopped): a stop signal ends it at once, the program says that the share does
// not answer, and a freeze that ends lets the copy go on to an exact end.

#include "cli_fixture.h"
#include "mounts.h"
#include "platform/file_api.h"
#include "processes.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QtTest>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <csignal>

namespace {

constexpr qint64 kSize = 8 << 20;
constexpr qint64 kFreezeAt = 3 << 20;

// How the command names the share: by its own path, through a local link to its folder
// (~/nas -> /mnt/share), or by a local link to the file or folder itself.
enum class Via { Mount, LinkedFolder, LinkedItself };

// A fixture of the share: the backing folder shown at mnt by the fault file system, frozen
// at kFreezeAt, and a source of kSize bytes either on the share or on the local disk.
struct FrozenShare {
    CliFixture f;
    QString backing = f.env.makeFolder("backing");
    QString mnt = f.env.makeFolder("mnt");
    QByteArray data = PatternBytes(kSize, 7);
    QString source;
    QString targetFolder;

    FrozenShare(bool frozenSource, const QStringList& faults, Via via = Via::Mount) {
        const QString nas = f.env.root() + "/nas";
        const QString shown = via == Via::LinkedFolder ? nas : mnt;
        if (via == Via::LinkedFolder) QFile::link(mnt, nas);
        if (frozenSource) {
            WriteTestFile(backing + "/share.bin", data);
            source = shown + "/share.bin";
            targetFolder = f.out;
        } else {
            source = f.src + "/share.bin";
            WriteTestFile(source, data);
            targetFolder = shown + "/out";
            QDir().mkpath(backing + "/out");
        }
        if (via == Via::LinkedItself) {
            QString& named = frozenSource ? source : targetFolder;
            QFile::link(named, nas);
            named = nas;
        }
        mount = std::make_unique<FaultFsMount>(backing, mnt, faults);
    }
    QString Target() const { return targetFolder + '/' + QFileInfo(source).fileName(); }
    QStringList Args() const { return {"--exists=resume", source, targetFolder}; }

    std::unique_ptr<FaultFsMount> mount;
};

// Reads a pipe until its end (every writer closed it); false when it did not end within
// timeoutMs.
bool OutputEnds(int fd, int timeoutMs) {
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        struct pollfd look = {fd, POLLIN, 0};
        const int left = int(qMax<qint64>(0, timeoutMs - waited.elapsed()));
        if (::poll(&look, 1, left) <= 0) return false;
        char bytes[4096];
        if (::read(fd, bytes, sizeof bytes) <= 0) return true;
    }
}

// Sends signal to the copy and reads its messages until it says it stopped: how long that
// took (10 s at most).
qint64 StopBySignal(QProcess& copy, int signal, QByteArray* err) {
    QElapsedTimer answered;
    answered.start();
    ::kill(pid_t(copy.processId()), signal);
    while (!err->contains("] Процесс копирования прерван!\n") && answered.elapsed() < 10000) {
        copy.waitForReadyRead(20);
        *err += copy.readAllStandardError();
    }
    return answered.elapsed();
}

}  // namespace

Q_DECLARE_METATYPE(Via)

class TestCliFreeze : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void signalDuringFreeze_data();
    void signalDuringFreeze();
    void signalDuringFrozenPasses();
    void signalWhileFolderFreezes_data();
    void signalWhileFolderFreezes();
    void freezeThatEndsByItself();
    void notAnsweringIsSaid();
};

void TestCliFreeze::initTestCase() {
    QVERIFY2(QFile::exists(CliProgram()), qPrintable(CliProgram()));
}

// The signal comes while a read of the source (or a write of the target) waits in the frozen
// server: within a second, the server still frozen, the copy stops and says so, and the
// program ends with the signal's exit status. The call that waits in the server (the kernel
// waits for a request a FUSE server has taken, deaf to signals) is left to a task outside the
// program, which ends once the server answers. Meanwhile the program's store and locks are
// free: the local file of the copy is no longer held, and another copy runs. The partial file is an
// exact start of the source and the job stays pending; the same command resumes it to an exact
// copy.
//
// A share named through a local link is a share all the same.
void TestCliFreeze::signalDuringFreeze_data() {
    QTest::addColumn<bool>("frozenSource");
    QTest::addColumn<int>("signal");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<Via>("via");
    QTest::newRow("source, Ctrl-C") << true << int(SIGINT) << 130 << Via::Mount;
    QTest::newRow("source, SIGTERM") << true << int(SIGTERM) << 143 << Via::Mount;
    QTest::newRow("target, Ctrl-C") << false << int(SIGINT) << 130 << Via::Mount;
    QTest::newRow("target, SIGTERM") << false << int(SIGTERM) << 143 << Via::Mount;
    QTest::newRow("source in a linked folder, Ctrl-C")
        << true << int(SIGINT) << 130 << Via::LinkedFolder;
    QTest::newRow("source a link, SIGTERM") << true << int(SIGTERM) << 143 << Via::LinkedItself;
    QTest::newRow("target in a linked folder, Ctrl-C")
        << false << int(SIGINT) << 130 << Via::LinkedFolder;
    QTest::newRow("target folder a link, SIGTERM")
        << false << int(SIGTERM) << 143 << Via::LinkedItself;
}

void TestCliFreeze::signalDuringFreeze() {
    QFETCH(bool, frozenSource);
    QFETCH(int, signal);
    QFETCH(int, exitCode);
    QFETCH(Via, via);
    FrozenShare share(frozenSource, {"--freeze-at=" + QString::number(kFreezeAt)}, via);
    if (!share.mount->mounted()) QSKIP(qPrintable(share.mount->error()));
    // Its standard output is a pipe of the test's own, as a script's "$(ferrymax-cli ...)".
    int output[2];
    QCOMPARE(::pipe2(output, O_CLOEXEC), 0);
    QProcess copy;
    copy.setWorkingDirectory(share.f.env.root());
    copy.setChildProcessModifier([writeEnd = output[1]] { ::dup2(writeEnd, STDOUT_FILENO); });
    copy.start(CliProgram(), share.Args());
    ::close(output[1]);
    const auto closeOutput = qScopeGuard([&] { ::close(output[0]); });
    QVERIFY(copy.waitForStarted());
    QVERIFY(share.mount->WaitUntilFrozen(30000));
    // The call is on its way into the frozen server.
    QTest::qWait(300);
    const QList<qint64> tasks = ChildrenOfThreads(copy.processId());
    QByteArray err;
    const qint64 took = StopBySignal(copy, signal, &err);
    QVERIFY2(took < 1000, qPrintable(QString::number(took) + " ms: " + err));
    // It ends within a second too; the limit leaves a few seconds of margin for a loaded
    // machine, far below the time the share stays frozen.
    QVERIFY(copy.state() == QProcess::NotRunning || copy.waitForFinished(4000));
    QVERIFY(!share.mount->Thawed());
    QCOMPARE(copy.exitStatus(), QProcess::NormalExit);
    QCOMPARE(copy.exitCode(), exitCode);
    QVERIFY(!tasks.isEmpty());
    QCOMPARE(share.f.PendingSources(), QStringList{share.source});
    // The local file of the copy (the partial file, or the source) is no longer held, and the
    // script reading the output sees its end.
    QVERIFY(!platform::IsLockedElsewhere(frozenSource ? share.Target() + ".pt" : share.source));
    QVERIFY(OutputEnds(output[0], 4000));

    const QString other = share.f.src + "/other.bin";
    WriteTestFile(other, PatternBytes(4096, 3));
    const ProgramRun next = RunCli({other, share.f.out}, share.f.env.root());
    QVERIFY(next.finished);
    QCOMPARE(next.exitCode, 0);
    QVERIFY(ReadTestFile(share.f.out + "/other.bin") == PatternBytes(4096, 3));
    QVERIFY(!share.mount->Thawed());

    QVERIFY(share.mount->Thaw());
    QVERIFY(WaitUntilEnded(tasks, 30000));
    const QByteArray partial = ReadTestFile(share.Target() + ".pt");
    QVERIFY(partial.size() > 0 && partial.size() < kSize);
    QVERIFY(partial == share.data.left(partial.size()));
    QVERIFY(!QFile::exists(share.Target()));
    QCOMPARE(share.f.PendingSources(), QStringList{share.source});

    const ProgramRun again = RunCli(share.Args(), share.f.env.root());
    QVERIFY(again.finished);
    QCOMPARE(again.exitCode, 0);
    QVERIFY2(
        again.err.contains("] Докачиваем " + QFileInfo(share.source).fileName().toUtf8() + '\n'),
        again.err.constData());
    QVERIFY(ReadTestFile(share.Target()) == share.data);
    QVERIFY(!QFile::exists(share.Target() + ".pt"));
    QVERIFY(share.f.PendingSources().isEmpty());
}

// The server freezes in the middle of a run of sector reads that the passes make with one
// call, where they come back to a place the copy skipped between two unreadable sectors:
// Ctrl-C ends the copy within a second, the share still frozen, and nothing the run read
// before the freeze is written (the partial file holds zeros there, and its map leaves all
// of it to scrape). The same command then rescues every readable sector.
void TestCliFreeze::signalDuringFrozenPasses() {
    constexpr qint64 kBad = 1 << 20;                  // and the sector 128 KiB after it
    constexpr qint64 kScraped = kBad + 512;           // where the run of sector reads starts
    constexpr qint64 kFrozen = kScraped + 100 * 512;  // a sector the copy skipped
    const QString bad = QString("--bad-read=%1-%2");
    FrozenShare share(true, {bad.arg(kBad).arg(kBad + 511),
                             bad.arg(kBad + (128 << 10)).arg(kBad + (128 << 10) + 511),
                             "--freeze-in=" + QString::number(kFrozen)});
    if (!share.mount->mounted()) QSKIP(qPrintable(share.mount->error()));
    QProcess copy;
    copy.setWorkingDirectory(share.f.env.root());
    copy.start(CliProgram(), share.Args());
    QVERIFY(copy.waitForStarted());
    QVERIFY(share.mount->WaitUntilFrozen(30000));
    QTest::qWait(300);
    const QList<qint64> tasks = ChildrenOfThreads(copy.processId());
    QByteArray err;
    const qint64 took = StopBySignal(copy, SIGINT, &err);
    QVERIFY2(took < 1000, qPrintable(QString::number(took) + " ms: " + err));
    QVERIFY(copy.state() == QProcess::NotRunning || copy.waitForFinished(4000));
    QCOMPARE(copy.exitCode(), 130);
    QVERIFY(!share.mount->Thawed());
    const QByteArray partial = ReadTestFile(share.Target() + ".pt");
    QCOMPARE(partial.size(), kSize);
    QVERIFY(partial.left(kBad) == share.data.left(kBad));
    QVERIFY(partial.mid(kScraped, kFrozen - kScraped) == QByteArray(kFrozen - kScraped, '\0'));
    const auto hex = [](qint64 n) {
        return "0x" + QByteArray::number(n, 16).toUpper().rightJustified(8, '0');
    };
    const QByteArray unscraped =
        hex(kScraped) + "  " + hex(kBad + (128 << 10) - kScraped) + "  /\n";
    const QByteArray map = ReadTestFile(share.Target() + ".pt.map");
    QVERIFY2(map.contains(unscraped), map.constData());
    QCOMPARE(share.f.PendingSources(), QStringList{share.source});

    QVERIFY(share.mount->Thaw());
    QVERIFY(WaitUntilEnded(tasks, 30000));
    const ProgramRun again = RunCli(share.Args(), share.f.env.root());
    QVERIFY(again.finished);
    QCOMPARE(again.exitCode, 3);
    QByteArray expected = share.data;
    for (const qint64 at : {kBad, kBad + (128 << 10)})
        expected.replace(at, 512, QByteArray(512, '\0'));
    QVERIFY(ReadTestFile(share.Target()) == expected);
}

// A tree copied to the share, whose server freezes while the copy makes (or opens) a folder of
// the tree there: the signal is answered within a second with the share still frozen,
// nothing is written, the job stays pending, and once the share answers again the same
// command copies the tree exactly.
void TestCliFreeze::signalWhileFolderFreezes_data() {
    QTest::addColumn<bool>("folderThere");
    QTest::addColumn<int>("signal");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("folder made, Ctrl-C") << false << int(SIGINT) << 130;
    QTest::newRow("folder opened, SIGTERM") << true << int(SIGTERM) << 143;
}

void TestCliFreeze::signalWhileFolderFreezes() {
    QFETCH(bool, folderThere);
    QFETCH(int, signal);
    QFETCH(int, exitCode);
    CliFixture f;
    const QString backing = f.env.makeFolder("backing");
    const QString mnt = f.env.makeFolder("mnt");
    const QString work = f.env.makeFolder("work");
    QDir().mkpath(backing + (folderThere ? "/out/tree/sub" : "/out"));
    const QByteArray data = PatternBytes(64 << 10, 9);
    const QString source = f.src + "/tree/sub/file.bin";
    QDir().mkpath(f.src + "/tree/sub");
    WriteTestFile(source, data);
    FaultFsMount mount(backing, mnt, {"--freeze-at-folder=/out/tree/sub"});
    if (!mount.mounted()) QSKIP(qPrintable(mount.error()));
    const QStringList args = {"-r", f.src + "/tree", mnt + "/out"};
    QProcess copy;
    copy.setWorkingDirectory(work);
    copy.start(CliProgram(), args);
    QVERIFY(copy.waitForStarted());
    QVERIFY(mount.WaitUntilFrozen(30000));
    QTest::qWait(300);
    QByteArray err;
    const qint64 took = StopBySignal(copy, signal, &err);
    QVERIFY2(took < 1000, qPrintable(QString::number(took) + " ms: " + err));
    QVERIFY(copy.state() == QProcess::NotRunning || copy.waitForFinished(4000));
    QCOMPARE(copy.exitCode(), exitCode);
    QVERIFY(!mount.Thawed());
    // The job: the file and the sub-folder it goes to.
    QCOMPARE(f.PendingSources(), QStringList{source + "  \\tree/sub/"});

    QVERIFY(mount.Thaw());
    // The folder's late creation is all that happened there; nothing was written anywhere.
    QVERIFY(FilesBelow(backing).isEmpty());
    QVERIFY(QDir(work).isEmpty());
    QVERIFY(ReadTestFile(source) == data);
    const ProgramRun again = RunCli(args, work);
    QVERIFY(again.finished);
    QCOMPARE(again.exitCode, 0);
    QVERIFY(ReadTestFile(backing + "/out/tree/sub/file.bin") == data);
    QVERIFY(f.PendingSources().isEmpty());
}

// A freeze of two seconds that ends by itself: the copy goes on and ends exact.
void TestCliFreeze::freezeThatEndsByItself() {
    FrozenShare share(true, {"--freeze-at=" + QString::number(kFreezeAt), "--freeze-for=2"});
    if (!share.mount->mounted()) QSKIP(qPrintable(share.mount->error()));
    const ProgramRun run = RunCli(share.Args(), share.f.env.root());
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 0);
    QVERIFY(share.mount->Thawed());
    QVERIFY(ReadTestFile(share.Target()) == share.data);
    QVERIFY(share.f.PendingSources().isEmpty());
}

// On a terminal, after ten seconds without an answer the progress line names the file that
// does not answer and counts the seconds; when the share answers again the copy goes on to
// an exact end.
void TestCliFreeze::notAnsweringIsSaid() {
    FrozenShare share(true, {"--freeze-at=" + QString::number(kFreezeAt)});
    if (!share.mount->mounted()) QSKIP(qPrintable(share.mount->error()));
    PtyProgram copy;
    QVERIFY(copy.Start(CliProgram(), share.Args(), share.f.env.root()));
    QVERIFY(share.mount->WaitUntilFrozen(30000));
    QVERIFY2(copy.WaitForOutput("share.bin не отвечает 10 с", 30000), copy.output().constData());
    QVERIFY2(copy.WaitForOutput("share.bin не отвечает 12 с", 10000), copy.output().constData());
    QVERIFY(share.mount->Thaw());
    QCOMPARE(copy.Finish(60000), 0);
    QVERIFY(ReadTestFile(share.Target()) == share.data);
    QVERIFY(share.f.PendingSources().isEmpty());
}

QTEST_GUILESS_MAIN(TestCliFreeze)
#include "test_cli_freeze.moc"
