// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "fs_fixtures.h"
#include "lock_holder.h"
#include "platform/file_api.h"
#include "test_env.h"

#include <QFile>
#include <QtTest>

#include <QProcess>

#include <sys/stat.h>
#include <cerrno>
#include <cstdio>

using namespace platform;

// Tests the platform file layer on real files in a fresh TestEnv for each test: opening and
// locking, error numbers, offsets, positioned transfers, change stamps, and copying of mode and
// time. Qt Test runs the slots in the order declared and calls a test once for each row of the
// slot named after it with _data. Locks are tried against a second process made by LockHolder, and
// outside changes are made by ordinary commands.
class FileApiTest : public QObject {
    Q_OBJECT

  private slots:
    void openAlwaysFindingFileReportsExists();
    void openAlwaysCreatesMissingFile();
    void errorMapping_data();
    void errorMapping();
    void otherErrorsHaveNumbersOfTheirOwn();
    void heldFileIsRefused_data();
    void heldFileIsRefused();
    void heldFileIsNeitherDeletedNorReplaced();
    void fileState_data();
    void fileState();
    void joinOffset_data();
    void joinOffset();
    void positionedTransfers();
    void stampShowsEveryChange_data();
    void stampShowsEveryChange();
    void modeAndTimeOfTheSource_data();
    void modeAndTimeOfTheSource();
    void openAlwaysNeverCreatesThroughALink();
};

void FileApiTest::openAlwaysFindingFileReportsExists() {
    TestEnv env;
    const QString path = env.root() + "/there.pt";
    WriteTestFile(path, "abc");
    OpenResult r = OpenFile(path, Access::ReadWrite, Sharing::Exclusive, Disposition::OpenAlways);
    // This error comes together with an open handle, so a caller must not take a nonzero error
    // alone for a failed open.
    QCOMPARE(r.error, kErrAlreadyExists);
    QVERIFY(r.handle.isOpen());
    QCOMPARE(SizeOfHandle(r.handle), qint64(3));
    CloseFile(r.handle);
    QVERIFY(!r.handle.isOpen());
    // The old contents survive: OpenAlways does not cut a file it finds.
    QCOMPARE(ReadTestFile(path), QByteArray("abc"));
}

void FileApiTest::openAlwaysCreatesMissingFile() {
    TestEnv env;
    const QString path = env.root() + "/new.pt";
    OpenResult r = OpenFile(path, Access::ReadWrite, Sharing::Exclusive, Disposition::OpenAlways);
    QCOMPARE(r.error, kErrNone);
    QVERIFY(r.handle.isOpen());
    CloseFile(r.handle);
    QCOMPARE(FileState(path), 1);
}

void FileApiTest::errorMapping_data() {
    QTest::addColumn<int>("err");
    QTest::addColumn<int>("expected");
    QTest::newRow("success") << 0 << kErrNone;
    QTest::newRow("ENOSPC") << ENOSPC << kErrDiskFull;
    QTest::newRow("EDQUOT") << EDQUOT << kErrDiskFull;
    QTest::newRow("ENXIO") << ENXIO << kErrNotReady;
    QTest::newRow("ENODEV") << ENODEV << kErrNotReady;
    QTest::newRow("ENOMEDIUM") << ENOMEDIUM << kErrNotReady;
    QTest::newRow("EEXIST") << EEXIST << kErrAlreadyExists;
    QTest::newRow("EACCES") << EACCES << kErrAccessDenied;
    QTest::newRow("EPERM") << EPERM << kErrAccessDenied;
    QTest::newRow("EBUSY") << EBUSY << kErrAccessDenied;
    QTest::newRow("ETXTBSY") << ETXTBSY << kErrAccessDenied;
    // A lock that is taken is reported as EAGAIN, so it reaches callers as access denied, the
    // result heldFileIsRefused expects.
    QTest::newRow("EAGAIN (a held lock)") << EAGAIN << kErrAccessDenied;
    QTest::newRow("ENOENT") << ENOENT << kErrFileNotFound;
    QTest::newRow("ENOTDIR") << ENOTDIR << kErrPathNotFound;
}

void FileApiTest::errorMapping() {
    QFETCH(int, err);
    QFETCH(int, expected);
    QCOMPARE(ErrorFromErrno(err), expected);
}

