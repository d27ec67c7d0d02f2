// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "jobs/folder_scan.h"
#include "jobs/job_list.h"
#include "jobs/pending_job_store.h"
#include "non_regular_files.h"
#include "platform/file_api.h"
#include "platform/file_names.h"
#include "test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

#include <unistd.h>
#include <functional>

namespace {

// The window's side of a scan: counts the turns of the event loop and lets a test act
// on the n-th one (press "break", delete a folder).
struct CountingHost : FolderScanHost {
    int yields = 0;
    std::function<void(int)> onYield;
    void Yield() override {
        ++yields;
        if (onYield) onYield(yields);
    }
};

// A job list of its own, over a store in the test's private data folder.
struct Scan {
    TestEnv env;
    PendingJobStore store{env.dataHome() + "transact.fmdspec"};
    JobList jobs{store};
    CountingHost host;

    qint64 Run(const QString& root) {
        return FolderScan(jobs, host, ScanRootOf(root)).SizeOf(root);
    }
    QStringList SortedRows() const {
        QStringList rows;
        for (int i = 0; i < jobs.count(); ++i) rows << jobs.textAt(i);
        rows.sort();
        return rows;
    }
    bool AllTicked() const { return jobs.tickedCount() == jobs.count(); }
};

QString Row(const QString& file, const QString& subFolder) {
    return file + "  \\" + subFolder;
}

// Runs a shell command in a folder, to make names that Qt itself cannot spell.
void ShellIn(const QString& folder, const QString& command) {
    QProcess sh;
    sh.setWorkingDirectory(folder);
    sh.start("sh", {"-c", command});
    QVERIFY(sh.waitForFinished());
    QCOMPARE(sh.exitCode(), 0);
}

}  // namespace

class TestFolderScan : public QObject {
    Q_OBJECT
  private slots:
    void scanRootOf_data();
    void scanRootOf();
    void emptyFolder();
    void emptyFoldersAreRecorded_data();
    void emptyFoldersAreRecorded();
    void rowPerFile_data();
    void rowPerFile();
    void fileAndSubFolderFile();
    void sizeAbove4GiB();
    void breakStopsRows_data();
    void breakStopsRows();
    void unreadableFolder();
    void vanishedFolder();
    void linksAndSpecialFiles();
    void leftOutEntries_data();
    void leftOutEntries();
    void nonUtf8Names_data();
    void nonUtf8Names();
};

void TestFolderScan::scanRootOf_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("name");
    QTest::newRow("folder") << "/home/u/Photos" << 15 << "Photos";
    QTest::newRow("trailing slash") << "/home/u/Photos/" << 15 << "Photos";
    QTest::newRow("mount point") << "/media/usb" << 11 << "usb";
    QTest::newRow("file system root") << "/" << 1 << "root";
    QTest::newRow("backslash is a name character") << "/a/b\\" << 6 << "b\\";
}

void TestFolderScan::scanRootOf() {
    QFETCH(QString, path);
    QFETCH(int, length);
    QFETCH(QString, name);
    const ScanRoot root = ScanRootOf(path);
    QCOMPARE(root.length, length);
    QCOMPARE(root.name, name);
}

void TestFolderScan::emptyFolder() {
    Scan scan;
    const QString root = scan.env.makeFolder("Empty");
    QCOMPARE(scan.Run(root), qint64(0));
    QCOMPARE(scan.jobs.count(), 0);
}

void TestFolderScan::emptyFoldersAreRecorded_data() {
    // What the tree holds below the root: a name ending with "/" is a folder, "|" before
    // a name makes it a named pipe, anything else is a file.
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<QStringList>("folders");  // sorted
    QTest::newRow("empty scan root") << QStringList{} << QStringList{"Root/"};
    QTest::newRow("files only") << QStringList{"a.txt", "sub/b.txt"} << QStringList{};
    QTest::newRow("empty folder beside a file")
        << QStringList{"a.txt", "empty/"} << QStringList{"Root/empty/"};
    QTest::newRow("nested: the deepest level makes the others")
        << QStringList{"a/b/c/", "a/x.txt"} << QStringList{"Root/a/b/c/"};
    QTest::newRow("Cyrillic names")
        << QStringList{"Фото/2004/", "Фото/2005/снимок.jpg", "Документы/"}
        << QStringList{"Root/Документы/", "Root/Фото/2004/"};
    QTest::newRow("hidden empty folder")
        << QStringList{".config/", "f"} << QStringList{"Root/.config/"};
    QTest::newRow("a folder of nothing to copy is empty")
        << QStringList{"pipes/|p", "a"} << QStringList{"Root/pipes/"};
}

