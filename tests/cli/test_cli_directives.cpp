// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

// ferrymax-cli running directive files: each directive, the command line over them, and
// files that cannot be read.

#include "cli_fixture.h"

#include <QProcess>
#include <QtTest>

// Runs the command line program as a child process on directive files written for the test, and
// judges each run from outside by its exit status, the files in the target folder, the pending
// jobs and standard error. The rows are plain data with placeholders such as {src}, {out} and
// {root}, which are expanded only once a test function has built its own CliFixture, so rows share
// no files or jobs. Two further tests cover list paths that cannot be read and the example backup
// script.
class TestCliDirectives : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void directives_data();
    void directives();
    void unreadableDirectiveFile_data();
    void unreadableDirectiveFile();
    void exampleNightlyBackup();
};

namespace {

// The sources every row may name; the n-th has ContentOf(n).
const QStringList kSources{"a.bin", "b.bin", "c.bin", "отчёт за год.odt"};

// The bytes an older partial file or target holds in the rows that need one.
// An older file of a.bin's name: other bytes but for its last whole 512-byte block, which
// is a.bin's, as a resume compares it.
QByteArray Older() {
    // 1500 bytes hold two whole 512-byte blocks (0 to 1023) and a tail of 476. Bytes 512 to 1023
    // are then taken from a.bin, so a resume with 512-byte blocks finds block 1 equal and goes on
    // at byte 1024, while block 0 still shows that the file is the older one.
    QByteArray older = PatternBytes(1500, 9);
    return older.replace(512, 512, ContentOf(0).mid(512, 512));
}

}  // namespace

// Qt Test runs this first and skips the other tests if it fails, so a program that was not built
// gives one clear message with its path.
void TestCliDirectives::initTestCase() {
    QVERIFY2(QFile::exists(CliProgram()), qPrintable(CliProgram()));
}