// A failure the copy engine has no rule for must still be a failure, and never be
// mistaken for one that it has a rule for.
void FileApiTest::otherErrorsHaveNumbersOfTheirOwn() {
    // The two not-found codes are not in this list, so an errno that lands on one of their numbers
    // would still pass.
    const QList<int> decided = {kErrNone,          kErrDiskFull,     kErrNotReady,
                                kErrAlreadyExists, kErrAccessDenied, kErrChannelBusy};
    for (int err : {EIO, EFBIG, EROFS, ENAMETOOLONG, EISDIR, EBADF, ELOOP, EMFILE}) {
        const int mapped = ErrorFromErrno(err);
        // Zero would read as success, and a negative number is refused as well.
        QVERIFY2(mapped > 0, qPrintable(QString::number(err)));
        QVERIFY2(!decided.contains(mapped), qPrintable(QString::number(err)));
    }
}

void FileApiTest::heldFileIsRefused_data() {
    QTest::addColumn<int>("access");
    QTest::addColumn<int>("sharing");
    QTest::newRow("read, exclusive") << int(Access::Read) << int(Sharing::Exclusive);
    QTest::newRow("read, deny write") << int(Access::Read) << int(Sharing::DenyWrite);
    QTest::newRow("read-write, exclusive") << int(Access::ReadWrite) << int(Sharing::Exclusive);
    QTest::newRow("write, exclusive") << int(Access::Write) << int(Sharing::Exclusive);
}

void FileApiTest::heldFileIsRefused() {
    QFETCH(int, access);
    QFETCH(int, sharing);
    TestEnv env;
    const QString path = env.root() + "/held.bin";
    WriteTestFile(path, "data");
    {
        // The default arguments hold the file for reading and writing with exclusive sharing, so
        // even the reader that only denies writing is refused. The inner block matters: its end
        // destroys the holder, which waits for the child to die, so the open after it cannot meet
        // a lock still being released.
        LockHolder other(path);
        QVERIFY(other.holding());
        OpenResult r = OpenFile(path, Access(access), Sharing(sharing), Disposition::OpenExisting);
        QCOMPARE(r.error, kErrAccessDenied);
        QVERIFY(!r.handle.isOpen());
        // A held file gives the same -1 as a missing one, so this size cannot tell the two apart.
        QCOMPARE(SizeOfName(path), qint64(-1));
    }
    // Free again once the other process has gone.
    OpenResult r = OpenFile(path, Access(access), Sharing(sharing), Disposition::OpenExisting);
    QCOMPARE(r.error, kErrNone);
    CloseFile(r.handle);
}

void FileApiTest::heldFileIsNeitherDeletedNorReplaced() {
    TestEnv env;
    const QString held = env.root() + "/held.pt";
    const QString other = env.root() + "/other";
    WriteTestFile(held, "being written");
    WriteTestFile(other, "other");
    LockHolder holder(held);
    QVERIFY(holder.holding());
    // Both answers are checked before the calls below, so that the refusals can be put down to the
    // lock on one file and not to a lock on the other.
    QVERIFY(IsLockedElsewhere(held));
    QVERIFY(!IsLockedElsewhere(other));

    // These calls are judged by the contents afterwards. The held file is tried as the destination
    // and then as the source: had the first rename gone through, held.pt would read "other".
    DeleteQuietly(held);
    RenameReplacing(other, held);
    RenameReplacing(held, other);
    QCOMPARE(ReadTestFile(held), QByteArray("being written"));
    QCOMPARE(ReadTestFile(other), QByteArray("other"));
}

void FileApiTest::fileState_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("expected");
    QTest::newRow("file") << "folder/file.txt" << 1;
    QTest::newRow("dot-file") << "folder/.hidden" << 1;
    // A folder gives the same -1 as a missing file, so -1 means only that no file has this name in
    // a folder that exists.
    QTest::newRow("folder") << "folder" << -1;
    QTest::newRow("missing file in an existing folder") << "folder/missing.txt" << -1;
    QTest::newRow("missing folder") << "nowhere/file.txt" << -2;
    // Here the parent exists but is a file, which counts as a missing folder and gives -2.
    QTest::newRow("a file taken for a folder") << "folder/file.txt/inner" << -2;
}

void FileApiTest::fileState() {
    QFETCH(QString, name);
    QFETCH(int, expected);
    TestEnv env;
    WriteTestFile(env.root() + "/folder/file.txt", "x");
    WriteTestFile(env.root() + "/folder/.hidden", "x");
    QCOMPARE(FileState(env.root() + "/" + name), expected);
}

