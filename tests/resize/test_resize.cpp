// Runs the real resize program on real files and checks what it leaves behind and prints.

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

QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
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

// The help text, line by line as the tool prints it.
void TestResize::helpText() {
    const QByteArray expected =
        "File Resize Tool.\r\n"
        "\r\n"
        "    Usage: resize.exe FILENAME FILESIZE [BackupFile]\r\n"
        "\r\n"
        "    Example: resize.exe myfile.exe 1024000 myfile.bak\r\n"
        "\r\n"
        "You can set size to 0. For set this size, use parameter [resize.exe myexe.exe zero "
        "myexe.bak]\r\n"
        "File must be exist. You can set FILESIZE more, that original file size\r\n"
        "Tool works in background and don't display any results or errors\r\n"
        "This tool is NOT fmx.exe part";
    TestEnv env;
    const Run run = RunResize(env.home(), {"/?"});
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.out, expected);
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