// Every row writes the directive file {root}/list.dl and runs "-l {root}/list.dl" with the
// row's other arguments. Then: the exit status; the files of the target folder are exactly
// the copied sources (a.bin with expectedA's bytes where the row gives them); the pending
// jobs are those named; each expected text is on standard error, and the forbidden one not.
void TestCliDirectives::directives_data() {
    // The values streamed into a row must follow this column order, and directives() fetches them
    // by these names and types.
    QTest::addColumn<QString>("list");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("olderJob");     // the store holds a job of an earlier start
    QTest::addColumn<QString>("existing");  // a file of Older() in {out} beforehand
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QStringList>("copied");
    QTest::addColumn<QByteArray>("expectedA");  // null: a.bin as its source
    QTest::addColumn<QStringList>("pending");
    QTest::addColumn<QStringList>("errTexts");
    // An empty text here means that nothing is checked for absence.
    QTest::addColumn<QString>("errAbsent");

    const QByteArray source = ContentOf(0);
    // What a resume at byte 1024 leaves: the older file's first two blocks, then a.bin from there
    // on. The differing block 0 tells it apart from a full copy.
    const QByteArray resumedAt1024 = Older().left(1024) + source.mid(1024);
    // Must be the same path as the job directives() records when olderJob is set.
    const QString older = "/elsewhere/older.iso";
    const QStringList none;
    // "Uniknown" is spelled as the program prints it, see the row on unknown directives. With any
    // other spelling the absence check would pass whatever the program reported.
    QTest::newRow("addfile, out, copy=1, closeonexit=1")
        << "addfile {src}/a.bin\naddfile {src}/b.bin\nout {out}\ncopy=1\ncloseonexit=1\n"
        << none << false << "" << 0 << "{out}" << QStringList{"a.bin", "b.bin"} << QByteArray()
        << none << QStringList{"] Файл скопирован!\n"} << "Uniknown";
    QTest::newRow("copy=1 and closeonexit=1 implied")
        << "addfile {src}/a.bin\nout {out}\n"
        << none << false << "" << 0 << "{out}" << QStringList{"a.bin"} << QByteArray() << none
        << none << "Uniknown";
    // b.bin must be neither copied, nor left pending, nor mentioned on standard error.
    QTest::newRow("addfileunchecked is no job")
        << "addfile {src}/a.bin\naddfileunchecked {src}/b.bin\nout {out}\n"
        << none << false << "" << 0 << "{out}" << QStringList{"a.bin"} << QByteArray() << none
        << none << "b.bin";
    QTest::newRow("message") << "message Копирование по списку\naddfile {src}/a.bin\nout {out}\n"
                             << none << false << "" << 0 << "{out}" << QStringList{"a.bin"}
                             << QByteArray() << none << QStringList{"] Копирование по списку\n"}
                             << "Uniknown";
    // With blanks around the equals sign the line is not the copy=1 directive: the name reported
    // is just "copy". Names are reported in small letters, and the exit status stays 0.
    QTest::newRow("unknown directives, and the run goes on")
        << "copy = 1\nCopyAll\naddfile {src}/a.bin\nout {out}\n"
        << none << false << "" << 0 << "{out}" << QStringList{"a.bin"} << QByteArray() << none
        << QStringList{"] !Uniknown directive: copy\n", "] !Uniknown directive: copyall\n"} << "";
    // The older job is there so that breakiflistexist=0 has something it could stop at. The run
    // must go on and leave that job pending.
    QTest::newRow("lines that do nothing")
        << "no comment\ncopy=0\n\ncloseonexit=0\nbreakiflistexist=0\naddfile {src}/a.bin\nout "
           "{out}\n"
        << none << true << "" << 0 << "{out}" << QStringList{"a.bin"} << QByteArray()
        << QStringList{older} << none << "Uniknown";
    QTest::newRow("CR LF lines, a Cyrillic name with blanks, commands in capitals")
        << "ADDFILE {src}/отчёт за год.odt\r\nOut {out}\r\n"
        << none << false << "" << 0 << "{out}" << QStringList{"отчёт за год.odt"} << QByteArray()
        << none << none << "Uniknown";
    // The missing file costs the run its exit status 0 and stays pending, but b.bin, named after
    // it, is still copied.
    QTest::newRow("a missing file among others")
        << "addfile {src}/a.bin\naddfile {src}/none.bin\naddfile {src}/b.bin\nout {out}\n"
        << none << false << "" << 2 << "{out}" << QStringList{"a.bin", "b.bin"} << QByteArray()
        << QStringList{"{src}/none.bin"}
        << QStringList{"] Ошибка чтения данных {src}/none.bin, пропускаем! (нет такого файла)\n"}
        << "";
    // a.bin is listed as copied so that its bytes are compared: they must still be Older(). A skip
    // counts as done, with exit status 0 and no job left.
    QTest::newRow("setdefaultaction skip")
        << "setdefaultaction skip\naddfile {src}/a.bin\nout {out}\n"
        << none << false << "a.bin" << 0 << "{out}" << QStringList{"a.bin"} << Older() << none
        << QStringList{"] {out}/a.bin", " существует!\n",
                       "] Пропускаем a.bin: {out}/a.bin уже есть\n"}
        << "";
    QTest::newRow("setdefaultaction rewrite")
        << "setdefaultaction Rewrite\naddfile {src}/a.bin\nout {out}\n"
        << none << false << "a.bin" << 0 << "{out}" << QStringList{"a.bin"} << QByteArray() << none
        << QStringList{"] Перезаписываем a.bin\n"} << "";
    QTest::newRow("--exists over setdefaultaction")
        << "setdefaultaction skip\naddfile {src}/a.bin\nout {out}\n"
        << QStringList{"--exists=rewrite"} << false << "a.bin" << 0 << "{out}"
        << QStringList{"a.bin"} << QByteArray() << none << none << "";
    // The 1500 bytes of the partial file do not fill one block of 32768, so there is no whole
    // block to compare and the result must be a.bin from its first byte.
    QTest::newRow("setblocksize 32768: the resume starts at block 0")
        << "setblocksize 32768\nsetdefaultaction resume\naddfile {src}/a.bin\nout {out}\n"
        << none << false << "a.bin.pt" << 0 << "{out}" << QStringList{"a.bin"} << QByteArray()
        << none << QStringList{"] Докачиваем a.bin\n"} << "";
    // The bytes show which size was used: 2048 would leave no whole block in 1500 bytes and give a
    // full copy, while 512 resumes at byte 1024.
    QTest::newRow("setblocksize 2048 is 512")
        << "setblocksize 2048\nsetdefaultaction resume\naddfile {src}/a.bin\nout {out}\n"
        << none << false << "a.bin.pt" << 0 << "{out}" << QStringList{"a.bin"} << resumedAt1024
        << none << none << "";
    QTest::newRow("-b over setblocksize")
        << "setblocksize 32768\nsetdefaultaction resume\naddfile {src}/a.bin\nout {out}\n"
        << QStringList{"-b", "512"} << false << "a.bin.pt" << 0 << "{out}" << QStringList{"a.bin"}
        << resumedAt1024 << none << none << "";
    QTest::newRow("breakiflistexist=1 with pending jobs")
        << "breakiflistexist=1\naddfile {src}/a.bin\nout {out}\n"
        << none << true << "" << 2 << "{out}" << none << QByteArray() << QStringList{older}
        << QStringList{"breakiflistexist=1", "nothing was copied"} << "";
    // The run ends at the breakiflistexist line: a.bin, added before it, stays as a pending job,
    // and b.bin, after it, never becomes one. In the row above the line comes first, so only the
    // older job remains.
    QTest::newRow("breakiflistexist=1 after lines that acted")
        << "addfile {src}/a.bin\nbreakiflistexist=1\naddfile {src}/b.bin\nout {out}\n"
        << none << true << "" << 2 << "{out}" << none << QByteArray()
        << QStringList{older, "{src}/a.bin"} << QStringList{"nothing was copied"} << "";
    QTest::newRow("breakiflistexist=1 without pending jobs")
        << "breakiflistexist=1\naddfile {src}/a.bin\nout {out}\n"
        << none << false << "" << 0 << "{out}" << QStringList{"a.bin"} << QByteArray() << none
        << none << "";
    QTest::newRow("breakiflistexist=1 and --no-queue")
        << "breakiflistexist=1\naddfile {src}/a.bin\nout {out}\n"
        << QStringList{"--no-queue"} << true << "" << 0 << "{out}" << QStringList{"a.bin"}
        << QByteArray() << QStringList{older} << none << "";
    // The folder of the out line must not even be created, which the last check in directives()
    // covers.
    QTest::newRow("a FOLDER over out")
        << "addfile {src}/a.bin\nout {root}/elsewhere\n"
        << QStringList{"{out}"} << false << "" << 0 << "{out}" << QStringList{"a.bin"}
        << QByteArray() << none << none << "";
    QTest::newRow("neither out nor FOLDER: the folder of the settings")
        << "addfile {src}/a.bin\n"
        << none << false << "" << 0 << "{root}/home/newfiles" << QStringList{"a.bin"}
        << QByteArray() << none << none << "";
    QTest::newRow("an empty directive file")
        << "" << QStringList{"{out}"} << false << "" << 0 << "{out}" << none << QByteArray() << none
        << QStringList{"ferrymax-cli: Нет выбранных файлов!\n"} << "";
    // The bad folder ends the run with exit status 1, yet the job already added for a.bin stays
    // pending.
    QTest::newRow("out names a file")
        << "addfile {src}/a.bin\nout {src}/b.bin\n"
        << none << false << "" << 1 << "{out}" << none << QByteArray() << QStringList{"{src}/a.bin"}
        << QStringList{"'{src}/b.bin' is not a folder"} << "";
}

