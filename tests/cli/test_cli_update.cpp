// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

// ferrymax-cli run again over what it copied before, as a nightly backup does: the update
// mode leaves what is up to date, copies anew what changed and resumes what was cut; a
// resume never reports a changed source as copied; a skip tells a file already there from
// one that was not copied.

#include "cli_fixture.h"
#include "platform/file_api.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>
#include <QtTest>

namespace {

const QStringList kTree{"t/a.bin", "t/b.bin", "t/sub/c.bin"};

// Waits until a file written now gets a later change time than path has, so that a change
// made afterwards is later for the program too, whatever the granularity of the clock.
bool WaitForLaterChangeTime(const QString& path, const QString& scratch) {
    const qint64 before = platform::StampOfName(path).changed;
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        WriteTestFile(scratch, "x");
        if (platform::StampOfName(scratch).changed > before) return true;
        QThread::msleep(1);
    }
    return false;
}

// Writes bytes into the file at offset, keeping its size.
void Overwrite(const QString& path, qint64 offset, const QByteArray& bytes) {
    QByteArray content = ReadTestFile(path);
    content.replace(offset, bytes.size(), bytes);
    WriteTestFile(path, content);
}

// The complete target becomes a partial file of its first `size` bytes.
void CutToPartial(const QString& target, qint64 size) {
    WriteTestFile(target + ".pt", ReadTestFile(target).left(size));
    QFile::remove(target);
}

}  // namespace

class TestCliUpdate : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void update_data();
    void update();
    void resumeOfChangedSource_data();
    void resumeOfChangedSource();
};

void TestCliUpdate::initTestCase() {
    QVERIFY2(QFile::exists(CliProgram()), qPrintable(CliProgram()));
}

// A tree is copied with --exists=update, then one change is made to a.bin (its source or
// what the first run left of it) and the same command runs again: it ends with 0 and an
// empty queue, every target equals its source, a.bin's report line says what was done,
// and every other target is untouched (the same file, size and times), named up to date.
void TestCliUpdate::update_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("lines");  // expected on standard error, in this order

    const QString rewrite = "] Перезаписываем a.bin\n";
    const QString resume = "] Докачиваем a.bin\n";
    QTest::newRow("nothing changed") << "" << QStringList{"] Без изменений a.bin\n"};
    QTest::newRow("source changed in the middle, same size")
        << "source middle" << QStringList{rewrite, "Файл скопирован!"};
    QTest::newRow("source appended to") << "source appended" << QStringList{rewrite};
    QTest::newRow("target's time changed") << "target time" << QStringList{rewrite};
    QTest::newRow("target cut to a partial file")
        << "partial" << QStringList{resume, "Файл скопирован!"};
    QTest::newRow("partial file differs at its last whole block")
        << "partial differs" << QStringList{resume, rewrite, "Файл скопирован!"};
    QTest::newRow("partial file larger than the source")
        << "partial larger" << QStringList{rewrite};
    QTest::newRow("source changed after the partial file was written")
        << "partial, source changed" << QStringList{rewrite, "Файл скопирован!"};
}

