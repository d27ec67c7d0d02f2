// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Runs the real resize program on real files and checks what it leaves behind and prints.

#include "../slicer/planted_names.h"
#include "mounts.h"
#include "platform/file_api.h"
#include "resize/help_text.h"
#include "test_env.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

namespace {

const QByteArray kOriginal = PatternBytes(2000);

struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

QString ResizeProgram() {
    return qEnvironmentVariable("FM_BIN_DIR") + "/resize";
}

Run RunResize(const QString& folder, const QStringList& args, const QStringList& env = {}) {
    QProcess process;
    process.setWorkingDirectory(folder);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& pair : env)
        environment.insert(pair.section('=', 0, 0), pair.section('=', 1));
    process.setProcessEnvironment(environment);
    process.start(ResizeProgram(), args);
    Run run;
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) return run;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// Runs the program with arguments given as bytes, as a shell passes them: a name that is
// no valid UTF-8 arrives as it is. (QProcess would encode text arguments.)
Run RunResizeWithBytes(const QString& folder, const QList<QByteArray>& args) {
    QString script = QStringLiteral("exec \"$0\"");
    QStringList shellArgs = {"-c", QString(), ResizeProgram()};
    for (const QByteArray& arg : args) {
        QString octal;
        for (const char byte : arg) octal += QString::asprintf("\\%03o", unsigned(uchar(byte)));
        shellArgs << octal;
        script += QStringLiteral(" \"$(printf \"$%1\")\"").arg(shellArgs.size() - 3);
    }
    shellArgs[1] = script;
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start("/bin/sh", shellArgs);
    Run run;
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) return run;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QByteArray FileOf(const QByteArray& bytes) {
    return "file " + bytes.toHex();
}

// The permission bits and the modification time (in milliseconds) of a file.
struct Metadata {
    int mode = -1;
    qint64 modified = -1;
    bool operator==(const Metadata&) const = default;
};

Metadata MetadataOf(const QString& path) {
    struct stat st;
    if (::stat(QFile::encodeName(path), &st) != 0) return {};
    return {int(st.st_mode & 07777),
            qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000};
}

char* toString(const Metadata& m) {
    return qstrdup(qPrintable(
        QString("mode %1, modified %2 ms").arg(m.mode, 4, 8, QChar('0')).arg(m.modified)));
}

QByteArray Zeros(int count) {
    return QByteArray(count, '\0');
}

}  // namespace

class TestResize : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void arguments_data();
    void arguments();
    void helpText();
    void fileNotAFile_data();
    void fileNotAFile();
    void backupNameTaken_data();
    void backupNameTaken();
    void backupKeepsModeAndTime_data();
    void backupKeepsModeAndTime();
    void nameNotValidUtf8_data();
    void nameNotValidUtf8();
    void fileNameUsedAsTyped();
    void lockedFileLeftAlone();
    void backupOnFullDisk();
    void sizeAboveFourGiB();
};

void TestResize::initTestCase() {
    QVERIFY2(QFile::exists(ResizeProgram()), qPrintable(ResizeProgram()));
}

