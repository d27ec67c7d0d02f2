// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

// ferrymax-cli copying real files, run as the real program without a terminal: what it
// copies, what it leaves, what it says and the exit status it ends with.

#include "app/app_context.h"
#include "app/settings_store.h"
#include "cli_fixture.h"
#include "non_regular_files.h"

#include <QFile>
#include <QRegularExpression>
#include <QtTest>

#include <csignal>

#include <sys/stat.h>

class TestCliCopy : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void copies_data();
    void copies();
    void treeEntriesLeftOut_data();
    void treeEntriesLeftOut();
    void linkPlantedBelowTheTarget_data();
    void linkPlantedBelowTheTarget();
    void existingTarget_data();
    void existingTarget();
    void unusableCommandLine_data();
    void unusableCommandLine();
    void sameTargetTwice_data();
    void sameTargetTwice();
    void logOrListNoFile_data();
    void logOrListNoFile();
    void helpAndVersion_data();
    void helpAndVersion();
    void queue_data();
    void queue();
    void logFile_data();
    void logFile();
    void twoProgramsOnOneTarget();
};

void TestCliCopy::initTestCase() {
    QVERIFY2(QFile::exists(CliProgram()), qPrintable(CliProgram()));
}

// Every row makes the files named in src (each with its own content) and runs the
// program. Then: the exit status; the files in {out} are exactly the copied ones, each
// equal to its source; every source is as it was; the pending jobs are those named; each
// expected text is on standard error; and the settings were never written.
void TestCliCopy::copies_data() {
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("copied");
    QTest::addColumn<QStringList>("pending");
    QTest::addColumn<QStringList>("errTexts");

    const QString copied = "Файл скопирован!";
    QTest::newRow("one file") << QStringList{"a.bin"} << QStringList{"{src}/a.bin", "{out}"} << 0
                              << QStringList{"a.bin"} << QStringList{}
                              << QStringList{"] a.bin\n", "] " + copied + "\n"};
    QTest::newRow("relative names") << QStringList{"a.bin"} << QStringList{"src/a.bin", "out"} << 0
                                    << QStringList{"a.bin"} << QStringList{} << QStringList{copied};
    QTest::newRow("the same source twice")
        << QStringList{"a.bin"} << QStringList{"{src}/a.bin", "{src}/a.bin", "{out}"} << 0
        << QStringList{"a.bin"} << QStringList{} << QStringList{copied};
    QTest::newRow("a missing source among good ones")
        << QStringList{"a.bin", "c.bin"}
        << QStringList{"{src}/a.bin", "{src}/missing.bin", "{src}/c.bin", "{out}"} << 2
        << QStringList{"a.bin", "c.bin"} << QStringList{"{src}/missing.bin"}
        << QStringList{"Ошибка чтения данных {src}/missing.bin, пропускаем!"};
    QTest::newRow("Cyrillic names and blanks")
        << QStringList{"отчёт за 2004.odt", " начало и конец "}
        << QStringList{"{src}/отчёт за 2004.odt", "{src}/ начало и конец ", "{out}"} << 0
        << QStringList{" начало и конец ", "отчёт за 2004.odt"} << QStringList{}
        << QStringList{"] отчёт за 2004.odt\n"};
    QTest::newRow("a line feed in a name")
        << QStringList{"первая\nвторая.txt"} << QStringList{"{src}/первая\nвторая.txt", "{out}"}
        << 0 << QStringList{"первая\nвторая.txt"} << QStringList{}
        << QStringList{"] первая\\nвторая.txt\n"};
    QTest::newRow("an escape sequence in a name")
        << QStringList{"\x1b]0;title\x07.txt"} << QStringList{"{src}/\x1b]0;title\x07.txt", "{out}"}
        << 0 << QStringList{"\x1b]0;title\x07.txt"} << QStringList{}
        << QStringList{"] \\x1b]0;title\\x07.txt\n"};
    QTest::newRow("a name beginning with a dash, after --")
        << QStringList{"--help"} << QStringList{"--", "{src}/--help", "{out}"} << 0
        << QStringList{"--help"} << QStringList{} << QStringList{copied};
    QTest::newRow("a folder without -r")
        << QStringList{"dir/inner.bin"} << QStringList{"{src}/dir", "{out}"} << 2 << QStringList{}
        << QStringList{} << QStringList{"{src}/dir папка или заблокирован, пропускаем"};
    QTest::newRow("into its own folder")
        << QStringList{"a.bin"} << QStringList{"{src}/a.bin", "{src}"} << 2 << QStringList{}
        << QStringList{} << QStringList{"Не могу скопировать файл сам в себя!"};
    QTest::newRow("a name holding the job separator")
        << QStringList{"x  \\y.bin", "x", "a.bin"}
        << QStringList{"{src}/x  \\y.bin", "{src}/a.bin", "{out}"} << 2 << QStringList{"a.bin"}
        << QStringList{} << QStringList{"'{src}/x  \\y.bin' is not copied"};
    QTest::newRow("-r: a tree with Cyrillic names and blanks, and a file")
        << QStringList{"Фото 2004/лето/пляж 1.jpg", "Фото 2004/зима.jpg", "Фото 2004/.скрытый",
                       "Фото 2004/лето/ночь/звёзды.png", "top.txt"}
        << QStringList{"-r", "{src}/Фото 2004", "{src}/top.txt", "{out}"} << 0
        << QStringList{"top.txt", "Фото 2004/.скрытый", "Фото 2004/зима.jpg",
                       "Фото 2004/лето/ночь/звёзды.png", "Фото 2004/лето/пляж 1.jpg"}
        << QStringList{} << QStringList{"] Folder size: "};
    QTest::newRow("-r: a folder named with a trailing slash")
        << QStringList{"d/one.bin", "d/sub/two.bin"}
        << QStringList{"--recursive", "{src}/d/", "{out}"} << 0
        << QStringList{"d/one.bin", "d/sub/two.bin"} << QStringList{} << QStringList{copied};
    QTest::newRow("-r: a file in the tree holding the job separator")
        << QStringList{"d/ok.bin", "d/bad  \\name.bin", "d/bad"}
        << QStringList{"-r", "{src}/d", "{out}"} << 2 << QStringList{"d/bad", "d/ok.bin"}
        << QStringList{} << QStringList{"'{src}/d/bad  \\name.bin' is not copied"};
    QTest::newRow("-r: an empty folder")
        << QStringList{} << QStringList{"-r", "{src}", "{out}"} << 0 << QStringList{}
        << QStringList{} << QStringList{"] Folder size: 0\n"};
}

