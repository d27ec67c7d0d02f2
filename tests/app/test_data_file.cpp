// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The program's own files read whole and replaced whole: pipes, sockets, devices and
// folders at their names are never opened nor replaced, a save leaves nothing behind and
// keeps the old file on failure, and the temporary files of killed saves are removed.

#include "app/data_file.h"
#include "non_regular_files.h"
#include "platform/file_api.h"
#include "test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <sys/stat.h>

class TestDataFile : public QObject {
    Q_OBJECT
  private slots:
    void specialFileIsNeitherReadNorReplaced_data();
    void specialFileIsNeitherReadNorReplaced();
    void readingAMissingFile_data();
    void readingAMissingFile();
    void saveReplacesTheWholeFile_data();
    void saveReplacesTheWholeFile();
    void saveKeepsPermissions_data();
    void saveKeepsPermissions();
    void saveThroughLinkKeepsTheLink();
    void failedSaveKeepsTheOldFile_data();
    void failedSaveKeepsTheOldFile();
    void staleSaveFilesAreRemoved();
    void runningSaveIsNotStale();
};

namespace {

QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

}  // namespace

void TestDataFile::specialFileIsNeitherReadNorReplaced_data() {
    QTest::addColumn<SpecialKind>("kind");
    QTest::newRow("named pipe") << SpecialKind::Pipe;
    QTest::newRow("socket") << SpecialKind::Socket;
    QTest::newRow("device") << SpecialKind::Device;
    QTest::newRow("folder") << SpecialKind::Folder;
    QTest::newRow("link to a named pipe") << SpecialKind::LinkToPipe;
}

void TestDataFile::specialFileIsNeitherReadNorReplaced() {
    QFETCH(SpecialKind, kind);
    TestEnv env;
    const QString folder = env.makeFolder("data");
    const QString path = folder + "/transact.fmdspec";
    const QString refused = MakeSpecialFile(kind, path);
    if (!refused.isEmpty()) QSKIP(qPrintable(refused));
    const QStringList before = Entries(folder);
    bool edited = false;
    {
        HangGuard guard("reading or saving at a special file");
        QVERIFY(!ReadOrCreateFile(path).has_value());
        QVERIFY(!ReadFileIfAny(path).has_value());
        QVERIFY(!SaveFileWhole(path, "new bytes"));
        QVERIFY(!ReplaceFile(path, "new bytes", [&](const QString&) { return edited = true; }));
    }
    QVERIFY(!edited);
    QVERIFY(IsSpecialFile(kind, path));
    QCOMPARE(Entries(folder), before);  // nothing created, nothing left behind
}

void TestDataFile::readingAMissingFile_data() {
    QTest::addColumn<bool>("create");
    QTest::newRow("read or create") << true;
    QTest::newRow("read if any") << false;
}

// A missing file reads as empty; ReadOrCreateFile leaves an empty file, and neither
// creates anything through a link that leads nowhere.
void TestDataFile::readingAMissingFile() {
    QFETCH(bool, create);
    TestEnv env;
    const QString folder = env.makeFolder("data");
    const QString path = folder + "/top.fmd";
    const std::optional<QByteArray> bytes = create ? ReadOrCreateFile(path) : ReadFileIfAny(path);
    QVERIFY(bytes.has_value());
    QVERIFY(bytes->isEmpty());
    QCOMPARE(QFileInfo::exists(path), create);
    if (create) QCOMPARE(QFileInfo(path).size(), 0);

    const QString dangling = folder + "/dangling.fmd";
    const QString destination = env.root() + "/elsewhere.fmd";
    QVERIFY(QFile::link(destination, dangling));
    const std::optional<QByteArray> throughLink =
        create ? ReadOrCreateFile(dangling) : ReadFileIfAny(dangling);
    QCOMPARE(throughLink.has_value(), !create);  // "if any": there is none
    QVERIFY(!QFileInfo::exists(destination));
}

void TestDataFile::saveReplacesTheWholeFile_data() {
    QTest::addColumn<QByteArray>("oldBytes");  // null: no old file
    QTest::addColumn<QByteArray>("newBytes");
    QTest::newRow("new file") << QByteArray() << QByteArray("first");
    QTest::newRow("shorter than the old file") << PatternBytes(100000) << QByteArray("short");
    QTest::newRow("longer than the old file") << QByteArray("old") << PatternBytes(3 << 20);
    QTest::newRow("empty") << QByteArray("old") << QByteArray("");
}

void TestDataFile::saveReplacesTheWholeFile() {
    QFETCH(QByteArray, oldBytes);
    QFETCH(QByteArray, newBytes);
    TestEnv env;
    const QString folder = env.makeFolder("data");
    const QString path = folder + "/top.fmd";
    if (!oldBytes.isNull()) WriteTestFile(path, oldBytes);
    QVERIFY(SaveFileWhole(path, newBytes));
    QCOMPARE(ReadTestFile(path), newBytes);
    QCOMPARE(*ReadOrCreateFile(path), newBytes);
    QCOMPARE(Entries(folder), QStringList{"top.fmd"});
}

void TestDataFile::saveKeepsPermissions_data() {
    QTest::addColumn<uint>("mode");
    QTest::addColumn<uint>("expected");
    QTest::newRow("the owner's alone") << 0600u << 0600u;
    QTest::newRow("readable by the group") << 0640u << 0640u;
    // A file of the program is data: an execute bit it had (a file system that shows every
    // file executable, a user's chmod) is not kept.
    QTest::newRow("executable") << 0755u << 0644u;
    QTest::newRow("executable by the owner only") << 0700u << 0600u;
}