// Every row starts from a folder holding a.bin (2000 bytes) and, when backupBefore is
// given, a file of the backup's name with that content.
void TestResize::arguments_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("env");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("fileAfter");
    QTest::addColumn<QString>("backupName");
    QTest::addColumn<QByteArray>("backupBefore");  // null: no such file at the start
    QTest::addColumn<QByteArray>("backupAfter");   // null: no such file at the end

    const QByteArray none;
    const QStringList noEnv;
    const QByteArray junk = PatternBytes(5000, 7);
    auto helpRow = [&](const char* name, const QStringList& args) {
        QTest::newRow(name) << args << noEnv << 2 << kOriginal << QString() << none << none;
    };
    QTest::newRow("cut") << QStringList{"a.bin", "1024"} << noEnv << 0 << kOriginal.left(1024)
                         << QString() << none << none;
    QTest::newRow("extend with zeros") << QStringList{"a.bin", "3000"} << noEnv << 0
                                       << kOriginal + Zeros(1000) << QString() << none << none;
    QTest::newRow("same length") << QStringList{"a.bin", "2000"} << noEnv << 0 << kOriginal
                                 << QString() << none << none;
    QTest::newRow("zero with backup") << QStringList{"a.bin", "zero", "a.bak"} << noEnv << 0
                                      << QByteArray("") << "a.bak" << none << kOriginal;
    QTest::newRow("backup replaces a longer file")
        << QStringList{"a.bin", "10", "a.bak"} << noEnv << 0 << kOriginal.left(10) << "a.bak"
        << junk << kOriginal;
    QTest::newRow("extra blanks before the backup name")
        << QStringList{"a.bin", "10", "  b.bak"} << noEnv << 0 << kOriginal.left(10) << "  b.bak"
        << none << kOriginal;
    QTest::newRow("blanks between name and size")
        << QStringList{"a.bin", "", "", "10"} << noEnv << 0 << kOriginal.left(10) << QString()
        << none << none;
    QTest::newRow("fraction rounds down") << QStringList{"a.bin", "100.5"} << noEnv << 0
                                          << kOriginal.left(100) << QString() << none << none;
    QTest::newRow("fraction ties to even") << QStringList{"a.bin", "101.5"} << noEnv << 0
                                           << kOriginal.left(102) << QString() << none << none;
    QTest::newRow("exponent") << QStringList{"a.bin", "1e3"} << noEnv << 0 << kOriginal.left(1000)
                              << QString() << none << none;
    QTest::newRow("digits in a comma locale")
        << QStringList{"a.bin", "100.5"} << QStringList{"LC_ALL=ru_RU.UTF-8"} << 0
        << kOriginal.left(100) << QString() << none << none;
    QTest::newRow("the locale's decimal comma")
        << QStringList{"a.bin", "100,5"} << QStringList{"LC_ALL=ru_RU.UTF-8"} << 0
        << kOriginal.left(100) << QString() << none << none;

    helpRow("no arguments", {});
    helpRow("file name only", {"a.bin"});
    helpRow("ZERO", {"a.bin", "ZERO"});
    helpRow("0", {"a.bin", "0"});
    helpRow("below 1", {"a.bin", "0.7"});
    helpRow("negative", {"a.bin", "-5"});
    helpRow("not a number", {"a.bin", "ten"});
    helpRow("comma outside a comma locale", {"a.bin", "100,5"});
    helpRow("ZERO with backup", {"a.bin", "ZERO", "a.bak"});
    for (const char* help :
         {"-?", "/?", "-help", "--help", "/help", "-HELP", "--HELP", "/HELP", "-Help"}) {
        helpRow(help, {help});
        helpRow(qPrintable(QString(help) + " with a size"), {help, "10"});
    }

    QTest::newRow("missing file") << QStringList{"missing.bin", "10"} << noEnv << 1 << kOriginal
                                  << QString() << none << none;
    QTest::newRow("missing file with backup") << QStringList{"missing.bin", "10", "m.bak"} << noEnv
                                              << 1 << kOriginal << "m.bak" << none << none;
    QTest::newRow("backup into a missing folder")
        << QStringList{"a.bin", "10", "nowhere/a.bak"} << noEnv << 1 << kOriginal << QString()
        << none << none;
    QTest::newRow("backup onto the file itself") << QStringList{"a.bin", "10", "a.bin"} << noEnv
                                                 << 1 << kOriginal << QString() << none << none;
    QTest::newRow("size of 2^63") << QStringList{"a.bin", "9223372036854775808", "a.bak"} << noEnv
                                  << 1 << kOriginal << "a.bak" << none << none;
}