void TestCliCopy::copies() {
    QFETCH(QStringList, files);
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QStringList, copied);
    QFETCH(QStringList, pending);
    QFETCH(QStringList, errTexts);
    CliFixture f;
    for (int i = 0; i < files.size(); ++i) WriteTestFile(f.src + "/" + files[i], ContentOf(i));

    const ProgramRun run = f.Run(args);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, exitCode);
    copied.sort();
    QCOMPARE(FilesBelow(f.out), copied);
    for (const QString& name : copied) {
        QCOMPARE(ReadTestFile(f.out + "/" + name), ReadTestFile(f.src + "/" + name));
    }
    QStringList sources = files;
    sources.sort();
    QCOMPARE(FilesBelow(f.src), sources);
    for (int i = 0; i < files.size(); ++i)
        QCOMPARE(ReadTestFile(f.src + "/" + files[i]), ContentOf(i));
    QCOMPARE(f.PendingSources(), f.Expand(pending));
    const QString err = QString::fromUtf8(run.err);
    for (const QString& text : f.Expand(errTexts)) QVERIFY2(err.contains(text), qPrintable(err));
    // Control characters of names never reach the terminal as they are.
    QVERIFY2(!err.contains(QChar(0x1b)) && !err.contains(QChar(0x07)), qPrintable(err));
    for (const QString& line : err.split('\n', Qt::SkipEmptyParts))
        QVERIFY2(line.startsWith('[') || line.startsWith("ferrymax-cli: "), qPrintable(line));
    QVERIFY(!QFile::exists(f.SettingsPath()));
}