// A saved file keeps the permission bits the file had, as they are (the umask does not
// narrow them), except that it never becomes executable.
void TestDataFile::saveKeepsPermissions() {
    QFETCH(uint, mode);
    QFETCH(uint, expected);
    TestEnv env;
    const QString path = env.makeFolder("config") + "/Fmx.ini";
    WriteTestFile(path, "[Russian]\n");
    const QByteArray name = QFile::encodeName(path);
    QCOMPARE(::chmod(name.constData(), mode), 0);
    QVERIFY(SaveFileWhole(path, "[Russian]\nDA=2\n"));
    struct stat st {};
    QCOMPARE(::stat(name.constData(), &st), 0);
    QCOMPARE(uint(st.st_mode & 07777), expected);
}

// A file the user keeps elsewhere behind a link stays there: the link stays a link and
// its destination gets the new bytes.
void TestDataFile::saveThroughLinkKeepsTheLink() {
    TestEnv env;
    const QString folder = env.makeFolder("data");
    const QString elsewhere = env.makeFolder("dotfiles");
    WriteTestFile(elsewhere + "/transact.fmdspec", "old");
    QVERIFY(QFile::link(elsewhere + "/transact.fmdspec", folder + "/transact.fmdspec"));
    QVERIFY(SaveFileWhole(folder + "/transact.fmdspec", "new"));
    QVERIFY(QFileInfo(folder + "/transact.fmdspec").isSymLink());
    QCOMPARE(ReadTestFile(elsewhere + "/transact.fmdspec"), QByteArray("new"));
    QCOMPARE(Entries(folder), QStringList{"transact.fmdspec"});
    QCOMPARE(Entries(elsewhere), QStringList{"transact.fmdspec"});
}

void TestDataFile::failedSaveKeepsTheOldFile_data() {
    QTest::addColumn<QString>("failure");
    QTest::newRow("the edit fails") << "edit";
    QTest::newRow("a link that leads nowhere") << "dangling";
    QTest::newRow("the folder is missing") << "no folder";
}

void TestDataFile::failedSaveKeepsTheOldFile() {
    QFETCH(QString, failure);
    TestEnv env;
    const QString folder = env.makeFolder("data");
    QString path = folder + "/transact.fmdspec";
    if (failure == "dangling") {
        path = folder + "/link.fmdspec";
        QVERIFY(QFile::link(env.root() + "/nowhere/transact.fmdspec", path));
    } else if (failure == "no folder") {
        path = folder + "/missing/transact.fmdspec";
    }
    WriteTestFile(folder + "/transact.fmdspec", "old whole file");
    const QStringList before = Entries(folder);
    QVERIFY(!ReplaceFile(path, "new", [](const QString& temp) {
        WriteTestFile(temp, "half");
        return false;
    }));
    QCOMPARE(ReadTestFile(folder + "/transact.fmdspec"), QByteArray("old whole file"));
    QCOMPARE(Entries(folder), before);
    QVERIFY(!QFileInfo::exists(env.root() + "/nowhere"));
}

// What killed saves leave beside a file is removed; everything else stays, the user's
// look-alike names included.
void TestDataFile::staleSaveFilesAreRemoved() {
    TestEnv env;
    const QString folder = env.makeFolder("config");
    const QStringList stale = {"Fmx.ini.fmsave-0badf00d", "Fmx.ini.fmsave-0badf00d.lock",
                               "Fmx.ini.fmsave-12345678.QxWvTu"};
    const QStringList kept = {"Fmx.ini",
                              "Fmx.ini.backup",
                              "Fmx.ini.QxWvTu",
                              "Fmx.ini.fmsave",
                              "top.fmd.fmsave-0badf00d",
                              "old Fmx.ini.fmsave-0badf00d",
                              "Fmx.ini.fmsave-folder",
                              "Fmx.ini.fmsave-link",
                              "Fmx.ini.fmsave-pipe",
                              "linked"};
    for (const QString& name : stale) WriteTestFile(folder + "/" + name, "leftover");
    for (const QString& name : kept.mid(0, 6)) WriteTestFile(folder + "/" + name, "user's");
    QVERIFY(QDir().mkpath(folder + "/Fmx.ini.fmsave-folder"));
    WriteTestFile(folder + "/linked", "the link's destination");
    QVERIFY(QFile::link(folder + "/linked", folder + "/Fmx.ini.fmsave-link"));
    QCOMPARE(MakeSpecialFile(SpecialKind::Pipe, folder + "/Fmx.ini.fmsave-pipe"), QString());

    {
        HangGuard guard("removing stale save files");
        RemoveStaleSaveFiles(folder + "/Fmx.ini");
    }
    QStringList expected = kept;
    expected.sort();
    QCOMPARE(Entries(folder), expected);
    QCOMPARE(ReadTestFile(folder + "/linked"), QByteArray("the link's destination"));
}

// A save under way in another instance holds its temporary file: a start meanwhile
// leaves it alone.
void TestDataFile::runningSaveIsNotStale() {
    TestEnv env;
    const QString folder = env.makeFolder("data");
    const QString temp = folder + "/top.fmd.fmsave-00c0ffee";
    platform::OpenResult held =
        platform::OpenFile(temp, platform::Access::Write, platform::Sharing::Exclusive,
                           platform::Disposition::OpenAlways, platform::Links::Refuse);
    QCOMPARE(held.error, platform::kErrNone);
    RemoveStaleSaveFiles(folder + "/top.fmd");
    QVERIFY(QFileInfo::exists(temp));
    platform::CloseFile(held.handle);
    RemoveStaleSaveFiles(folder + "/top.fmd");
    QVERIFY(!QFileInfo::exists(temp));
}

QTEST_GUILESS_MAIN(TestDataFile)
#include "test_data_file.moc"