void TestResize::arguments() {
    QFETCH(QStringList, args);
    QFETCH(QStringList, env);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, fileAfter);
    QFETCH(QString, backupName);
    QFETCH(QByteArray, backupBefore);
    QFETCH(QByteArray, backupAfter);

    TestEnv testEnv;
    const QString folder = testEnv.makeFolder("work");
    WriteTestFile(folder + "/a.bin", kOriginal);
    if (!backupBefore.isNull()) WriteTestFile(folder + "/" + backupName, backupBefore);
    QStringList expectedEntries = {"a.bin"};
    if (!backupName.isEmpty() && !backupAfter.isNull()) expectedEntries << backupName;
    expectedEntries.sort();

    const Run run = RunResize(folder, args, env);
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(run.out, exitCode == 2 ? resize::HelpText().toUtf8() : QByteArray());
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(ReadTestFile(folder + "/a.bin"), fileAfter);
    if (!backupAfter.isNull()) QCOMPARE(ReadTestFile(folder + "/" + backupName), backupAfter);
    // Nothing else is made: no backup after a failure, no left-over temporary file.
    QCOMPARE(Entries(folder), expectedEntries);
}

// The help text, line by line as the tool prints it: each line ends with a line feed, the
// last one too, so that the shell's prompt starts on a line of its own.
void TestResize::helpText() {
    const QByteArray expected =
        "File Resize Tool.\n"
        "\n"
        "    Usage: resize.exe FILENAME FILESIZE [BackupFile]\n"
        "\n"
        "    Example: resize.exe myfile.exe 1024000 myfile.bak\n"
        "\n"
        "You can set size to 0. For set this size, use parameter [resize.exe myexe.exe zero "
        "myexe.bak]\n"
        "File must be exist. You can set FILESIZE more, that original file size\n"
        "Tool works in background and don't display any results or errors\n"
        "This tool is NOT fmx.exe part\n";
    TestEnv env;
    const Run run = RunResize(env.home(), {"/?"});
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.out, expected);
}

// FILENAME names no regular file: it is left as it was, unopened (opening a pipe would
// block the tool, a device may act on an open), no backup is made, and the tool ends with
// status 1. A link to a file is the file the user named: it is followed, its file cut and
// backed up, and the link stays a link.
void TestResize::fileNotAFile_data() {
    QTest::addColumn<QString>("kind");
    for (const QString& kind : kSpecialKinds + kLinkKinds + QStringList{"folder"})
        QTest::newRow(qPrintable(kind)) << kind;
}

void TestResize::fileNotAFile() {
    QFETCH(QString, kind);
    TestEnv env;
    const QString work = env.makeFolder("work");
    const QString aside = env.makeFolder("aside");
    FillAside(aside);
    const QString why = Plant(kind, work + "/a.bin", aside);
    if (!why.isEmpty()) QSKIP(qPrintable(why));
    const QString before = Describe(work + "/a.bin");
    const QStringList asideBefore = Snapshot(aside);

    const Run run = RunResize(work, {"a.bin", "10", "a.bak"});

    QCOMPARE(run.out, QByteArray());
    QCOMPARE(Describe(work + "/a.bin"), before);
    if (kind == "link to a file") {
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(ReadTestFile(aside + "/other.txt"), QByteArray("the link's"));
        QCOMPARE(Describe(work + "/a.bak"), FileOf("the link's own file"));
        QCOMPARE(Entries(work), QStringList({"a.bak", "a.bin"}));
        return;
    }
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(Entries(work), QStringList{"a.bin"});
    QCOMPARE(Snapshot(aside), asideBefore);
}

// The backup's name is taken. A link there is replaced by the backup itself, whatever it
// points at staying as it was (nothing is created at a dangling link's destination). A
// pipe, socket or device is no file to replace: the backup fails, so the file keeps its
// length, and the thing at the name is left alone. So does a link to the file itself,
// which the tool holds locked.
void TestResize::backupNameTaken_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("replaced");
    for (const QString& kind : kLinkKinds + QStringList{"link to a device"})
        QTest::newRow(qPrintable(kind)) << kind << true;
    for (const char* kind : {"pipe", "socket", "device", "link to the file itself"})
        QTest::newRow(kind) << QString(kind) << false;
}