// The target, or its partial file, exists with 10000 other bytes (but for its last whole
// block, which is the source's, as a resume compares it); the source has 30000, copied in
// 512-byte blocks. A resume keeps the 19 whole blocks (9728 bytes) and copies the rest. The
// settings' default action applies when no option is given, and the settings stay as they were.
void TestCliCopy::existingTarget_data() {
    QTest::addColumn<QString>("option");
    QTest::addColumn<int>("settingDA");  // -1: no setting
    QTest::addColumn<bool>("partialOnly");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("result");  // "source", "resumed" or "old"

    QTest::newRow("rewrite") << "--exists=rewrite" << -1 << false << 0 << "source";
    QTest::newRow("resume") << "--exists=resume" << -1 << false << 0 << "resumed";
    // A complete target left by choice is already there: copied, not pending.
    QTest::newRow("skip") << "--exists=skip" << -1 << false << 0 << "old";
    QTest::newRow("ask without a terminal") << "--exists=ask" << 2 << false << 2 << "old";
    QTest::newRow("no option: rewrite set") << "" << 2 << false << 0 << "source";
    QTest::newRow("no option: resume set") << "" << 3 << false << 0 << "resumed";
    QTest::newRow("no option: skip set") << "" << 4 << false << 0 << "old";
    QTest::newRow("no option, no setting: ask") << "" << -1 << false << 2 << "old";
    QTest::newRow("the option over the setting")
        << "--exists=rewrite" << 4 << false << 0 << "source";
    QTest::newRow("update: another target") << "--exists=update" << -1 << false << 0 << "source";
    QTest::newRow("update: partial file") << "--exists=update" << -1 << true << 0 << "resumed";
    QTest::newRow("partial file: rewrite") << "--exists=rewrite" << -1 << true << 0 << "source";
    QTest::newRow("partial file: resume") << "--exists=resume" << -1 << true << 0 << "resumed";
    QTest::newRow("partial file: skip") << "--exists=skip" << -1 << true << 2 << "old";
    QTest::newRow("partial file: ask without a terminal") << "" << -1 << true << 2 << "old";
}

void TestCliCopy::existingTarget() {
    QFETCH(QString, option);
    QFETCH(int, settingDA);
    QFETCH(bool, partialOnly);
    QFETCH(int, exitCode);
    QFETCH(QString, result);
    CliFixture f;
    const QByteArray source = PatternBytes(30000, 1);
    const QByteArray old = PatternBytes(10000, 2).replace(9216, 512, source.mid(9216, 512));
    WriteTestFile(f.src + "/a.bin", source);
    const QString target = f.out + "/a.bin";
    WriteTestFile(partialOnly ? target + ".pt" : target, old);
    if (settingDA >= 0) SettingsStore(f.SettingsPath()).Write("DA", QString::number(settingDA));
    const QByteArray settingsBefore = ReadTestFile(f.SettingsPath());

    QStringList args{"{src}/a.bin", "{out}"};
    if (!option.isEmpty()) args.prepend(option);
    const ProgramRun run = f.Run(args);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.err.contains(" существует!"), run.err.constData());
    if (result == "old") {
        QCOMPARE(ReadTestFile(partialOnly ? target + ".pt" : target), old);
        QCOMPARE(QFile::exists(partialOnly ? target : target + ".pt"), false);
        // Only a file that is not there stays pending, and the line says which.
        const QStringList pending = exitCode == 0 ? QStringList{} : QStringList{f.src + "/a.bin"};
        QCOMPARE(f.PendingSources(), pending);
        const QString skipped =
            exitCode == 0 ? "Пропускаем a.bin: " + target + " уже есть\n"
                          : "] Пропускаем a.bin: " + (partialOnly ? target + ".pt" : target) +
                                " остаётся, файл не скопирован\n";
        QVERIFY2(QString::fromUtf8(run.err).contains(skipped), run.err.constData());
    } else {
        const QByteArray expected = result == "source" ? source : old.left(9728) + source.mid(9728);
        QCOMPARE(ReadTestFile(target), expected);
        QVERIFY(!QFile::exists(target + ".pt"));
        QCOMPARE(f.PendingSources(), QStringList{});
    }
    QCOMPARE(ReadTestFile(f.SettingsPath()), settingsBefore);
}