void TestCliUpdate::update() {
    QFETCH(QString, change);
    QFETCH(QStringList, lines);
    CliFixture f;
    for (int i = 0; i < kTree.size(); ++i) WriteTestFile(f.src + "/" + kTree[i], ContentOf(i));
    const QStringList args{"-r", "--exists=update", "{src}/t", "{out}"};
    const ProgramRun first = f.Run(args);
    QVERIFY(first.finished);
    QCOMPARE(first.exitCode, 0);

    const QString source = f.src + "/t/a.bin";
    const QString target = f.out + "/t/a.bin";
    QVERIFY(WaitForLaterChangeTime(target, f.env.root() + "/clock"));
    if (change == "source middle") {
        Overwrite(source, 2500, "changed");
    } else if (change == "source appended") {
        WriteTestFile(source, ReadTestFile(source) + "more");
    } else if (change == "target time") {
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::fromSecsSinceEpoch(1000000000),
                                 QFileDevice::FileModificationTime));
    } else if (change == "partial") {
        CutToPartial(target, 3000);
    } else if (change == "partial differs") {
        CutToPartial(target, 3000);
        Overwrite(target + ".pt", 2100, "not the source's");
    } else if (change == "partial larger") {
        WriteTestFile(target + ".pt", ReadTestFile(target) + "beyond the source");
        QFile::remove(target);
    } else if (change == "partial, source changed") {
        CutToPartial(target, 3000);
        QVERIFY(WaitForLaterChangeTime(target + ".pt", f.env.root() + "/clock"));
        Overwrite(source, 100, "changed");
    }
    QMap<QString, platform::FileStamp> before;
    for (const QString& name : kTree) before[name] = platform::StampOfName(f.out + "/" + name);

    const ProgramRun run = f.Run(args);
    QVERIFY(run.finished);
    const QString err = QString::fromUtf8(run.err);
    QVERIFY2(run.exitCode == 0, qPrintable(err));
    QCOMPARE(f.PendingSources(), QStringList{});
    QCOMPARE(FilesBelow(f.out + "/t"), QStringList({"a.bin", "b.bin", "sub/c.bin"}));
    qsizetype at = 0;
    for (const QString& line : lines) {
        at = err.indexOf(line, at);
        QVERIFY2(at >= 0, qPrintable(line + " not in:\n" + err));
    }
    for (const QString& name : kTree) {
        QCOMPARE(ReadTestFile(f.out + "/" + name), ReadTestFile(f.src + "/" + name));
        if (name == "t/a.bin") continue;
        QVERIFY2(platform::StampOfName(f.out + "/" + name) == before[name], qPrintable(name));
        QVERIFY2(err.contains("] Без изменений " + QFileInfo(name).fileName() + "\n"),
                 qPrintable(err));
    }
    if (change.isEmpty()) {
        QVERIFY(platform::StampOfName(target) == before["t/a.bin"]);
        QVERIFY2(!err.contains("Файл скопирован!"), qPrintable(err));
    }
}

// A resume (--exists=resume) after the source changed in the middle, keeping its size,
// since the target or its partial file was written: the check of the last whole block
// finds nothing, the change time tells. The file is never reported copied, what is there
// stays as it was, the job stays pending and the status is 2. An unchanged source is
// resumed as before.
void TestCliUpdate::resumeOfChangedSource_data() {
    QTest::addColumn<bool>("partial");
    QTest::addColumn<bool>("sourceChanged");

    QTest::newRow("complete target, source changed") << false << true;
    QTest::newRow("partial file, source changed") << true << true;
    QTest::newRow("complete target, source unchanged") << false << false;
    QTest::newRow("partial file, source unchanged") << true << false;
}

void TestCliUpdate::resumeOfChangedSource() {
    QFETCH(bool, partial);
    QFETCH(bool, sourceChanged);
    CliFixture f;
    const QString source = f.src + "/a.bin";
    const QString target = f.out + "/a.bin";
    WriteTestFile(source, PatternBytes(20000, 3));
    const QStringList args{"--exists=resume", "{src}/a.bin", "{out}"};
    QCOMPARE(f.Run(args).exitCode, 0);
    if (partial) CutToPartial(target, 12000);
    const QString existing = partial ? target + ".pt" : target;
    const QByteArray left = ReadTestFile(existing);
    QVERIFY(WaitForLaterChangeTime(existing, f.env.root() + "/clock"));
    if (sourceChanged) Overwrite(source, 5000, "changed in the middle");

    const ProgramRun run = f.Run(args);
    QVERIFY(run.finished);
    const QString err = QString::fromUtf8(run.err);
    if (!sourceChanged) {
        QVERIFY2(run.exitCode == 0 && err.contains("Файл скопирован!"), qPrintable(err));
        QCOMPARE(ReadTestFile(target), ReadTestFile(source));
        return;
    }
    QVERIFY2(run.exitCode == 2, qPrintable(err));
    QVERIFY2(!err.contains("Файл скопирован!"), qPrintable(err));
    QVERIFY2(
        err.contains("Файл " + source + " изменился после записи " + existing + ", пропускаем!"),
        qPrintable(err));
    QCOMPARE(ReadTestFile(existing), left);
    QCOMPARE(QFile::exists(partial ? target : target + ".pt"), false);
    QCOMPARE(f.PendingSources(), QStringList{source});
}

QTEST_GUILESS_MAIN(TestCliUpdate)
#include "test_cli_update.moc"