void FileApiTest::joinOffset_data() {
    QTest::addColumn<int>("high");
    QTest::addColumn<int>("low");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("zero") << 0 << 0 << qint64(0);
    QTest::newRow("2^31 - 1") << 0 << 2147483647 << qint64(2147483647);
    // The low word counts as unsigned although it arrives as an int: -2147483648 stands for
    // 2147483648. Extending its sign would give a negative offset.
    QTest::newRow("2^31: low word negative") << 0 << int(-2147483648LL) << qint64(2147483648LL);
    QTest::newRow("2^32 - 1") << 0 << -1 << qint64(4294967295LL);
    QTest::newRow("4 GiB") << 1 << 0 << qint64(4294967296LL);
    // 1 * 4294967296 + 2147483648 = 6442450944.
    QTest::newRow("6 GiB") << 1 << int(-2147483648LL) << qint64(6442450944LL);
    QTest::newRow("just below 2^63") << 2147483647 << -1024 << qint64(9223372036854774784LL);
}

void FileApiTest::joinOffset() {
    QFETCH(int, high);
    QFETCH(int, low);
    QFETCH(qint64, expected);
    QCOMPARE(JoinOffset(high, low), expected);
}

// One positioned read or write per call; a read reaching the end of the file stops early
// without an error, and the position ends after the bytes moved (where SetEndOfFile cuts).
void FileApiTest::positionedTransfers() {
    TestEnv env;
    const QString path = env.root() + "/file.bin";
    OpenResult w = OpenFile(path, Access::ReadWrite, Sharing::Exclusive, Disposition::OpenAlways);
    QCOMPARE(w.error, kErrNone);
    qint32 done = 0;
    // The offset is 0 high and 100 low in an empty file, so the ten bytes take places 100 to 109
    // and the size becomes 110, with a gap before them.
    QCOMPARE(WriteAt(w.handle, 0, 100, "0123456789", 10, &done), kErrNone);
    QCOMPARE(done, 10);
    QCOMPARE(w.handle.position, qint64(110));
    QCOMPARE(SizeOfHandle(w.handle), qint64(110));

    char buffer[16] = {};
    // The file ends at 110, so a read of 16 bytes from 105 gets 5 and still reports no error.
    QCOMPARE(ReadAt(w.handle, 0, 105, buffer, 16, &done), kErrNone);
    QCOMPARE(done, 5);
    QCOMPARE(QByteArray(buffer, 5), QByteArray("56789"));

    // The read left the position at 110, so it must be moved back before the cut. Ending the file
    // at 104 keeps the bytes at 100 to 103, "0123".
    Seek(w.handle, 104);
    QCOMPARE(SetEndOfFile(w.handle), kErrNone);
    QCOMPARE(Flush(w.handle), kErrNone);
    CloseFile(w.handle);
    // Flushing a closed handle must report an error, not pass for a successful save.
    QVERIFY(Flush(w.handle) > 0);
    QCOMPARE(SizeOfName(path), qint64(104));
    QCOMPARE(ReadTestFile(path).mid(100), QByteArray("0123"));
    QCOMPARE(SizeOfName(env.root() + "/missing"), qint64(-1));
}

void FileApiTest::stampShowsEveryChange_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("seen");
    QTest::newRow("nothing") << "none" << false;
    QTest::newRow("read by another program") << "read" << false;
    QTest::newRow("the same size written over in place") << "overwrite" << true;
    QTest::newRow("appended") << "append" << true;
    QTest::newRow("cut") << "cut" << true;
    QTest::newRow("permissions changed") << "chmod" << true;
    QTest::newRow("replaced under its name: the old file loses its name") << "replace" << true;
}