// Two jobs of one run that land at the same target: the first is copied, the second is
// refused with a report line (also under -q), leaves the queue, and the status is 2; the
// other files are copied. Each source has its own content.
void TestCliCopy::sameTargetTwice_data() {
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("list");  // a directive file {root}/list.dl, when not empty
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("copied");  // target below {out} = source below {src}
    QTest::addColumn<QString>("refused");     // the line, after "] "

    const QString refused =
        "Не копируем {src}/two/a.bin: {out}/a.bin в этом запуске пишется из "
        "{src}/one/a.bin";
    const QStringList files{"one/a.bin", "two/a.bin", "b.bin"};
    const QStringList args{"{src}/one/a.bin", "{src}/two/a.bin", "{src}/b.bin", "{out}"};
    const QStringList copied{"a.bin=one/a.bin", "b.bin=b.bin"};
    QTest::newRow("two files") << files << "" << args << copied << refused;
    QTest::newRow("two files, rewrite")
        << files << "" << QStringList{"--exists=rewrite"} + args << copied << refused;
    QTest::newRow("two files, -q") << files << "" << QStringList{"-q"} + args << copied << refused;
    QTest::newRow("two folders of one name")
        << QStringList{"one/d/x.bin", "two/d/x.bin", "two/d/y.bin"} << ""
        << QStringList{"-r", "{src}/one/d", "{src}/two/d", "{out}"}
        << QStringList{"d/x.bin=one/d/x.bin", "d/y.bin=two/d/y.bin"}
        << "Не копируем {src}/two/d/x.bin: {out}/d/x.bin в этом запуске пишется из "
           "{src}/one/d/x.bin";
    QTest::newRow("a directive file, --list")
        << files << "addfile {src}/one/a.bin\naddfile {src}/two/a.bin\naddfile {src}/b.bin\n"
        << QStringList{"--list={root}/list.dl", "{out}"} << copied << refused;
}

void TestCliCopy::sameTargetTwice() {
    QFETCH(QStringList, files);
    QFETCH(QString, list);
    QFETCH(QStringList, args);
    QFETCH(QStringList, copied);
    QFETCH(QString, refused);
    CliFixture f;
    for (int i = 0; i < files.size(); ++i) WriteTestFile(f.src + "/" + files[i], ContentOf(i));
    if (!list.isEmpty()) WriteTestFile(f.env.root() + "/list.dl", f.Expand(list).toUtf8());

    const ProgramRun run = f.Run(args);
    QVERIFY(run.finished);
    const QString err = QString::fromUtf8(run.err);
    QVERIFY2(run.exitCode == 2, qPrintable(err));
    QStringList targets;
    for (const QString& pair : copied) {
        const QString target = pair.section('=', 0, 0);
        targets << target;
        QCOMPARE(ReadTestFile(f.out + "/" + target),
                 ReadTestFile(f.src + "/" + pair.section('=', 1)));
    }
    QCOMPARE(FilesBelow(f.out), targets);
    QVERIFY2(err.contains("] " + f.Expand(refused) + "\n"), qPrintable(err));
    QCOMPARE(f.PendingSources(), QStringList{});
}