void TestCliDirectives::directives() {
    QFETCH(QString, list);
    QFETCH(QStringList, args);
    QFETCH(bool, olderJob);
    QFETCH(QString, existing);
    QFETCH(int, exitCode);
    QFETCH(QString, target);
    QFETCH(QStringList, copied);
    QFETCH(QByteArray, expectedA);
    QFETCH(QStringList, pending);
    QFETCH(QStringList, errTexts);
    QFETCH(QString, errAbsent);
    CliFixture f;
    // All sources are written for each row, whether named or not, so a wrongly copied one would
    // show up as an extra file in the target.
    for (int i = 0; i < kSources.size(); ++i)
        WriteTestFile(f.src + "/" + kSources[i], ContentOf(i));
    WriteTestFile(f.env.root() + "/list.dl", f.Expand(list).toUtf8());
    // The block ends the store's life before the program is started on the same path.
    if (olderJob) {
        PendingJobStore store(f.StorePath());
        store.RecordPendingJob("/elsewhere/older.iso", "/target/older.iso");
    }
    if (!existing.isEmpty()) WriteTestFile(f.out + "/" + existing, Older());

    const ProgramRun run = f.Run(QStringList{"-l", "{root}/list.dl"} + args);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, exitCode);
    const QString folder = f.Expand(target);
    QStringList expectedFiles = copied;
    // After exit status 0 a partial file such as a.bin.pt is not expected, so one left behind
    // fails the comparison.
    if (!existing.isEmpty() && !copied.contains(existing) && exitCode != 0)
        expectedFiles << existing;
    expectedFiles.sort();
    QCOMPARE(FilesBelow(folder), expectedFiles);
    for (const QString& name : copied) {
        // The test is for null and not for empty, as a default QByteArray() in a row stands for
        // the source's own bytes. Those are found by the name's position in kSources.
        const QByteArray expected = name == "a.bin" && !expectedA.isNull()
                                        ? expectedA
                                        : ContentOf(int(kSources.indexOf(name)));
        QCOMPARE(ReadTestFile(folder + "/" + name), expected);
    }
    // The order counts too: the job of the earlier start comes before those this run added.
    QCOMPARE(f.PendingSources(), f.Expand(pending));
    const QString err = QString::fromUtf8(run.err);
    for (const QString& text : f.Expand(errTexts)) QVERIFY2(err.contains(text), qPrintable(err));
    if (!errAbsent.isEmpty()) QVERIFY2(!err.contains(errAbsent), qPrintable(err));
    QVERIFY(!QFile::exists(f.SettingsPath()));
    QVERIFY(!QFileInfo::exists(f.env.root() + "/elsewhere"));
}