// The stamp of an open file tells whether anybody changed it since, also by a write that
// keeps its size, in another process.
void FileApiTest::stampShowsEveryChange() {
    QFETCH(QString, change);
    QFETCH(bool, seen);
    TestEnv env;
    const QString path = env.root() + "/watched.bin";
    WriteTestFile(path, PatternBytes(4096, 1));
    SetModifiedTime(path, 1000000000, 5);
    // Exclusive sharing does not stop the commands below, since they take no lock of their own;
    // that is why a stamp is needed to notice them.
    OpenResult r = OpenFile(path, Access::Read, Sharing::Exclusive, Disposition::OpenExisting);
    QCOMPARE(r.error, kErrNone);
    const FileStamp before = StampOfHandle(r.handle);
    QVERIFY(before.id.valid);
    QCOMPARE(before.size, qint64(4096));
    // The stamp holds the time as one count of nanoseconds: 1000000000 seconds and 5 nanoseconds
    // make 1000000000000000005.
    QCOMPARE(before.modified, qint64(1000000000) * 1000000000 + 5);

    // The path comes after the script and so becomes $0, which spares quoting it inside the
    // command.
    if (change == "read")
        QCOMPARE(QProcess::execute("sh", {"-c", "cat \"$0\" > /dev/null", path}), 0);
    // conv=notrunc keeps all 4096 bytes; without it dd would cut the file to the one byte written,
    // and the row would test a change of size instead.
    if (change == "overwrite")
        QCOMPARE(QProcess::execute(
                     "sh", {"-c", "printf x | dd of=\"$0\" conv=notrunc status=none", path}),
                 0);
    if (change == "append") QCOMPARE(QProcess::execute("sh", {"-c", "echo x >> \"$0\"", path}), 0);
    if (change == "cut") QCOMPARE(QProcess::execute("truncate", {"-s", "100", path}), 0);
    // Neither size nor modification time moves here, so a stamp made of those two alone would miss
    // the change.
    if (change == "chmod") QCOMPARE(QProcess::execute("chmod", {"0600", path}), 0);
    // The handle stays on the old file, whose bytes and modification time are untouched; only the
    // loss of its name can show in the stamp.
    if (change == "replace") {
        WriteTestFile(path + ".new", PatternBytes(4096, 2));
        QVERIFY(::rename(QFile::encodeName(path + ".new").constData(),
                         QFile::encodeName(path).constData()) == 0);
    }

    QCOMPARE(StampOfHandle(r.handle) != before, seen);
    CloseFile(r.handle);
    QVERIFY(!StampOfHandle(r.handle).id.valid);
}

void FileApiTest::modeAndTimeOfTheSource_data() {
    QTest::addColumn<uint>("mode");
    QTest::addColumn<uint>("expected");  // before the umask
    QTest::newRow("an executable script") << 0750u << 0750u;
    QTest::newRow("a private file") << 0600u << 0600u;
    QTest::newRow("a shared file") << 0666u << 0666u;
    QTest::newRow("read-only") << 0444u << 0444u;
    // 06755 is 06000 for the two set-id bits plus 0755, and only the second part may reach the
    // copy.
    QTest::newRow("set-user and set-group bits are never copied") << 06755u << 0755u;
}

// What cp keeps: the permission bits within the umask, and the modification time to the
// nanosecond; the set-id bits never.
void FileApiTest::modeAndTimeOfTheSource() {
    QFETCH(uint, mode);
    QFETCH(uint, expected);
    TestEnv env;
    const QString source = env.root() + "/source";
    const QString copy = env.root() + "/copy";
    WriteTestFile(source, "data");
    SetModifiedTime(source, 1234567890, 123456789);
    // The mode is set last: a file already at 0444 could refuse the write, and writing can clear
    // set-id bits.
    QVERIFY(::chmod(QFile::encodeName(source).constData(), mode) == 0);
    OpenResult from = OpenFile(source, Access::Read, Sharing::DenyWrite, Disposition::OpenExisting);
    OpenResult to = OpenFile(copy, Access::ReadWrite, Sharing::Exclusive, Disposition::OpenAlways,
                             Links::Refuse, 0600);
    QCOMPARE(from.error, kErrNone);
    QCOMPARE(to.error, kErrNone);
    QCOMPARE(PermissionBits(copy), 0600u & ~CurrentUmask());  // the owner's alone meanwhile

    // The destination comes first and the source second, and both must still be open.
    QCOMPARE(TakeModeAndTime(to.handle, from.handle), kErrNone);
    CloseFile(from.handle);
    CloseFile(to.handle);
    // With a umask of 022, the 0666 row ends as 0644.
    QCOMPARE(PermissionBits(copy), expected & ~CurrentUmask());
    QCOMPARE(ModifiedTime(copy), (FileTimes{1234567890, 123456789}));
}

// Opening or creating a name never creates a link's destination, even where links are
// followed: the file is created only where the name is free.
void FileApiTest::openAlwaysNeverCreatesThroughALink() {
    TestEnv env;
    const QString outside = env.makeFolder("outside");
    const QString link = env.root() + "/link";
    // The destination does not exist, so the link dangles: the name is taken, yet there is nothing
    // behind it to open.
    MakeLink(outside + "/created", link);
    for (Links links : {Links::Follow, Links::Refuse}) {
        OpenResult r =
            OpenFile(link, Access::ReadWrite, Sharing::Exclusive, Disposition::OpenAlways, links);
        QVERIFY(r.error != kErrNone);
        QVERIFY(!r.handle.isOpen());
    }
    // One check after both passes is enough, since a file created in either would still be there.
    QVERIFY(QDir(outside).isEmpty());
    // The link itself must survive too, not be replaced by a new file of that name.
    QVERIFY(IsLink(link));
}

QTEST_GUILESS_MAIN(FileApiTest)
#include "test_file_api.moc"