// A log or a directive file named by something that is no regular file: a named pipe
// (nobody at its other end) is refused at once, without waiting for a reader, and so is a
// folder; exit status 1, a message that says why, nothing copied.
void TestCliCopy::logOrListNoFile_data() {
    QTest::addColumn<QString>("made");  // "pipe" or "folder", at {root}/thing
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");

    const QString log = "cannot open the log file '{root}/thing': ";
    const QString list = "cannot read the directive file '{root}/thing': ";
    QTest::newRow("--log names a pipe")
        << "pipe" << QStringList{"--log={root}/thing", "{src}/a.bin", "{out}"}
        << log + "it is no regular file and no terminal";
    QTest::newRow("--log names a folder")
        << "folder" << QStringList{"--log", "{root}/thing", "{src}/a.bin", "{out}"} << log;
    QTest::newRow("-l names a pipe")
        << "pipe" << QStringList{"-l", "{root}/thing", "{out}"} << list + "it is no regular file";
    QTest::newRow("--list names a pipe")
        << "pipe" << QStringList{"--list={root}/thing", "{out}"} << list + "it is no regular file";
    QTest::newRow("-l names a folder")
        << "folder" << QStringList{"-l", "{root}/thing", "{out}"} << list + "it is a folder";
}

void TestCliCopy::logOrListNoFile() {
    QFETCH(QString, made);
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    CliFixture f;
    WriteTestFile(f.src + "/a.bin", ContentOf(0));
    const QString thing = f.env.root() + "/thing";
    if (made == "pipe")
        QCOMPARE(MakeSpecialFile(SpecialKind::Pipe, thing), QString());
    else
        QVERIFY(QDir().mkpath(thing));
    const ProgramRun run = f.Run(args);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(f.Expand(message).toUtf8()), run.err.constData());
    QVERIFY(!QFileInfo::exists(f.out));
    QVERIFY(IsSpecialFile(made == "pipe" ? SpecialKind::Pipe : SpecialKind::Folder, thing));
}

// A command line that cannot be used: exit status 1 and a message (with the usage for a
// wrong command line), and nothing is copied, created or queued.
void TestCliCopy::unusableCommandLine_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("usage");

    QTest::newRow("nothing") << QStringList{} << "no SOURCE and no FOLDER given" << true;
    QTest::newRow("no SOURCE") << QStringList{"{out}"} << "no SOURCE given" << true;
    QTest::newRow("unknown option") << QStringList{"--frobnicate", "{src}/a.bin", "{out}"}
                                    << "unknown option '--frobnicate'" << true;
    QTest::newRow("unknown short option")
        << QStringList{"-z", "{src}/a.bin", "{out}"} << "unknown option '-z'" << true;
    QTest::newRow("unknown option in a group")
        << QStringList{"-rqz", "{src}/a.bin", "{out}"} << "unknown option '-z'" << true;
    QTest::newRow("--exists of no action") << QStringList{"--exists=maybe", "{src}/a.bin", "{out}"}
                                           << "ask, rewrite, resume, skip or update" << true;
    QTest::newRow("--exists without a value")
        << QStringList{"{src}/a.bin", "{out}", "--exists"} << "'--exists' needs a value" << true;
    QTest::newRow("a block size not in the list")
        << QStringList{"-b", "2048", "{src}/a.bin", "{out}"} << "not '2048'" << true;
    QTest::newRow("a limit that is no number")
        << QStringList{"--limit=fast", "{src}/a.bin", "{out}"} << "not 'fast'" << true;
    QTest::newRow("a negative limit")
        << QStringList{"--limit", "-5", "{src}/a.bin", "{out}"} << "not '-5'" << true;
    QTest::newRow("a limit beyond range")
        << QStringList{"--limit=4194304", "{src}/a.bin", "{out}"} << "not '4194304'" << true;
    QTest::newRow("a value for a flag")
        << QStringList{"--quiet=yes", "{src}/a.bin", "{out}"} << "'--quiet' takes no value" << true;
    QTest::newRow("an empty name") << QStringList{"{src}/a.bin", ""} << "an empty name" << true;
    QTest::newRow("two names after -l") << QStringList{"-l", "{src}/list.dl", "{out}", "{root}"}
                                        << "only a FOLDER may follow" << true;
    QTest::newRow("-r with -l") << QStringList{"-r", "-l", "{src}/list.dl", "{out}"}
                                << "'-r' copies SOURCE folders" << true;
    QTest::newRow("a FOLDER that is a file")
        << QStringList{"{src}/a.bin", "{src}/b.bin"} << "'{src}/b.bin' is not a folder" << false;
    QTest::newRow("-l with a FOLDER that is a file")
        << QStringList{"-l", "{src}/list.dl", "{src}/b.bin"} << "'{src}/b.bin' is not a folder"
        << false;
    QTest::newRow("-r into the folder itself")
        << QStringList{"-r", "{src}", "{src}/backup"} << "into itself" << false;
    QTest::newRow("-r into the folder itself, through a link, deeper")
        << QStringList{"-r", "{root}/link", "{src}/new/backup"} << "into itself" << false;
    QTest::newRow("a log that cannot be opened")
        << QStringList{"--log={root}/no/such/folder/log", "{src}/a.bin", "{out}"}
        << "cannot open the log file" << false;
}