void TestResize::backupNameTaken() {
    QFETCH(QString, kind);
    QFETCH(bool, replaced);
    TestEnv env;
    const QString work = env.makeFolder("work");
    const QString aside = env.makeFolder("aside");
    FillAside(aside);
    WriteTestFile(work + "/a.bin", kOriginal);
    if (kind == "link to the file itself") {
        QVERIFY(QFile::link(work + "/a.bin", work + "/a.bak"));
    } else {
        const QString why = Plant(kind, work + "/a.bak", aside);
        if (!why.isEmpty()) QSKIP(qPrintable(why));
    }
    const QString before = Describe(work + "/a.bak");
    const QStringList asideBefore = Snapshot(aside);

    const Run run = RunResize(work, {"a.bin", "10", "a.bak"});

    QCOMPARE(run.out, QByteArray());
    if (replaced) {
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(ReadTestFile(work + "/a.bin"), kOriginal.left(10));
        QCOMPARE(Describe(work + "/a.bak"), FileOf(kOriginal));
    } else {
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(ReadTestFile(work + "/a.bin"), kOriginal);
        QCOMPARE(Describe(work + "/a.bak"), before);
    }
    QCOMPARE(Entries(work), QStringList({"a.bak", "a.bin"}));
    QCOMPARE(Snapshot(aside), asideBefore);
}

// The backup keeps the file's permission bits and its modification time from before the
// cut, as they are (the umask of the tool's own new files does not narrow them), so that
// it can take the file's place again. The file itself keeps its permission bits.
void TestResize::backupKeepsModeAndTime_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QDateTime>("modified");
    QTest::newRow("a script") << 0750 << QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6), Qt::UTC);
    QTest::newRow("private, milliseconds")
        << 0600 << QDateTime(QDate(2019, 12, 31), QTime(23, 59, 59, 987), Qt::UTC);
    QTest::newRow("shared with the group, beyond the umask")
        << 0664 << QDateTime(QDate(2010, 6, 1), QTime(12, 0, 0, 1), Qt::UTC);
    QTest::newRow("everyone, in the future")
        << 0777 << QDateTime(QDate(2040, 1, 1), QTime(0, 0, 0), Qt::UTC);
    QTest::newRow("before 1970") << 0644 << QDateTime(QDate(1960, 5, 5), QTime(5, 5, 5), Qt::UTC);
}