// A directive file that cannot be read is exit status 1 with a message, and the program
// neither waits (a pipe is never opened) nor copies anything.
void TestCliDirectives::unreadableDirectiveFile_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing") << "missing";
    QTest::newRow("a folder") << "folder";
    QTest::newRow("a pipe") << "pipe";
}

void TestCliDirectives::unreadableDirectiveFile() {
    QFETCH(QString, kind);
    CliFixture f;
    const QString list = f.env.root() + "/list.dl";
    if (kind == "folder") QVERIFY(QDir().mkpath(list));
    // Opening a pipe for reading normally blocks until a writer comes, and none does here, so a
    // program that opened it would hang instead of reporting the error.
    if (kind == "pipe") QCOMPARE(QProcess::execute("mkfifo", {list}), 0);

    const ProgramRun run = f.Run({"-l", list, "{out}"});
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.startsWith("ferrymax-cli: cannot read the directive file"),
             run.err.constData());
    // The target folder must not exist at all, so the list has to be refused before the folder is
    // made.
    QVERIFY(!QFileInfo::exists(f.out));
    QCOMPARE(f.PendingSources(), QStringList{});
}

// The example script runs examples/backup.dl (whose files do not exist here) into the
// folder it is given: exit status 2, the report lines in its log, a word on standard error.
void TestCliDirectives::exampleNightlyBackup() {
    CliFixture f;
    const QString log = f.env.root() + "/backup.log";
    // The script gets the program under test and the log path through its environment, and the
    // target folder as its argument.
    const ProgramRun run = RunProgram(
        "/bin/sh", {QStringLiteral(FM_SOURCE_DIR) + "/examples/nightly-backup.sh", f.out},
        f.env.root(), {"FERRYMAX_CLI=" + CliProgram(), "FERRYMAX_LOG=" + log});
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains("nightly-backup: not every file was copied"), run.err.constData());
    const QString text = QString::fromUtf8(ReadTestFile(log));
    // Lines in the log end in CR LF, unlike those on standard error, which directives() expects to
    // end in a plain line feed.
    QVERIFY2(text.contains("] Копирование по списку backup.dl\r\n"), qPrintable(text));
    QVERIFY2(text.contains("] Ошибка чтения данных /home/user/Видео/отпуск 2004.mkv, пропускаем! "
                           "(нет такого файла)\r\n"),
             qPrintable(text));
    // Unlike with an unreadable list, the target folder is made here, though no file ends up in
    // it.
    QVERIFY(QFileInfo(f.out).isDir());
    QCOMPARE(FilesBelow(f.out), QStringList{});
}

// The guiless main creates a QCoreApplication, so the tests need no display. The moc file is
// included below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestCliDirectives)
#include "test_cli_directives.moc"