void TestCliCopy::unusableCommandLine() {
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    QFETCH(bool, usage);
    CliFixture f;
    WriteTestFile(f.src + "/a.bin", ContentOf(0));
    WriteTestFile(f.src + "/b.bin", ContentOf(1));
    WriteTestFile(f.src + "/list.dl", f.Expand("addfile {src}/a.bin\n").toUtf8());
    QVERIFY(QFile::link(f.src, f.env.root() + "/link"));

    const ProgramRun run = f.Run(args);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 1);
    const QString err = QString::fromUtf8(run.err);
    QVERIFY2(err.startsWith("ferrymax-cli: "), qPrintable(err));
    QVERIFY2(err.contains(f.Expand(message)), qPrintable(err));
    QCOMPARE(err.contains("Usage: ferrymax-cli"), usage);
    QVERIFY(run.out.isEmpty());
    QVERIFY(!QFileInfo::exists(f.out));
    QCOMPARE(FilesBelow(f.src), (QStringList{"a.bin", "b.bin", "list.dl"}));
    QCOMPARE(ReadTestFile(f.src + "/a.bin"), ContentOf(0));
    QCOMPARE(ReadTestFile(f.src + "/b.bin"), ContentOf(1));
    QCOMPARE(f.PendingSources(), QStringList{});
}

void TestCliCopy::helpAndVersion_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("out");

    const QString usage = "Usage: ferrymax-cli [OPTIONS] SOURCE... FOLDER\n";
    QTest::newRow("--help") << QStringList{"--help"} << usage;
    QTest::newRow("-h") << QStringList{"-h"} << usage;
    QTest::newRow("--help among names") << QStringList{"{src}/a.bin", "--help", "{out}"} << usage;
    QTest::newRow("--version") << QStringList{"--version"}
                               << "ferrymax-cli " + VersionText() + "\n";
}

void TestCliCopy::helpAndVersion() {
    QFETCH(QStringList, args);
    QFETCH(QString, out);
    CliFixture f;
    WriteTestFile(f.src + "/a.bin", ContentOf(0));
    const ProgramRun run = f.Run(args);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(QString::fromUtf8(run.out).startsWith(out), run.out.constData());
    QVERIFY(run.err.isEmpty());
    QVERIFY(!QFileInfo::exists(f.out));
    QVERIFY(!QFile::exists(f.StorePath()));
}

// The store holds a job of another program. With the queue shared (the default) the run's
// unfinished job joins it and the copied one leaves no trace; with --no-queue the store
// file is not touched at all.
void TestCliCopy::queue_data() {
    QTest::addColumn<bool>("noQueue");
    QTest::newRow("shared with the window") << false;
    QTest::newRow("--no-queue") << true;
}

