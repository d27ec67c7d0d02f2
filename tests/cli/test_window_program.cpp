// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The window program ferrymax as scripts meet it: --help and --version answered without a
// window, the exit status when it ends by itself after the copy it started, and its end by
// the close box while a share it copies from is frozen.

#include "app/app_context.h"
#include "app/settings_store.h"
#include "cli_fixture.h"
#include "mounts.h"
#include "processes.h"
#include "virtual_display.h"

#include <QElapsedTimer>
#include <QStandardPaths>
#include <QtTest>

class TestWindowProgram : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void answersWithoutWindow_data();
    void answersWithoutWindow();
    void exitStatusAfterAutostartedRun_data();
    void exitStatusAfterAutostartedRun();
    void closeBoxDuringAFreeze();
};

namespace {

// The window program must not be able to reach any display.
const QStringList kNoDisplay{"QT_QPA_PLATFORM=", "DISPLAY=", "WAYLAND_DISPLAY="};
const QStringList kOffscreen{"QT_QPA_PLATFORM=offscreen"};

// The visible window of the program pid on the display of environment, as xdotool names it;
// "" while it has none.
QString ProgramWindow(const QString& xdotool, const QProcessEnvironment& environment, qint64 pid) {
    QProcess search;
    search.setProcessEnvironment(environment);
    search.start(xdotool, {"search", "--onlyvisible", "--pid", QString::number(pid)});
    if (!search.waitForFinished(10000)) return QString();
    return QString::fromLatin1(search.readAllStandardOutput()).split('\n').first().trimmed();
}

}  // namespace

void TestWindowProgram::initTestCase() {
    QVERIFY2(QFile::exists(WindowProgram()), qPrintable(WindowProgram()));
}

void TestWindowProgram::answersWithoutWindow_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("outTexts");

    QTest::newRow("--help") << QStringList{"--help"}
                            << QStringList{"Usage: ferrymax [LIST.dl | TARGET.pt | +st FILE...]\n",
                                           "ferrymax-cli"};
    QTest::newRow("--version") << QStringList{"--version"}
                               << QStringList{"Ferrymax " + VersionText() + "\n"};
}

void TestWindowProgram::answersWithoutWindow() {
    QFETCH(QStringList, args);
    QFETCH(QStringList, outTexts);
    CliFixture f;
    const ProgramRun run = RunProgram(WindowProgram(), args, f.env.root(), kNoDisplay);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 0);
    for (const QString& text : outTexts)
        QVERIFY2(QString::fromUtf8(run.out).contains(text), run.out.constData());
    // No window came up, so the first start's set-up never ran either.
    QVERIFY(!QFile::exists(f.SettingsPath()));
    QVERIFY(!QFile::exists(f.StorePath()));
}

// A directive file with copy=1 and closeonexit=1, or Send To with Autostart and Autoclose,
// starts a copy at once and ends the program after it: 0 when every ticked job was copied,
// 2 otherwise. An older pending job that comes back unticked is no job of that run.
void TestWindowProgram::exitStatusAfterAutostartedRun_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("list");  // the directive file {root}/list.dl, when not empty
    QTest::addColumn<bool>("sendToAutoclose");
    QTest::addColumn<bool>("olderJob");
    QTest::addColumn<int>("exitCode");

    const QString end = "out {out}\ncopy=1\ncloseonexit=1\n";
    QTest::newRow("directive file, all copied")
        << QStringList{"{root}/list.dl"} << "addfile {src}/a.bin\naddfile {src}/b.bin\n" + end
        << false << false << 0;
    QTest::newRow("directive file, a missing file")
        << QStringList{"{root}/list.dl"} << "addfile {src}/a.bin\naddfile {src}/none.bin\n" + end
        << false << false << 2;
    QTest::newRow("directive file, an existing target skipped")
        << QStringList{"{root}/list.dl"}
        << "setdefaultaction skip\naddfile {src}/a.bin\naddfile {src}/exists.bin\n" + end << false
        << false << 2;
    QTest::newRow("directive file, an older unticked job")
        << QStringList{"{root}/list.dl"} << "addfile {src}/a.bin\n" + end << false << true << 0;
    QTest::newRow("Send To, all copied")
        << QStringList{"+st", "{src}/a.bin", "{src}/b.bin"} << "" << true << false << 0;
    QTest::newRow("Send To, a missing file")
        << QStringList{"+st", "{src}/a.bin", "{src}/none.bin"} << "" << true << false << 2;
}