void TestResize::backupKeepsModeAndTime() {
    QFETCH(int, mode);
    QFETCH(QDateTime, modified);
    TestEnv env;
    const QString work = env.makeFolder("work");
    const QString file = work + "/a.bin";
    WriteTestFile(file, kOriginal);
    QCOMPARE(::chmod(QFile::encodeName(file), mode_t(mode)), 0);
    {
        QFile setter(file);
        QVERIFY(setter.open(QIODevice::ReadWrite));
        QVERIFY(setter.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    const Metadata before = MetadataOf(file);
    QCOMPARE(before, (Metadata{mode, modified.toMSecsSinceEpoch()}));

    const Run run = RunResize(work, {"a.bin", "10", "a.bak"});

    QCOMPARE(run.exitCode, 0);
    QCOMPARE(ReadTestFile(work + "/a.bak"), kOriginal);
    QCOMPARE(MetadataOf(work + "/a.bak"), before);
    QCOMPARE(MetadataOf(file).mode, mode);
    QCOMPARE(ReadTestFile(file), kOriginal.left(10));
}

// Names are the bytes the shell passes, whether or not they are valid UTF-8: the file is
// found, and the backup gets exactly the name given.
void TestResize::nameNotValidUtf8_data() {
    QTest::addColumn<QByteArray>("fileName");
    QTest::addColumn<QByteArray>("backupName");
    QTest::newRow("file") << QByteArray("a\xff.bin") << QByteArray("a.bak");
    QTest::newRow("backup") << QByteArray("a.bin") << QByteArray("\xc3(.bak");
    QTest::newRow("both") << QByteArray("caf\xe9.bin") << QByteArray("caf\xe9.bak");
    QTest::newRow("a private-use character")
        << QByteArray("\xee\xbe\x80.bin") << QByteArray("\xee\xbe\x80.bak");
    QTest::newRow("valid UTF-8") << QByteArray("Файл.bin") << QByteArray("Файл.bak");
}

void TestResize::nameNotValidUtf8() {
    QFETCH(QByteArray, fileName);
    QFETCH(QByteArray, backupName);
    TestEnv env;
    const QString work = env.makeFolder("work");
    const QByteArray folder = QFile::encodeName(work);
    const ByteNamedFiles cleanUp(folder);
    QVERIFY(WriteBytesAt(folder + "/" + fileName, kOriginal));

    const Run run = RunResizeWithBytes(work, {fileName, "10", backupName});

    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(ReadBytesAt(folder + "/" + fileName), kOriginal.left(10));
    QCOMPARE(ReadBytesAt(folder + "/" + backupName), kOriginal);
    QList<QByteArray> expected = {fileName, backupName};
    std::sort(expected.begin(), expected.end());
    QCOMPARE(ByteEntries(folder), expected);
}

// Names are case-sensitive here: the name is used as typed, not lower-cased.
void TestResize::fileNameUsedAsTyped() {
    TestEnv env;
    const QString folder = env.makeFolder("work");
    WriteTestFile(folder + "/Mixed.BIN", kOriginal);
    WriteTestFile(folder + "/mixed.bin", kOriginal);
    const Run run = RunResize(folder, {"Mixed.BIN", "10"});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(ReadTestFile(folder + "/Mixed.BIN"), kOriginal.left(10));
    QCOMPARE(ReadTestFile(folder + "/mixed.bin"), kOriginal);
}

// A file another program holds open without sharing is not touched, nor backed up.
void TestResize::lockedFileLeftAlone() {
    TestEnv env;
    const QString folder = env.makeFolder("work");
    WriteTestFile(folder + "/a.bin", kOriginal);
    platform::OpenResult holder =
        platform::OpenFile(folder + "/a.bin", platform::Access::ReadWrite,
                           platform::Sharing::Exclusive, platform::Disposition::OpenExisting);
    QCOMPARE(holder.error, platform::kErrNone);
    const Run run = RunResize(folder, {"a.bin", "10", "a.bak"});
    platform::CloseFile(holder.handle);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(ReadTestFile(folder + "/a.bin"), kOriginal);
    QCOMPARE(Entries(folder), QStringList{"a.bin"});
}

// The backup does not fit on the disk: the file keeps its length, the old backup stays as
// it was, and no piece of the new one is left.
void TestResize::backupOnFullDisk() {
    TestEnv env;
    const QString folder = env.root() + "/small";
    TmpfsMount mount(folder, "size=256k");
    if (!mount.mounted()) QSKIP(qPrintable(mount.error()));
    const QByteArray bytes = PatternBytes(160 * 1024);
    WriteTestFile(folder + "/a.bin", bytes);
    WriteTestFile(folder + "/a.bak", "old backup");
    const Run run = RunResize(folder, {"a.bin", "10", "a.bak"});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(ReadTestFile(folder + "/a.bin"), bytes);
    QCOMPARE(ReadTestFile(folder + "/a.bak"), QByteArray("old backup"));
    QCOMPARE(Entries(folder), QStringList({"a.bak", "a.bin"}));
}

// Five thousand million bytes: above 4 GiB, so the high word of the length is 1. The file
// is sparse, the added bytes read as zeros, and the old bytes stay.
void TestResize::sizeAboveFourGiB() {
    TestEnv env;
    const QString folder = env.makeFolder("work");
    WriteTestFile(folder + "/a.bin", kOriginal);
    const Run run = RunResize(folder, {"a.bin", "5000000000"});
    QCOMPARE(run.exitCode, 0);
    QFile file(folder + "/a.bin");
    QCOMPARE(file.size(), qint64(5000000000));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.read(2000), kOriginal);
    QVERIFY(file.seek(qint64(4999999000)));
    QCOMPARE(file.readAll(), Zeros(1000));
    file.close();
    QCOMPARE(RunResize(folder, {"a.bin", "1500"}).exitCode, 0);
    QCOMPARE(ReadTestFile(folder + "/a.bin"), kOriginal.left(1500));
}

QTEST_GUILESS_MAIN(TestResize)
#include "test_resize.moc"