void TestCliCopy::queue() {
    QFETCH(bool, noQueue);
    CliFixture f;
    WriteTestFile(f.src + "/a.bin", ContentOf(0));
    {
        PendingJobStore store(f.StorePath());
        store.LoadPendingJobs();
        store.RecordPendingJob("/elsewhere/job.iso", "/target/job.iso");
    }
    const QByteArray before = ReadTestFile(f.StorePath());
    const QDateTime modified = QFileInfo(f.StorePath()).lastModified();

    QStringList args{"{src}/a.bin", "{src}/missing.bin", "{out}"};
    if (noQueue) args.prepend("--no-queue");
    const ProgramRun run = f.Run(args);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(ReadTestFile(f.out + "/a.bin"), ContentOf(0));
    if (noQueue) {
        QCOMPARE(ReadTestFile(f.StorePath()), before);
        QCOMPARE(QFileInfo(f.StorePath()).lastModified(), modified);
    } else {
        QCOMPARE(f.PendingSources(), (QStringList{"/elsewhere/job.iso", f.src + "/missing.bin"}));
    }
}

// --log appends the report lines in the report's own format (a time of day, the text,
// CR LF) to what the file held; -q keeps standard error empty but not the log.
void TestCliCopy::logFile_data() {
    QTest::addColumn<bool>("quiet");
    QTest::newRow("with report lines") << false;
    QTest::newRow("-q") << true;
}

void TestCliCopy::logFile() {
    QFETCH(bool, quiet);
    CliFixture f;
    WriteTestFile(f.src + "/отчёт.txt", ContentOf(0));
    const QString log = f.env.root() + "/copy.log";
    WriteTestFile(log, "earlier\r\n");
    QStringList args{"--log", log, "{src}/отчёт.txt", "{out}"};
    if (quiet) args.prepend("-q");

    const ProgramRun run = f.Run(args);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 0);
    const QString text = QString::fromUtf8(ReadTestFile(log));
    const QRegularExpression lines(
        "^earlier\r\n\\[\\d\\d:\\d\\d:\\d\\d\\] отчёт.txt\r\n"
        "\\[\\d\\d:\\d\\d:\\d\\d\\] Файл скопирован!\r\n$");
    QVERIFY2(lines.match(text).hasMatch(), qPrintable(text));
    if (quiet)
        QVERIFY(run.err.isEmpty());
    else
        QVERIFY(run.err.contains("] Файл скопирован!\n"));
}

// Two programs copy the same source onto the same target at once. The one that comes
// second finds the partial file of the first, held by it, and is refused; the other is
// stopped and resumed. Nothing is corrupted: the target ends equal to the source.
void TestCliCopy::twoProgramsOnOneTarget() {
    CliFixture f;
    const QByteArray source = PatternBytes(8 << 20, 7);
    WriteTestFile(f.src + "/big.bin", source);
    const QString partial = f.out + "/big.bin.pt";
    const QStringList slow =
        f.Expand({"--limit=512", "-b", "32768", "--exists=resume", "{src}/big.bin", "{out}"});
    QProcess first;
    first.setWorkingDirectory(f.env.root());
    first.start(CliProgram(), slow);
    QVERIFY(first.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(partial).size() > 0, 30000);

    // The second program is told to rewrite: the most it could destroy.
    const ProgramRun second = f.Run({"--exists=rewrite", "-b", "32768", "{src}/big.bin", "{out}"});
    QVERIFY(second.finished);

    ::kill(pid_t(first.processId()), SIGINT);
    QVERIFY(first.waitForFinished(30000));
    const int firstCode = first.exitCode();
    // The one refused is the second, unless it came just while the first closed and
    // opened its partial file at a refresh point: then the first is the one that fails.
    if (second.exitCode == 2) {
        QVERIFY2(second.err.contains("Не могу создать файл! " + partial.toUtf8() +
                                     " (файл занят другой копией)\n"),
                 second.err.constData());
        QCOMPARE(firstCode, 130);
    } else {
        QCOMPARE(second.exitCode, 0);
        QCOMPARE(firstCode, 2);
    }
    const ProgramRun again = f.Run({"--exists=resume", "{src}/big.bin", "{out}"});
    QCOMPARE(again.exitCode, 0);
    QCOMPARE(ReadTestFile(f.out + "/big.bin"), source);
    QVERIFY(!QFile::exists(partial));
    QCOMPARE(f.PendingSources(), QStringList{});
}