// The folders of a tree that its files' copies would not make are recorded for the copy
// run, as the sub-folder part of a row would name them.
void TestFolderScan::emptyFoldersAreRecorded() {
    QFETCH(QStringList, tree);
    Scan scan;
    const QString root = scan.env.makeFolder("Root");
    for (const QString& entry : tree) {
        const QString path = root + "/" + QString(entry).remove('|');
        if (entry.endsWith('/'))
            QVERIFY(QDir().mkpath(path));
        else if (entry.contains('|'))
            QVERIFY(QDir().mkpath(QFileInfo(path).path()) &&
                    QProcess::execute("mkfifo", {path}) == 0);
        else
            WriteTestFile(path, "x");
    }
    scan.Run(root);
    QStringList folders = scan.jobs.TakeScannedFolders();
    folders.sort();
    QTEST(folders, "folders");
    QCOMPARE(scan.store.jobCount(), 0);
}

void TestFolderScan::rowPerFile_data() {
    QTest::addColumn<QString>("relativePath");
    QTest::addColumn<QString>("subFolder");
    QTest::newRow("at the root") << "a.txt"
                                 << "Root/";
    QTest::newRow("in a sub-folder") << "sub/b.txt"
                                     << "Root/sub/";
    QTest::newRow("two levels down") << "x/y/c.txt"
                                     << "Root/x/y/";
    QTest::newRow("hidden file") << ".hidden"
                                 << "Root/";
    QTest::newRow("in a hidden folder") << ".cache/d"
                                        << "Root/.cache/";
    QTest::newRow("blanks in names") << "my dir/my file"
                                     << "Root/my dir/";
}

void TestFolderScan::rowPerFile() {
    QFETCH(QString, relativePath);
    QFETCH(QString, subFolder);
    Scan scan;
    const QString root = scan.env.makeFolder("Root");
    WriteTestFile(root + "/" + relativePath, "12345");
    QCOMPARE(scan.Run(root), qint64(5));
    QCOMPARE(scan.SortedRows(), QStringList{Row(root + "/" + relativePath, subFolder)});
    QVERIFY(scan.AllTicked());
    QCOMPARE(scan.store.jobCount(), 0);  // scanned rows reach the store only when copied
}

void TestFolderScan::fileAndSubFolderFile() {
    Scan scan;
    const QString root = scan.env.makeFolder("Root");
    WriteTestFile(root + "/a.txt", "abc");
    WriteTestFile(root + "/sub/b.txt", "defgh");
    QCOMPARE(scan.Run(root + "/"), qint64(8));  // the trailing "/" changes nothing
    QCOMPARE(scan.SortedRows(),
             (QStringList{Row(root + "/a.txt", "Root/"), Row(root + "/sub/b.txt", "Root/sub/")}));
    QCOMPARE(scan.jobs.tickedCount(), 2);
}

void TestFolderScan::sizeAbove4GiB() {
    Scan scan;
    const QString root = scan.env.makeFolder("Big");
    const qint64 size = 5LL * 1024 * 1024 * 1024 + 7;
    QFile sparse(root + "/disk.img");
    QVERIFY(sparse.open(QIODevice::WriteOnly));
    if (!sparse.resize(size)) QSKIP("the temporary file system takes no 5 GiB sparse file");
    sparse.close();
    WriteTestFile(root + "/small", "xy");
    QCOMPARE(scan.Run(root), size + 2);
    QCOMPARE(scan.jobs.count(), 2);
}

void TestFolderScan::breakStopsRows_data() {
    QTest::addColumn<int>("folders");  // 0: all files directly in the root
    QTest::addColumn<int>("filesEach");
    QTest::addColumn<int>("breakAtYield");
    QTest::newRow("flat, early") << 0 << 50 << 3;
    QTest::newRow("flat, late") << 0 << 50 << 49;
    QTest::newRow("nested, inside a sub-folder") << 6 << 5 << 8;
    QTest::newRow("nested, between sub-folders") << 6 << 5 << 6;
}

void TestFolderScan::breakStopsRows() {
    QFETCH(int, folders);
    QFETCH(int, filesEach);
    QFETCH(int, breakAtYield);
    Scan scan;
    const QString root = scan.env.makeFolder("Long");
    for (int f = 0; f < qMax(folders, 1); ++f) {
        const QString folder = folders ? root + QString("/d%1").arg(f) : root;
        for (int i = 0; i < filesEach; ++i) WriteTestFile(folder + QString("/f%1").arg(i), "z");
    }
    int rowsAtBreak = -1;
    scan.host.onYield = [&](int n) {
        if (n != breakAtYield) return;
        scan.jobs.breakRequested = true;
        rowsAtBreak = scan.jobs.count();
    };
    scan.Run(root);
    QVERIFY(rowsAtBreak > 0);
    QCOMPARE(scan.jobs.count(), rowsAtBreak);
    // Nothing but the sub-folders still due is visited after the break.
    QVERIFY(scan.host.yields <= breakAtYield + folders);
}

