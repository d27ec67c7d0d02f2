// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A stop signal during a copy of ferrymax-cli, and the same command again.

#include "cli_fixture.h"

#include <QProcess>
#include <QtTest>

#include <csignal>

class TestCliStop : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void signalStopsAndSameCommandResumes_data();
    void signalStopsAndSameCommandResumes();
    void killedTreeRunKeepsEveryFileNotCopied();
};

void TestCliStop::initTestCase() {
    QVERIFY2(QFile::exists(CliProgram()), qPrintable(CliProgram()));
}

// Two files, the first large and slowed down by the speed limit. The signal comes while the
// first is copied: it stops at its next block with its partial file (the source's first
// bytes, nothing else) and its pending job, the second file is not started, and the exit
// status tells the signal. The same command again resumes the first and copies both
// exactly. The speed ticks of the run never write the settings, and the program keeps no
// file of its own in the temporary folder, not even when it is killed.
// SIGHUP (a terminal that went away) stops it as SIGTERM does.
void TestCliStop::signalStopsAndSameCommandResumes_data() {
    QTest::addColumn<int>("signal");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("SIGINT") << int(SIGINT) << 130;
    QTest::newRow("SIGTERM") << int(SIGTERM) << 143;
    QTest::newRow("SIGHUP") << int(SIGHUP) << 129;
    QTest::newRow("SIGKILL") << int(SIGKILL) << -1;
}

void TestCliStop::signalStopsAndSameCommandResumes() {
    QFETCH(int, signal);
    QFETCH(int, exitCode);
    CliFixture f;
    const QByteArray big = PatternBytes(8 << 20, 3);
    WriteTestFile(f.src + "/большой файл.bin", big);
    WriteTestFile(f.src + "/small.bin", ContentOf(1));
    const QStringList args = f.Expand({"--limit=4096", "-b", "32768", "--exists=resume",
                                       "{src}/большой файл.bin", "{src}/small.bin", "{out}"});
    const QString target = f.out + "/большой файл.bin";

    const QString temporary = f.env.makeFolder("tmp");
    QProcess copy;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TMPDIR", temporary);
    copy.setProcessEnvironment(environment);
    copy.setWorkingDirectory(f.env.root());
    copy.start(CliProgram(), args);
    QVERIFY(copy.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(target + ".pt").size() > 0, 30000);
    ::kill(pid_t(copy.processId()), signal);
    QVERIFY(copy.waitForFinished(30000));
    QCOMPARE(QDir(temporary).isEmpty(), true);
    if (signal != SIGKILL) {
        QCOMPARE(copy.exitStatus(), QProcess::NormalExit);
        QCOMPARE(copy.exitCode(), exitCode);
        QVERIFY(copy.readAllStandardError().contains("] Процесс копирования прерван!\n"));
    }
    const QByteArray partial = ReadTestFile(target + ".pt");
    QVERIFY(partial.size() > 0 && partial.size() < big.size());
    QCOMPARE(partial, big.left(partial.size()));
    QVERIFY(!QFile::exists(target));
    QVERIFY(!QFile::exists(f.out + "/small.bin"));
    QCOMPARE(f.PendingSources(), (QStringList{f.src + "/большой файл.bin", f.src + "/small.bin"}));

    const ProgramRun again = RunCli(args, f.env.root(), {"TMPDIR=" + temporary});
    QVERIFY(again.finished);
    QCOMPARE(again.exitCode, 0);
    QVERIFY(again.err.contains("] Докачиваем большой файл.bin\n"));
    QCOMPARE(ReadTestFile(target), big);
    QCOMPARE(ReadTestFile(f.out + "/small.bin"), ContentOf(1));
    QCOMPARE(FilesBelow(f.out), (QStringList{"small.bin", "большой файл.bin"}));
    QCOMPARE(f.PendingSources(), QStringList{});
    QVERIFY(!QFile::exists(f.SettingsPath()));
    QCOMPARE(QDir(temporary).isEmpty(), true);
}

// A tree of ten files copied with -r, slowed down by the speed limit, and SIGTERM while a
// file is copied: every file not yet copied is a pending job (the scan's files all reach the
// store when the scan ends), and the same command again copies the whole tree.
void TestCliStop::killedTreeRunKeepsEveryFileNotCopied() {
    CliFixture f;
    QStringList names;
    for (int i = 0; i < 10; ++i) {
        names << QString("T/файл %1.bin").arg(i);
        WriteTestFile(f.src + "/" + names.last(), PatternBytes(400 << 10, quint32(i + 1)));
    }
    const QStringList args =
        f.Expand({"--limit=512", "-b", "32768", "--exists=resume", "-r", "{src}/T", "{out}"});

    QProcess copy;
    copy.setWorkingDirectory(f.env.root());
    copy.start(CliProgram(), args);
    QVERIFY(copy.waitForStarted());
    const auto partialWritten = [&] {
        for (const QString& file : FilesBelow(f.out))
            if (file.endsWith(".pt") && QFileInfo(f.out + "/" + file).size() > 0) return true;
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(partialWritten(), 30000);
    ::kill(pid_t(copy.processId()), SIGTERM);
    QVERIFY(copy.waitForFinished(30000));
    QCOMPARE(copy.exitCode(), 143);

    QStringList notCopied;
    for (const QString& name : names)
        if (!QFile::exists(f.out + "/" + name)) notCopied << f.src + "/" + name;
    QVERIFY(notCopied.size() >= 1);
    QStringList pending;
    for (const QString& entry : f.PendingSources()) pending << entry.section("  \\", 0, 0);
    pending.sort();
    notCopied.sort();
    QCOMPARE(pending, notCopied);

    const ProgramRun again = RunCli(args, f.env.root());
    QVERIFY(again.finished);
    QCOMPARE(again.exitCode, 0);
    QStringList all = names;
    all.sort();
    QCOMPARE(FilesBelow(f.out), all);
    for (const QString& name : names)
        QCOMPARE(ReadTestFile(f.out + "/" + name), ReadTestFile(f.src + "/" + name));
    QCOMPARE(f.PendingSources(), QStringList{});
}

QTEST_GUILESS_MAIN(TestCliStop)
#include "test_cli_stop.moc"