void TestWindowProgram::exitStatusAfterAutostartedRun() {
    QFETCH(QStringList, args);
    QFETCH(QString, list);
    QFETCH(bool, sendToAutoclose);
    QFETCH(bool, olderJob);
    QFETCH(int, exitCode);
    CliFixture f;
    WriteTestFile(f.src + "/a.bin", ContentOf(0));
    WriteTestFile(f.src + "/b.bin", ContentOf(1));
    WriteTestFile(f.src + "/exists.bin", ContentOf(2));
    WriteTestFile(f.out + "/exists.bin", "older");
    if (!list.isEmpty()) WriteTestFile(f.env.root() + "/list.dl", f.Expand(list).toUtf8());
    SettingsStore settings(f.SettingsPath());
    settings.Write("Outpath", f.out);
    if (sendToAutoclose) {
        settings.Write("Autostart", "True");
        settings.Write("Autoclose", "True");
    }
    if (olderJob) {
        PendingJobStore store(f.StorePath());
        store.RecordPendingJob(f.src + "/b.bin", QString());
    }

    const ProgramRun run = RunProgram(WindowProgram(), f.Expand(args), f.env.root(), kOffscreen);
    QVERIFY2(run.finished, "the program did not end by itself");
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(ReadTestFile(f.out + "/a.bin"), ContentOf(0));
    QCOMPARE(ReadTestFile(f.out + "/exists.bin"), QByteArray("older"));
}

// The share the window copies from freezes (the fault file system of the tests holds every
// call from a chosen byte on, as a share whose server was stopped), and the user closes the
// window with the window manager (openbox, under a virtual X server): the program ends within
// a second, the share still frozen, and the call that waits in it is left to a task outside
// the program. Once the share answers, that task ends, the partial file is an exact start of
// the source, and the console program resumes the job kept to an exact copy.
void TestWindowProgram::closeBoxDuringAFreeze() {
    const QString openbox = QStandardPaths::findExecutable("openbox");
    const QString xdotool = QStandardPaths::findExecutable("xdotool");
    if (openbox.isEmpty() || xdotool.isEmpty())
        QSKIP("openbox and xdotool are needed to close the window as a user does");
    CliFixture f;
    const QString backing = f.env.makeFolder("backing");
    const QString mnt = f.env.makeFolder("mnt");
    const QByteArray data = PatternBytes(8 << 20, 5);
    WriteTestFile(backing + "/share.bin", data);
    FaultFsMount share(backing, mnt, {"--freeze-at=" + QString::number(3 << 20)});
    if (!share.mounted()) QSKIP(qPrintable(share.error()));
    VirtualDisplay display("1024x768x24");
    if (!display.started()) QSKIP("no virtual X server (Xvfb) starts here");
    QProcessEnvironment environment = display.environment();
    environment.remove("DBUS_SESSION_BUS_ADDRESS");
    QProcess manager;
    const ProcessGuard managerGuard{manager};
    manager.setProcessEnvironment(environment);
    manager.start(openbox, {});
    QVERIFY(manager.waitForStarted());
    WriteTestFile(f.env.root() + "/list.dl",
                  f.Expand("addfile " + mnt + "/share.bin\nout {out}\ncopy=1\n").toUtf8());

    QProcess program;
    const ProcessGuard programGuard{program};
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(f.env.root());
    program.start(WindowProgram(), {f.env.root() + "/list.dl"});
    QVERIFY(program.waitForStarted());
    QVERIFY(share.WaitUntilFrozen(30000));
    // The call is on its way into the frozen share.
    QTest::qWait(300);
    const QList<qint64> tasks = ChildrenOfThreads(program.processId());
    QString window;
    QTRY_VERIFY_WITH_TIMEOUT(
        !(window = ProgramWindow(xdotool, environment, program.processId())).isEmpty(), 30000);
    QElapsedTimer closed;
    closed.start();
    QProcess close;
    close.setProcessEnvironment(environment);
    close.start(xdotool, {"windowactivate", "--sync", window, "key", "--clearmodifiers", "alt+F4"});
    QVERIFY(close.waitForFinished(30000));
    // Within a second; the limit leaves a few seconds of margin for a loaded machine.
    QVERIFY(program.state() == QProcess::NotRunning || program.waitForFinished(4000));
    QVERIFY2(closed.elapsed() < 5000, qPrintable(QString::number(closed.elapsed()) + " ms"));
    QVERIFY(!share.Thawed());
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QVERIFY(!tasks.isEmpty());
    QCOMPARE(f.PendingSources(), QStringList{mnt + "/share.bin"});

    QVERIFY(share.Thaw());
    QVERIFY(WaitUntilEnded(tasks, 30000));
    const QByteArray partial = ReadTestFile(f.out + "/share.bin.pt");
    QVERIFY(partial.size() > 0 && partial.size() < data.size());
    QVERIFY(partial == data.left(partial.size()));
    const ProgramRun resume = RunCli({"--exists=resume", mnt + "/share.bin", f.out}, f.env.root());
    QVERIFY2(resume.exitCode == 0, resume.err.constData());
    QVERIFY(ReadTestFile(f.out + "/share.bin") == data);
    QVERIFY(f.PendingSources().isEmpty());
}

QTEST_GUILESS_MAIN(TestWindowProgram)
#include "test_window_program.moc"