void TestFolderScan::unreadableFolder() {
    Scan scan;
    const QString root = scan.env.makeFolder("Root");
    WriteTestFile(root + "/open/a.txt", "abc");
    WriteTestFile(root + "/locked/b.txt", "defgh");
    QVERIFY(QFile::setPermissions(root + "/locked", {}));
    // Root reads every folder whatever its permissions, so the scan runs as "nobody"; the
    // folders on its way must let that user through.
    const bool asRoot = geteuid() == 0;
    if (asRoot) {
        const auto open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                          QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
        QVERIFY(QFile::setPermissions(scan.env.root(), open));
        QVERIFY(QFile::setPermissions(root, open));
        QVERIFY(QFile::setPermissions(root + "/open", open));
        if (seteuid(65534) != 0) QSKIP("running as root and not allowed to act as nobody");
    }
    const qint64 size = scan.Run(root);
    if (asRoot) QVERIFY(seteuid(0) == 0);
    QFile::setPermissions(root + "/locked", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(size, qint64(3));
    QCOMPARE(scan.SortedRows(), QStringList{Row(root + "/open/a.txt", "Root/open/")});
    // Everything in it is left out, and said so.
    QCOMPARE(scan.jobs.TakeLeftOut(),
             QStringList{"Не могу прочитать папку " + root + "/locked, всё в ней пропущено!"});
}

void TestFolderScan::vanishedFolder() {
    Scan scan;
    const QString root = scan.env.makeFolder("Root");
    const QStringList names{"a", "b", "c"};
    for (const QString& n : names) WriteTestFile(root + "/" + n + "/file", "1234");
    // At the first turn of the event loop (after the first file), the folders not yet
    // reached are deleted: they were listed, but are gone when the scan gets there.
    scan.host.onYield = [&](int n) {
        if (n != 1) return;
        const QString scanned = scan.jobs.textAt(0).section('/', -2, -2);
        for (const QString& other : names)
            if (other != scanned) QDir(root + "/" + other).removeRecursively();
    };
    QCOMPARE(scan.Run(root), qint64(4));
    QCOMPARE(scan.jobs.count(), 1);
}

void TestFolderScan::linksAndSpecialFiles() {
    Scan scan;
    const QString root = scan.env.makeFolder("Root");
    const QString outside = scan.env.makeFolder("Outside");
    WriteTestFile(root + "/file", "12345");
    WriteTestFile(outside + "/elsewhere", "123");
    QVERIFY(QFile::link(root, root + "/loop"));                   // back up the tree
    QVERIFY(QFile::link(outside, root + "/folder link"));         // not followed
    QVERIFY(QFile::link(root + "/file", root + "/file link"));    // a file: its target's size
    QVERIFY(QFile::link(root + "/missing", root + "/dangling"));  // nothing to copy
    ShellIn(root, "mkfifo pipe");                                 // reading it would block
    QCOMPARE(scan.Run(root), qint64(10));
    QCOMPARE(scan.SortedRows(),
             (QStringList{Row(root + "/file", "Root/"), Row(root + "/file link", "Root/")}));
    QStringList leftOut = scan.jobs.TakeLeftOut();
    QStringList expected{
        "Ссылка на папку не копируется, пропущена: " + root + "/folder link",
        "Ссылка на папку не копируется, пропущена: " + root + "/loop",
        "Ссылка не ведёт к обычному файлу, пропущена: " + root + "/dangling",
        "Не обычный файл (канал, сокет или устройство), пропущен: " + root + "/pipe"};
    leftOut.sort();
    expected.sort();
    QCOMPARE(leftOut, expected);
}

void TestFolderScan::leftOutEntries_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("line");  // before the entry's path
    const QString special = "Не обычный файл (канал, сокет или устройство), пропущен: ";
    const QString link = "Ссылка не ведёт к обычному файлу, пропущена: ";
    QTest::newRow("pipe") << "pipe" << special;
    QTest::newRow("socket") << "socket" << special;
    QTest::newRow("device") << "device" << special;
    QTest::newRow("link to a pipe") << "link to a pipe" << link;
    QTest::newRow("dangling link") << "dangling link" << link;
    QTest::newRow("link to a folder") << "link to a folder"
                                      << "Ссылка на папку не копируется, пропущена: ";
    QTest::newRow("folder too deep for a path") << "deep folder"
                                                << "Слишком длинный путь, пропущено: ";
}

