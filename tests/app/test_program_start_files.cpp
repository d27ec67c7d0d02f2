// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The real program started with something other than a regular file at the place of its
// own files, or with what killed saves left beside them: it starts, copies what a
// directive file asks for and ends by itself, leaving the special files as they were and
// the user's own files alone.

#include "non_regular_files.h"
#include "test_env.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

class TestProgramStartFiles : public QObject {
    Q_OBJECT
  private slots:
    void specialFileAtOwnPlace_data();
    void specialFileAtOwnPlace();
    void staleSaveFilesAreRemovedAtStart();
};

namespace {

constexpr int kProgramTimeoutMs = 60000;

enum Place { kStore = 1, kTopFile = 2, kSettings = 4, kEveryPlace = 7 };

QStringList PlacePaths(const TestEnv& env, int places) {
    QStringList paths;
    if (places & kStore) paths << env.dataHome() + "transact.fmdspec";
    if (places & kTopFile) paths << env.dataHome() + "top.fmd";
    if (places & kSettings) paths << env.configHome() + "Fmx.ini";
    return paths;
}

// Starts the program with a directive file that copies one file and closes, and expects
// it to do that and end by itself.
void ExpectCopiesAndEnds(const TestEnv& env) {
    const QByteArray bytes = PatternBytes(200 * 1024 + 3, 4);
    const QString source = env.root() + "/in/source.bin";
    const QString target = env.root() + "/out";
    WriteTestFile(source, bytes);
    const QString directives = env.root() + "/jobs.dl";
    WriteTestFile(directives, "addfile " + source.toUtf8() + "\r\nout " + target.toUtf8() +
                                  "\r\ncopy=1\r\ncloseonexit=1\r\n");
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(qEnvironmentVariable("FM_BIN_DIR") + "/ferrymax", {directives});
    QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));
    const bool ended = program.waitForFinished(kProgramTimeoutMs);
    if (!ended) {
        program.kill();
        program.waitForFinished();
    }
    QVERIFY2(ended, qPrintable("the program did not end: " + program.readAll()));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QCOMPARE(ReadTestFile(target + "/source.bin"), bytes);
}

}  // namespace

void TestProgramStartFiles::specialFileAtOwnPlace_data() {
    QTest::addColumn<int>("places");
    QTest::addColumn<SpecialKind>("kind");
    QTest::newRow("pipe as the store") << int(kStore) << SpecialKind::Pipe;
    QTest::newRow("pipe as top.fmd") << int(kTopFile) << SpecialKind::Pipe;
    QTest::newRow("pipe as Fmx.ini") << int(kSettings) << SpecialKind::Pipe;
    QTest::newRow("socket at every place") << int(kEveryPlace) << SpecialKind::Socket;
    QTest::newRow("device at every place") << int(kEveryPlace) << SpecialKind::Device;
}

// The special file reads as a file that cannot be read (an empty store, the default Top 5
// rows, the default settings) and is never written through nor replaced.
void TestProgramStartFiles::specialFileAtOwnPlace() {
    QFETCH(int, places);
    QFETCH(SpecialKind, kind);
    TestEnv env;
    const QStringList paths = PlacePaths(env, places);
    for (const QString& path : paths) {
        const QString refused = MakeSpecialFile(kind, path);
        if (!refused.isEmpty()) QSKIP(qPrintable(refused));
    }
    ExpectCopiesAndEnds(env);
    for (const QString& path : paths) QVERIFY2(IsSpecialFile(kind, path), qPrintable(path));
}

void TestProgramStartFiles::staleSaveFilesAreRemovedAtStart() {
    TestEnv env;
    const QStringList stale = {
        env.dataHome() + "transact.fmdspec.fmsave-0badf00d",
        env.dataHome() + "top.fmd.fmsave-1234abcd",
        env.configHome() + "Fmx.ini.fmsave-00c0ffee",
        env.configHome() + "Fmx.ini.fmsave-00c0ffee.lock",
        env.dataHome() + "applications/Ferrymax.desktop.fmsave-99999999",
    };
    const QStringList users = {env.dataHome() + "transact.fmdspec.old",
                               env.configHome() + "Fmx.ini.backup",
                               env.dataHome() + "top.fmd.AbCdEf"};
    for (const QString& path : stale) WriteTestFile(path, "left by a killed save");
    for (const QString& path : users) WriteTestFile(path, "the user's");
    ExpectCopiesAndEnds(env);
    for (const QString& path : stale) QVERIFY2(!QFileInfo::exists(path), qPrintable(path));
    for (const QString& path : users) QCOMPARE(ReadTestFile(path), QByteArray("the user's"));
}

QTEST_GUILESS_MAIN(TestProgramStartFiles)
#include "test_program_start_files.moc"
