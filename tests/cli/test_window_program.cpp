// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The window program ferrymax as scripts meet it: --help and --version answered without a
// window, and the exit status when it ends by itself after the copy it started.

#include "app/app_context.h"
#include "app/settings_store.h"
#include "cli_fixture.h"

#include <QtTest>

class TestWindowProgram : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void answersWithoutWindow_data();
    void answersWithoutWindow();
    void exitStatusAfterAutostartedRun_data();
    void exitStatusAfterAutostartedRun();
};

namespace {

// The window program must not be able to reach any display.
const QStringList kNoDisplay{"QT_QPA_PLATFORM=", "DISPLAY=", "WAYLAND_DISPLAY="};
const QStringList kOffscreen{"QT_QPA_PLATFORM=offscreen"};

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

QTEST_GUILESS_MAIN(TestWindowProgram)
#include "test_window_program.moc"