// Every entry that is not copied is named with its reason, once; the files beside it are
// scanned as ever, and a folder that holds nothing else is still made by the copy.
void TestFolderScan::leftOutEntries() {
    QFETCH(QString, kind);
    QFETCH(QString, line);
    Scan scan;
    const QString root = scan.env.makeFolder("Root");
    WriteTestFile(root + "/kept.txt", "abc");
    QString entry = root + "/sub/entry";
    QVERIFY(QDir().mkpath(root + "/sub"));
    const QMap<QString, SpecialKind> specials{{"pipe", SpecialKind::Pipe},
                                              {"socket", SpecialKind::Socket},
                                              {"device", SpecialKind::Device},
                                              {"link to a pipe", SpecialKind::LinkToPipe}};
    if (specials.contains(kind)) {
        const QString refused = MakeSpecialFile(specials[kind], entry);
        if (!refused.isEmpty()) QSKIP(qPrintable(refused));
    } else if (kind == "dangling link") {
        QVERIFY(QFile::link(root + "/missing", entry));
    } else if (kind == "link to a folder") {
        QVERIFY(QFile::link(scan.env.makeFolder("Outside"), entry));
    } else {
        // Levels of 200 characters down to past the system's path limit: the scan stops at
        // the first level whose path is too long, and says where.
        const QString level(200, QChar('d'));
        QString path = root + "/sub";
        int levels = 0;
        while (platform::EncodeFileName(path + "/" + level).size() < 4096) {
            path += "/" + level;
            ++levels;
        }
        entry = path + "/" + level;
        ShellIn(root + "/sub", QString("set -e; for i in $(seq %1); do mkdir %2; cd -P %2; done; "
                                       "echo lost > file.txt")
                                   .arg(levels + 1)
                                   .arg(level));
    }
    scan.Run(root);
    // Qt cannot remove a tree deeper than a path.
    if (kind == "deep folder") ShellIn(root, "rm -rf sub");
    QStringList expected{line + entry};
    if (kind == "link to a pipe")
        expected << line.replace("Ссылка не ведёт к обычному файлу, пропущена: ",
                                 "Не обычный файл (канал, сокет или устройство), пропущен: ") +
                        entry + "-pipe";
    QStringList leftOut = scan.jobs.TakeLeftOut();
    leftOut.sort();
    expected.sort();
    QCOMPARE(leftOut, expected);
    QCOMPARE(scan.SortedRows(), QStringList{Row(root + "/kept.txt", "Root/")});
    if (kind != "deep folder") QCOMPARE(scan.jobs.TakeScannedFolders(), QStringList{"Root/sub/"});
}

void TestFolderScan::nonUtf8Names_data() {
    QTest::addColumn<QByteArray>("rawName");
    QTest::newRow("stray byte") << QByteArray("x\xffy");
    QTest::newRow("code page 1251") << QByteArray("\xcf\xf0\xe8\xe2\xe5\xf2.txt");
    QTest::newRow("cut UTF-8 sequence") << QByteArray("ab\xd0");
    QTest::newRow("private-use character") << QByteArray("p\xee\xbe\x80q");
}

// A name that is no valid UTF-8 gives a row whose path finds the very same file again.
void TestFolderScan::nonUtf8Names() {
    QFETCH(QByteArray, rawName);
    Scan scan;
    const QString root = scan.env.makeFolder("Root");
    QString octal;
    for (const char c : rawName) octal += QString("\\%1").arg(uint(uchar(c)), 3, 8, QChar('0'));
    ShellIn(root, "printf 'content' > \"$(printf '" + octal + "')\"");
    QCOMPARE(scan.Run(root), qint64(7));
    QCOMPARE(scan.jobs.count(), 1);
    const QString path = scan.jobs.textAt(0).section("  \\", 0, 0);
    QCOMPARE(platform::EncodeFileName(path), QFile::encodeName(root) + "/" + rawName);
    platform::OpenResult opened =
        platform::OpenFile(path, platform::Access::Read, platform::Sharing::DenyWrite,
                           platform::Disposition::OpenExisting);
    QCOMPARE(opened.error, platform::kErrNone);
    QCOMPARE(platform::SizeOfHandle(opened.handle), std::int64_t(7));
    platform::CloseFile(opened.handle);
    platform::DeleteQuietly(path);  // Qt cannot see the name, so it could not clean up
}

QTEST_GUILESS_MAIN(TestFolderScan)
#include "test_folder_scan.moc"