QTEST_GUILESS_MAIN(TestCliCopy)
void TestCliCopy::treeEntriesLeftOut_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("line");
    QTest::newRow("a pipe") << "pipe"
                            << "Не обычный файл (канал, сокет или устройство), пропущен: "
                               "{src}/d/entry";
    QTest::newRow("a dangling link")
        << "dangling link"
        << "Ссылка не ведёт к обычному файлу, пропущена: {src}/d/entry";
    QTest::newRow("a link to a folder")
        << "link to a folder"
        << "Ссылка на папку не копируется, пропущена: {src}/d/entry";
    QTest::newRow("a name longer than a path") << "long name"
                                               << "Слишком длинный путь, не добавлен в список: ";
}

// An entry that is not copied has its line, and the run is not all copied: exit status 2,
// with a line at its end. The files beside it are copied.
void TestCliCopy::treeEntriesLeftOut() {
    QFETCH(QString, kind);
    QFETCH(QString, line);
    CliFixture f;
    WriteTestFile(f.src + "/d/kept.bin", ContentOf(1));
    const QString entry = f.src + "/d/entry";
    QStringList args{"-r", "{src}/d", "{out}"};
    if (kind == "pipe") {
        QVERIFY(::mkfifo(QFile::encodeName(entry).constData(), 0600) == 0);
    } else if (kind == "dangling link") {
        QVERIFY(QFile::link(f.src + "/missing", entry));
    } else if (kind == "link to a folder") {
        QVERIFY(QFile::link(f.env.makeFolder("elsewhere"), entry));
    } else {
        args.insert(1, "{src}/" + QString(5000, QChar('x')));
    }

    const ProgramRun run = f.Run(args);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 2);
    const QString err = QString::fromUtf8(run.err);
    QVERIFY2(err.contains(f.Expand(line)), qPrintable(err));
    if (kind != "long name")
        QVERIFY2(err.contains("] Не всё скопировано: пропущено при просмотре папок 1, см. отчёт!"),
                 qPrintable(err));
    QCOMPARE(FilesBelow(f.out), QStringList{"d/kept.bin"});
    QCOMPARE(ReadTestFile(f.out + "/d/kept.bin"), ContentOf(1));
}

void TestCliCopy::linkPlantedBelowTheTarget_data() {
    QTest::addColumn<QString>("link");  // below the target folder
    QTest::newRow("the tree's own folder") << "D";
    QTest::newRow("one level deeper") << "D/sub";
}

// The attack of a link planted in the target folder: the files below it are refused,
// nothing outside the target changes, and the link stays.
void TestCliCopy::linkPlantedBelowTheTarget() {
    QFETCH(QString, link);
    CliFixture f;
    WriteTestFile(f.src + "/D/notes.txt", "NEW");
    WriteTestFile(f.src + "/D/sub/notes.txt", "NEW");
    const QString victim = f.env.makeFolder("victim");
    WriteTestFile(victim + "/notes.txt", "victim's file");
    QVERIFY(QDir().mkpath(QFileInfo(f.out + "/" + link).absolutePath()));
    QVERIFY(QFile::link(victim, f.out + "/" + link));

    const ProgramRun run = f.Run({"-r", "--no-queue", "--exists=rewrite", "{src}/D", "{out}"});
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(ReadTestFile(victim + "/notes.txt"), QByteArray("victim's file"));
    QCOMPARE(QDir(victim).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{"notes.txt"});
    QCOMPARE(QFileInfo(f.out + "/" + link).symLinkTarget(), victim);
    const QString err = QString::fromUtf8(run.err);
    QVERIFY2(err.contains("Не могу записать в " + f.out + "/" + link +
                          ": там ссылка или не папка, пропускаем!"),
             qPrintable(err));
    if (link == "D/sub") QCOMPARE(ReadTestFile(f.out + "/D/notes.txt"), QByteArray("NEW"));
}

#include "test_cli_copy.moc"
