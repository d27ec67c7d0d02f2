// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "jobs/pending_job_store.h"
#include "jobs/text_codec.h"
#include "store_bytes.h"
#include "test_env.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

namespace {

// A small tmpfs mounted for one test, unmounted again at the end.
class TmpfsMount {
  public:
    // Creates the mount point first, because mount needs an existing folder. A failed mount does
    // not throw: mounted() stays false, error() tells why, and the tests skip themselves on that.
    TmpfsMount(const QString& folder, const QString& size) : folder_(folder) {
        QDir().mkpath(folder);
        mounted_ = Run("mount", {"-t", "tmpfs", "-o", "size=" + size, "tmpfs", folder});
    }
    // Unmounts only what this object mounted. As a local of a test slot it is destroyed before
    // cleanup() resets env_, so the mount is gone before the environment around it is torn down.
    ~TmpfsMount() {
        if (mounted_) Run("umount", {folder_});
    }
    bool mounted() const { return mounted_; }
    QString error() const { return error_; }
    // Keeps the files already on the mount and only forbids further writes. The system refuses the
    // change while a file there is open for writing, and the result is then false with the reason
    // in error().
    bool RemountReadOnly() { return Run("mount", {"-o", "remount,ro", folder_}); }

  private:
    // Runs a command to its end and reports success only for a normal exit with code 0. The wait
    // fails as well when the program cannot be started or takes more than 10 seconds.
    bool Run(const QString& program, const QStringList& args) {
        QProcess p;
        p.start(program, args);
        if (!p.waitForFinished(10000) || p.exitStatus() != QProcess::NormalExit ||
            p.exitCode() != 0) {
            // Joins what the program printed with QProcess's own message, since a program that
            // never started has printed nothing.
            error_ = program + " " + args.join(' ') + ": " +
                     QString::fromLocal8Bit(p.readAllStandardError()).trimmed() + p.errorString();
            return false;
        }
        return true;
    }
    QString folder_;
    QString error_;
    bool mounted_ = false;
};

// Fills the file system that holds folder until a write fails.
void FillFileSystem(const QString& folder) {
    QFile filler(folder + "/filler");
    // QVERIFY returns only from this helper; the calling test goes on, though it is marked as
    // failed.
    QVERIFY(filler.open(QIODevice::WriteOnly));
    const QByteArray block(1024, 'x');
    // The flush is needed in the condition: QFile buffers small writes and reports them as done,
    // and a full disk shows only when the buffer goes to the system.
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    const QByteArray byte(1, 'x');
    // Single bytes then use up any room that is too small for a 1,024-byte block.
    while (filler.write(byte) == 1 && filler.flush()) {
    }
}

}  // namespace

// Tests the job store against the exact bytes of its file. Most slots put a file in place with
// StoreBytes() or record jobs, call one or more store operations, and then compare both the lists
// in memory and the file on disk, often through a second store that reads the file afresh. Jobs
// count from 1, because element 0 of sources() and targets() is an unused empty text, which is why
// the comparisons use mid(1).
class TestPendingJobStore : public QObject {
    Q_OBJECT
  private slots:
    // Qt Test calls this before every slot and every data row, so each row gets its own TestEnv.
    void init() { env_ = std::make_unique<TestEnv>(); }
    // Runs after a failed or skipped slot too, so an early return from a test does not keep the
    // environment alive.
    void cleanup() { env_.reset(); }

    void missingFileIsCreatedEmptyAndSavedAs32Bytes();
    void entriesAreWrittenByteForByte();
    void matchingRule_data();
    void matchingRule();
    void recordingFillsAnEmptyTargetOnly();
    void storedTextKeepsItsBlanks();
    void removeMovesLaterEntriesDownWithTheirTargets();
    void removingTheLastEntryLeavesTheEmptyForm();
    void removeWithoutMatchDoesNotRewrite();
    void removeEmptyTextDoesNothing();
    void damagedFileGivesEmptyStoreAndStaysOnDisk_data();
    void damagedFileGivesEmptyStoreAndStaysOnDisk();
    void dimensionCountZeroIsAnEmptyStore();
    void reservedWordIsWrittenBack();
    void cp1251TextsReadAsCyrillic();
    void tooLongTextIsNotRecorded();
    void textTooLongForTheStoreDropsOnlyItsJob_data();
    void textTooLongForTheStoreDropsOnlyItsJob();
    void clearEmptiesMemoryOnly();
    void missingFolderIsSilent();
    void failedSaveOnReadOnlyFolderKeepsOldFile();
    void failedSaveOnFullDiskKeepsOldFile();
    void batchWritesSameBytesAsOneByOne();
    void batchWritesOnceAtTheEnd();
    void removingManyEqualsOneByOne_data();
    void removingManyEqualsOneByOne();

  private:
    // No slash is added here, so it has to come from dataHome(); paths built on root() add their
    // own.
    QString StorePath() const { return env_->dataHome() + "transact.fmdspec"; }
    // Bytes after the record are ignored on reading and dropped by every save, so they
    // show whether an operation rewrote the file.
    void MarkFile() {
        // The local QFile is closed on return, which writes the buffered marker out before a test
        // reads the file again.
        QFile f(StorePath());
        QVERIFY(f.open(QIODevice::Append));
        f.write("MARK");
    }
    bool FileStillMarked() const { return ReadTestFile(StorePath()).endsWith("MARK"); }

    std::unique_ptr<TestEnv> env_;
};

// Loading alone creates the file, with no bytes in it; the empty record is written only by the
// explicit save.
void TestPendingJobStore::missingFileIsCreatedEmptyAndSavedAs32Bytes() {
    PendingJobStore store(StorePath());
    store.LoadPendingJobs();
    QVERIFY(QFile::exists(StorePath()));
    QCOMPARE(ReadTestFile(StorePath()), QByteArray());
    QCOMPARE(store.jobCount(), 0);
    // An empty store still has the unused element 0, so the list has one element while jobCount()
    // is 0.
    QCOMPARE(store.sources(), QStringList{QString()});

    store.SavePendingJobs();
    // Little-endian fields: the job count and the reserved word, 4 bytes each, then two arrays.
    // Each array has a 16-bit dimension count, a 32-bit element count, a 32-bit lower bound and
    // one empty text made of its 16-bit length alone. That is 8 + 2 x 12 = 32 bytes.
    const QByteArray empty = QByteArray::fromHex(
        "00000000"
        "00000000"
        "0100"
        "01000000"
        "00000000"
        "0000"
        "0100"
        "01000000"
        "00000000"
        "0000");
    QCOMPARE(empty.size(), 32);
    QCOMPARE(ReadTestFile(StorePath()), empty);
}

// Three calls leave two jobs: the third finds the first one by its source and only fills in the
// target, so the order of the entries stays that of their first recording.
void TestPendingJobStore::entriesAreWrittenByteForByte() {
    PendingJobStore store(StorePath());
    store.LoadPendingJobs();
    const QString cyrillic = QString::fromUtf8("/home/u/Документы/отчёт.doc");
    store.RecordPendingJob("/src/a.txt", QString());
    store.RecordPendingJob(cyrillic + "  \\Документы\\", QString());
    store.RecordPendingJob("/src/a.txt", "/dst/a.txt");

    const QByteArray expected =
        StoreBytes({"/src/a.txt", (cyrillic + "  \\Документы\\").toUtf8()}, {"/dst/a.txt", ""});
    const QByteArray written = ReadTestFile(StorePath());
    QCOMPARE(written, expected);
    // 8 + 2 x 10 + the sum of (2 + L) over all 2 x (N + 1) texts.
    const int texts = (2 + 0) + (2 + 10) +
                      (2 + int((cyrillic + "  \\Документы\\").toUtf8().size())) + (2 + 0) +
                      (2 + 10) + (2 + 0);
    // For these names the texts take 2 + 12 + 65 + 2 + 12 + 2 = 95 bytes, because the Cyrillic
    // entry is 63 bytes in UTF-8, and the whole file takes 28 + 95 = 123.
    QCOMPARE(written.size(), 8 + 2 * 10 + texts);
    QCOMPARE(written.left(4), Le32(2));
}

// The match column is the number of the entry counted from 1, and 0 stands for no match.
void TestPendingJobStore::matchingRule_data() {
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("given");
    QTest::addColumn<int>("match");

    const QStringList plain{"/d/a.txt", "/d/b.txt"};
    QTest::newRow("same text") << plain << "/d/b.txt" << 2;
    // Names are their exact bytes: a name in other letter case is another file.
    QTest::newRow("other letter case is another name") << plain << "/D/B.TXT" << 0;
    QTest::newRow("names differing in case are two entries")
        << QStringList{"/d/Report.txt", "/d/report.txt"} << "/d/report.txt" << 2;
    QTest::newRow("blanks around the given text") << plain << "  /d/a.txt " << 1;
    QTest::newRow("blanks around the stored text") << QStringList{" /d/a.txt  "} << "/d/a.txt" << 1;
    QTest::newRow("tab is not a blank") << plain << "\t/d/a.txt" << 0;
    QTest::newRow("no such entry") << plain << "/d/c.txt" << 0;
    // A stored text can be found by the part before its first separator, which is two blanks and a
    // backslash. Here that part is the whole given path.
    QTest::newRow("plain path finds entry with sub-folder")
        << QStringList{"/x", "/D/Photos/a.JPG  \\Photos\\"} << "/D/Photos/a.JPG" << 2;
    QTest::newRow("plain path in other case does not find it")
        << QStringList{"/x", "/D/Photos/a.JPG  \\Photos\\"} << "/d/photos/a.jpg" << 0;
    // Only the stored side is cut at the separator. The given text is compared whole, so asking
    // with a sub-folder part does not fall back to the plain path.
    QTest::newRow("path with sub-folder does not find the plain entry")
        << QStringList{"/d/a.jpg"} << "/d/a.jpg  \\Photos\\" << 0;
    QTest::newRow("path with sub-folder finds the same whole text")
        << QStringList{"/d/a.jpg", "/d/a.jpg  \\Photos\\"} << " /d/a.jpg  \\Photos\\" << 2;
    QTest::newRow("sub-folder part alone does not match")
        << QStringList{"/d/a.jpg  \\Photos\\"} << "\\Photos\\" << 0;
    // The stored text holds two separators, and the cut is made at the first one, leaving "/d/a".
    QTest::newRow("only the part before the first separator")
        << QStringList{"/d/a  \\b  \\c\\"} << "/d/a" << 1;
    QTest::newRow("not the part before the second separator")
        << QStringList{"/d/a  \\b  \\c\\"} << "/d/a  \\b" << 0;
    // Entry 1 differs in letter case. Entry 2 matches by its part before the separator and wins
    // over entry 3, although that one is the exact text.
    QTest::newRow("first match wins")
        << QStringList{"/D/A", "/d/a  \\One\\", "/d/a", "/d/a  \\Two\\"} << "/d/a" << 2;
    // With a single blank the backslash belongs to the name, so the stored text has no shorter
    // form to be found by.
    QTest::newRow("separator needs both blanks") << QStringList{"/d/a \\One\\"} << "/d/a" << 0;
}

// Each row is checked four ways: FindMatch() outside a batch, FindMatch() inside one, the effect
// of RemovePendingJob(), and a fresh store reading the result from disk. All have to agree on the
// same entry.
void TestPendingJobStore::matchingRule() {
    QFETCH(QStringList, stored);
    QFETCH(QString, given);
    QFETCH(int, match);
    QList<QByteArray> sources, targets;
    for (int i = 0; i < stored.size(); ++i) {
        sources.append(stored[i].toUtf8());
        targets.append("/t/" + QByteArray::number(i + 1));
    }
    WriteTestFile(StorePath(), StoreBytes(sources, targets));

    PendingJobStore store(StorePath());
    store.LoadPendingJobs();
    QCOMPARE(store.FindMatch(given), match);
    store.BeginBatch();  // the index of a batch finds the same entry
    QCOMPARE(store.FindMatch(given), match);
    store.EndBatch();

    store.RemovePendingJob(given);
    QStringList expected = stored;
    // The match counts from 1 but this list has no unused first element, so entry 2 is index 1.
    // With 0 nothing may be removed.
    if (match > 0) expected.removeAt(match - 1);
    QCOMPARE(store.sources().mid(1), expected);
    PendingJobStore reread(StorePath());
    reread.LoadPendingJobs();
    QCOMPARE(reread.sources().mid(1), expected);
}

// A second recording of a known source may complete the entry but not redirect it: an empty target
// is filled, and one that is set stays.
void TestPendingJobStore::recordingFillsAnEmptyTargetOnly() {
    PendingJobStore store(StorePath());
    store.RecordPendingJob("/s/a", QString());
    // The leading blank is ignored when looking for the entry, so this fills the target of the
    // first job instead of adding another.
    store.RecordPendingJob(" /s/a", "/t/a");
    QCOMPARE(store.jobCount(), 1);
    QCOMPARE(store.targets()[1], QString("/t/a"));

    MarkFile();
    store.RecordPendingJob("/s/a", "/elsewhere/a");
    QCOMPARE(store.targets()[1], QString("/t/a"));
    QVERIFY2(FileStillMarked(), "an entry with a target must not rewrite the file");
    QCOMPARE(ReadTestFile(StorePath()), StoreBytes({"/s/a"}, {"/t/a"}) + "MARK");
}

// Blanks are ignored only for comparing. The text written to the file is the one first recorded,
// and a later call that finds the entry without them does not replace it.
void TestPendingJobStore::storedTextKeepsItsBlanks() {
    PendingJobStore store(StorePath());
    store.RecordPendingJob("  /S/Name.TXT ", QString());
    store.RecordPendingJob("/S/Name.TXT", "/t/Name.TXT");
    QCOMPARE(ReadTestFile(StorePath()), StoreBytes({"  /S/Name.TXT "}, {"/t/Name.TXT"}));
    // A text with a sub-folder part does not find the plain entry: a second one is added.
    store.RecordPendingJob("/S/Name.TXT  \\Sub\\", QString());
    QCOMPARE(store.jobCount(), 2);
    // Nor does the same name in other letter case, which is another file.
    store.RecordPendingJob("/s/name.txt", "/t/name.txt");
    QCOMPARE(ReadTestFile(StorePath()),
             StoreBytes({"  /S/Name.TXT ", "/S/Name.TXT  \\Sub\\", "/s/name.txt"},
                        {"/t/Name.TXT", "", "/t/name.txt"}));
}

// The store object is not loaded explicitly: RemovePendingJob() reads the file itself. Entry 2 of
// 4 goes, and the two after it move down together with their targets, while the reserved word 5 is
// kept.
void TestPendingJobStore::removeMovesLaterEntriesDownWithTheirTargets() {
    WriteTestFile(StorePath(), StoreBytes({"/a", "/D/P/x.jpg  \\P\\", "/c", "/d"},
                                          {"/t/a", "", "/t/c", "/t/d"}, 5));
    PendingJobStore store(StorePath());
    store.RemovePendingJob("/D/P/x.jpg");
    QCOMPARE(ReadTestFile(StorePath()),
             StoreBytes({"/a", "/c", "/d"}, {"/t/a", "/t/c", "/t/d"}, 5));
}

void TestPendingJobStore::removingTheLastEntryLeavesTheEmptyForm() {
    PendingJobStore store(StorePath());
    store.RecordPendingJob("/only", "/t/only");
    store.RemovePendingJob("/only");
    QCOMPARE(ReadTestFile(StorePath()), EmptyStoreBytes());
}

// A removal that finds nothing skips the save as well, which the surviving marker shows.
void TestPendingJobStore::removeWithoutMatchDoesNotRewrite() {
    PendingJobStore store(StorePath());
    store.RecordPendingJob("/a", QString());
    MarkFile();
    store.RemovePendingJob("/b");
    QVERIFY(FileStillMarked());
    QCOMPARE(store.jobCount(), 1);
}

void TestPendingJobStore::removeEmptyTextDoesNothing() {
    PendingJobStore store(StorePath());
    // Loading a missing file would create it, as the first test shows, so the absence of the file
    // proves that the call returned before loading.
    store.RemovePendingJob(QString());
    QVERIFY2(!QFile::exists(StorePath()), "an empty text must not even load the store");
}

void TestPendingJobStore::damagedFileGivesEmptyStoreAndStaysOnDisk_data() {
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray good = StoreBytes({"/s/one", "/s/two"}, {"/t/one", ""});
    // These are the bytes up to the second array: 8 for the two counts, 10 for the array header
    // and 2 + 8 + 8 for the texts, 36 in all.
    const QByteArray secondArrayStart = Le32(2) + Le32(0) + ArrayBytes({"", "/s/one", "/s/two"});
    // Cuts at 36 + 10 + 2 + 3 = 51 of 58 bytes: after the header and empty element of the second
    // array, the length of "/t/one" and its first byte are left.
    QTest::newRow("cut in the middle of the second array")
        << good.left(secondArrayStart.size() + 10 + 2 + 3);
    // 20 bytes end exactly after the empty element 0, so the cut falls between two texts and not
    // inside one.
    QTest::newRow("cut inside the first text array") << good.left(20);
    QTest::newRow("cut inside the counts") << good.left(6);
    // A count of 3 needs four elements in each array, because element 0 is not a job; both arrays
    // hold three.
    QTest::newRow("more entries announced than held")
        << Le32(3) + Le32(0) + ArrayBytes({"", "/a", "/b"}) + ArrayBytes({"", "", ""});
    QTest::newRow("fewer targets than entries")
        << Le32(2) + Le32(0) + ArrayBytes({"", "/a", "/b"}) + ArrayBytes({"", ""});
    // The file is only 20 bytes long, so the element count has to be held against the data instead
    // of being used to reserve room.
    QTest::newRow("element count beyond the file")
        << Le32(1) + Le32(0) + Le16(1) + Le32(0x7fffffff) + Le32(0) + Le16(0);
    // An array of no dimensions is accepted only together with a job count of 0, as in
    // dimensionCountZeroIsAnEmptyStore().
    QTest::newRow("arrays without elements but entries") << Le32(1) + Le32(0) + Le16(0) + Le16(0);
    // All bits set reads as -1 in a signed count. The arrays are the valid ones of an empty store,
    // so only the count can cause the refusal.
    QTest::newRow("negative entry count")
        << Le32(quint32(-1)) + Le32(0) + ArrayBytes({""}) + ArrayBytes({""});
    QTest::newRow("two dimensions") << Le32(0) + Le32(0) + Le16(2) + Le32(1) + Le32(0) + Le32(1) +
                                           Le32(0) + Le16(0) + ArrayBytes({""});
    QTest::newRow("lower bound 1")
        << Le32(0) + Le32(0) + Le16(1) + Le32(1) + Le32(1) + Le16(0) + ArrayBytes({""});
    // The length word promises 500 bytes and three follow.
    QTest::newRow("text longer than the file")
        << Le32(0) + Le32(0) + Le16(1) + Le32(1) + Le32(0) + Le16(500) + "abc";
}

void TestPendingJobStore::damagedFileGivesEmptyStoreAndStaysOnDisk() {
    QFETCH(QByteArray, bytes);
    // The store held entries before; a damaged file empties it, reserved is left alone.
    WriteTestFile(StorePath(), StoreBytes({"/before"}, {""}, 77));
    PendingJobStore store(StorePath());
    store.LoadPendingJobs();
    QCOMPARE(store.jobCount(), 1);

    // The same store object loads again from the same path, so entries left over from the first
    // load would show up below.
    WriteTestFile(StorePath(), bytes);
    store.LoadPendingJobs();
    QCOMPARE(store.jobCount(), 0);
    QCOMPARE(store.sources(), QStringList{QString()});
    QCOMPARE(store.targets(), QStringList{QString()});
    // Rows with a complete reserved word hold 0 there, so 77 shows that the word is taken over
    // only when the whole record has been accepted.
    QCOMPARE(store.reserved(), 77u);
    QCOMPARE(ReadTestFile(StorePath()), bytes);
}

// Reads a 12-byte file whose arrays consist of a zero dimension count alone. Memory still gets the
// unused element 0, and a save writes the longer usual form with one empty text per array.
void TestPendingJobStore::dimensionCountZeroIsAnEmptyStore() {
    WriteTestFile(StorePath(), Le32(0) + Le32(9) + Le16(0) + Le16(0));
    PendingJobStore store(StorePath());
    store.LoadPendingJobs();
    QCOMPARE(store.jobCount(), 0);
    QCOMPARE(store.reserved(), 9u);
    QCOMPARE(store.sources(), QStringList{QString()});
    store.SavePendingJobs();
    QCOMPARE(ReadTestFile(StorePath()), EmptyStoreBytes(9));
}

// The value has its top bit set, so it also shows that the word passes through unsigned. Recording
// reads the file first; otherwise "/a" and the word would be lost in the save.
void TestPendingJobStore::reservedWordIsWrittenBack() {
    WriteTestFile(StorePath(), StoreBytes({"/a"}, {""}, 0xA1B2C3D4));
    PendingJobStore store(StorePath());
    store.RecordPendingJob("/b", "/t/b");
    QCOMPARE(ReadTestFile(StorePath()), StoreBytes({"/a", "/b"}, {"", "/t/b"}, 0xA1B2C3D4));
}

// The encoding is settled for each text and not for the file, since both kinds stand side by side
// here. The old bytes are not valid UTF-8: C4 would have to be followed by a byte from 80 to BF,
// and EE is not one; B9 cannot begin a character.
void TestPendingJobStore::cp1251TextsReadAsCyrillic() {
    // "C:\Документы\отчёт.txt" as the Windows edition wrote it, next to a UTF-8 text.
    const QByteArray cp1251 = QByteArray("C:\\") + "\xC4\xEE\xEA\xF3\xEC\xE5\xED\xF2\xFB" + "\\" +
                              "\xEE\xF2\xF7\xB8\xF2" + ".txt";
    const QString utf8Name = QString::fromUtf8("/дом/файл №1");
    WriteTestFile(StorePath(), StoreBytes({cp1251, utf8Name.toUtf8()}, {"\xB9\x31", ""}));
    PendingJobStore store(StorePath());
    store.LoadPendingJobs();
    QCOMPARE(store.jobCount(), 2);
    QCOMPARE(store.sources()[1], QString::fromUtf8("C:\\Документы\\отчёт.txt"));
    QCOMPARE(store.sources()[2], utf8Name);
    QCOMPARE(store.targets()[1], QString::fromUtf8("№1"));

    // Written back as UTF-8.
    store.SavePendingJobs();
    QCOMPARE(ReadTestFile(StorePath()),
             StoreBytes({QString::fromUtf8("C:\\Документы\\отчёт.txt").toUtf8(), utf8Name.toUtf8()},
                        {QString::fromUtf8("№1").toUtf8(), ""}));
}

// The limit counts UTF-8 bytes, not letters, and applies to source and target alike. A job over it
// is refused as a whole: it is neither kept in memory nor written.
void TestPendingJobStore::tooLongTextIsNotRecorded() {
    PendingJobStore store(StorePath());
    store.RecordPendingJob("/a", QString());
    const QByteArray before = ReadTestFile(StorePath());

    // 65,535 bytes still fit behind the 16-bit count: 32,767 two-byte letters and one more.
    const QString longest = QString(32767, QChar(0x0436)) + "x";
    QCOMPARE(longest.toUtf8().size(), 65535);
    store.RecordPendingJob("/b", longest);
    QCOMPARE(store.jobCount(), 2);
    PendingJobStore reread(StorePath());
    reread.LoadPendingJobs();
    QCOMPARE(reread.targets()[2], longest);

    const QByteArray withLongest = ReadTestFile(StorePath());
    // One more byte makes 65,536, which would wrap to 0 in a 16-bit length.
    store.RecordPendingJob(longest + "y", QString());
    store.RecordPendingJob("/c", longest + "y");
    QCOMPARE(store.jobCount(), 2);
    QCOMPARE(ReadTestFile(StorePath()), withLongest);
    // Makes sure the longest text really reached the file, so that the comparison above means
    // something.
    QVERIFY(before != withLongest);
}

void TestPendingJobStore::textTooLongForTheStoreDropsOnlyItsJob_data() {
    QTest::addColumn<QByteArray>("source");  // the second job, in code page 1251
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<bool>("dropped");
    // "ж" is one byte in code page 1251 and two in UTF-8.
    const QByteArray letters(40000, '\xE6');
    QTest::newRow("source of 40,000 letters") << "C:\\" + letters << QByteArray() << true;
    QTest::newRow("target of 40,000 letters")
        << QByteArray("C:\\in\\b.txt") << "D:\\" + letters << true;
    // 32,767 letters of two bytes and one of one byte make exactly 65,535, the largest length that
    // is still kept.
    QTest::newRow("65,535 bytes as UTF-8 still fit")
        << QByteArray(32767, '\xE6') + "x" << QByteArray("D:\\b") << false;
}

// A store of the Windows edition in code page 1251: one of its three jobs would grow past
// the 16-bit count as UTF-8. That job alone is left out and reported once; every save
// after it writes a store that reads back with the other jobs.
void TestPendingJobStore::textTooLongForTheStoreDropsOnlyItsJob() {
    QFETCH(QByteArray, source);
    QFETCH(QByteArray, target);
    QFETCH(bool, dropped);
    const QByteArray first = "C:\\\xE4\xEE\xEC\\a.txt";  // C:\дом\a.txt
    const QByteArray stored =
        StoreBytes({first, source, "C:\\in\\c.txt"}, {"D:\\out\\a.txt", target, ""});
    WriteTestFile(StorePath(), stored);
    const QString second = Decode1251(source);
    QStringList sources{QString::fromUtf8("C:\\дом\\a.txt"), "C:\\in\\c.txt"};
    QStringList targets{"D:\\out\\a.txt", ""};
    // In the row that just fits, the second job keeps its place between the other two.
    if (!dropped) {
        sources.insert(1, second);
        targets.insert(1, Decode1251(target));
    }

    PendingJobStore store(StorePath());
    store.LoadPendingJobs();
    QCOMPARE(store.jobCount(), int(sources.size()));
    QCOMPARE(store.sources().mid(1), sources);
    QCOMPARE(store.targets().mid(1), targets);
    // The report names a job by its source, also when it was the target that grew too long.
    QCOMPARE(store.TakeDroppedJobs(), dropped ? QStringList{second} : QStringList());
    QCOMPARE(ReadTestFile(StorePath()), stored);  // loading alone writes nothing

    // Reported once, however often the file that still holds it is read.
    store.LoadPendingJobs();
    QCOMPARE(store.TakeDroppedJobs(), QStringList());

    // Recording loads, adds and saves, so this save is the one that removes the dropped job from
    // the file. The fresh store below therefore has nothing left to report.
    store.RecordPendingJob("/new", QString());
    PendingJobStore reread(StorePath());
    reread.LoadPendingJobs();
    QCOMPARE(reread.sources().mid(1), sources + QStringList{"/new"});
    QCOMPARE(reread.targets().mid(1), targets + QStringList{""});
    QCOMPARE(reread.TakeDroppedJobs(), QStringList());
}

// Clearing leaves the file as it was until an explicit save writes the empty record over it.
void TestPendingJobStore::clearEmptiesMemoryOnly() {
    PendingJobStore store(StorePath());
    store.RecordPendingJob("/a", QString());
    const QByteArray before = ReadTestFile(StorePath());
    store.ClearPendingJobs();
    QCOMPARE(store.jobCount(), 0);
    QCOMPARE(store.sources().size(), 1);
    QCOMPARE(ReadTestFile(StorePath()), before);
    store.SavePendingJobs();
    QCOMPARE(ReadTestFile(StorePath()), EmptyStoreBytes());
}

// Neither loading nor recording creates the missing folder or stops at it; the job is kept in
// memory although no save can succeed.
void TestPendingJobStore::missingFolderIsSilent() {
    const QString path = env_->root() + "/no/such/folder/transact.fmdspec";
    PendingJobStore store(path);
    store.LoadPendingJobs();
    store.RecordPendingJob("/a", QString());
    QCOMPARE(store.jobCount(), 1);  // kept in memory
    QVERIFY(!QFile::exists(path));
}

void TestPendingJobStore::failedSaveOnReadOnlyFolderKeepsOldFile() {
    const QString folder = env_->root() + "/ro";
    // A process that may mount file systems is usually root, which folder permission bits do not
    // hold back; a read-only mount makes the save fail for root too.
    TmpfsMount mount(folder, "1m");
    if (!mount.mounted()) QSKIP(qPrintable("cannot mount a tmpfs here: " + mount.error()));
    const QString path = folder + "/transact.fmdspec";
    PendingJobStore store(path);
    store.RecordPendingJob("/a", "/t/a");
    const QByteArray before = ReadTestFile(path);
    QCOMPARE(before, StoreBytes({"/a"}, {"/t/a"}));
    // Runs after the first job is on disk, because nothing can be written to the folder once this
    // succeeds.
    if (!mount.RemountReadOnly()) QSKIP(qPrintable("cannot remount read-only: " + mount.error()));

    store.RecordPendingJob("/b", QString());
    QCOMPARE(store.jobCount(), 2);  // the change stays in memory
    QCOMPARE(ReadTestFile(path), before);
    // Only the store file may be listed, so a failed save leaves no temporary file behind.
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{"transact.fmdspec"});
}

void TestPendingJobStore::failedSaveOnFullDiskKeepsOldFile() {
    const QString folder = env_->root() + "/full";
    TmpfsMount mount(folder, "64k");
    if (!mount.mounted()) QSKIP(qPrintable("cannot mount a tmpfs here: " + mount.error()));
    const QString path = folder + "/transact.fmdspec";
    PendingJobStore store(path);
    for (int i = 0; i < 20; ++i)
        store.RecordPendingJob("/src/file" + QString::number(i), QString());
    const QByteArray before = ReadTestFile(path);
    QCOMPARE(before.left(4), Le32(20));
    // Comes after the 20 jobs are saved, so that there is an old file which the failing save could
    // damage.
    FillFileSystem(folder);

    // The new file needs more room than is left: the save fails as a whole.
    store.RecordPendingJob("/src/" + QString(3000, 'n'), QString());
    QCOMPARE(ReadTestFile(path), before);
    // entryList() sorts by name, so the order is fixed. A third name would be the remains of the
    // failed save.
    QCOMPARE(QDir(folder).entryList(QDir::Files), (QStringList{"filler", "transact.fmdspec"}));

    // Frees the room again, to show that the same store object can still save after a failure.
    QFile::remove(folder + "/filler");
    store.RecordPendingJob("/src/last", QString());
    PendingJobStore reread(path);
    reread.LoadPendingJobs();
    // The file held 20 jobs, and recording reads it again before adding "/src/last", which makes
    // 21. The long name existed only in memory.
    QCOMPARE(reread.jobCount(), 21);  // the failed change was lost with the reload, as specified
    QCOMPARE(reread.sources().last(), QString("/src/last"));
}

namespace {
// One mixed run of changes: new entries, targets filled in, a repeated target, removals
// by plain path, a miss and an empty text.
void ApplyChanges(PendingJobStore& store) {
    // Multiples of 3 get a sub-folder part, 14 of the 40 names. The starting file of the batch
    // test already holds "/src/f7", so that name adds no entry.
    for (int i = 0; i < 40; ++i) {
        const QString name = "/src/f" + QString::number(i);
        store.RecordPendingJob(i % 3 ? name : name + "  \\Sub\\", QString());
    }
    // The upper-case names are other files, so these ten calls add entries of their own and leave
    // the lower-case ones without a target.
    for (int i = 0; i < 40; i += 4)
        store.RecordPendingJob("/SRC/F" + QString::number(i), "/t/" + QString::number(i));
    // Finds "/src/f0  \Sub\" by its plain path and fills its target, which is still empty at this
    // point.
    store.RecordPendingJob("/src/f0", "/other");
    // Removes eight entries, those for 0, 15 and 30 by the part before the separator.
    for (int i = 0; i < 40; i += 5) store.RemovePendingJob("/src/f" + QString::number(i));
    store.RemovePendingJob("/nothing");
    store.RemovePendingJob(QString());
    store.RecordPendingJob("/src/f1", "/t/1");
    // The loop above removed f5, so this adds it anew at the end. From the two starting entries
    // the run ends with 2 + 39 + 10 - 8 + 1 = 44.
    store.RecordPendingJob("/src/f5", "/t/5 again");
}
}  // namespace

// Applies the same changes to two copies of one file, with and without a batch, and expects equal
// bytes and equal lists. The nested pair shows that batches may overlap without changing the
// result.
void TestPendingJobStore::batchWritesSameBytesAsOneByOne() {
    const QByteArray start = StoreBytes({"/old  \\x\\", "/src/f7"}, {"", ""}, 3);
    WriteTestFile(env_->root() + "/one/transact.fmdspec", start);
    WriteTestFile(env_->root() + "/batch/transact.fmdspec", start);

    PendingJobStore oneByOne(env_->root() + "/one/transact.fmdspec");
    ApplyChanges(oneByOne);

    PendingJobStore batched(env_->root() + "/batch/transact.fmdspec");
    batched.BeginBatch();
    batched.BeginBatch();  // nested
    ApplyChanges(batched);
    batched.EndBatch();
    batched.EndBatch();

    const QByteArray expected = ReadTestFile(env_->root() + "/one/transact.fmdspec");
    // Without this, two files that were both left untouched would pass as equal.
    QVERIFY(expected != start);
    QCOMPARE(ReadTestFile(env_->root() + "/batch/transact.fmdspec"), expected);
    QCOMPARE(batched.sources(), oneByOne.sources());
    QCOMPARE(batched.targets(), oneByOne.targets());
}

// Inside a batch the changes stay in memory, and EndBatch() writes their combined result.
void TestPendingJobStore::batchWritesOnceAtTheEnd() {
    PendingJobStore store(StorePath());
    store.RecordPendingJob("/a", QString());
    const QByteArray before = ReadTestFile(StorePath());
    store.BeginBatch();
    store.RecordPendingJob("/b", QString());
    store.RemovePendingJob("/a");
    QCOMPARE(ReadTestFile(StorePath()), before);
    store.EndBatch();
    QCOMPARE(ReadTestFile(StorePath()), StoreBytes({"/b"}, {""}));

    // A batch without a change leaves the file alone.
    MarkFile();
    store.BeginBatch();
    store.RemovePendingJob("/none");
    store.EndBatch();
    QVERIFY(FileStillMarked());
}

void TestPendingJobStore::removingManyEqualsOneByOne_data() {
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QStringList>("removed");
    QTest::addColumn<QStringList>("left");

    QTest::newRow("every other entry") << QStringList{"/a", "/b", "/c", "/d", "/e"}
                                       << QStringList{"/a", "/c", "/e"} << QStringList{"/b", "/d"};
    // Each text in the list removes one entry at most, so both copies of "/a" go only because it
    // is given twice.
    QTest::newRow("the same text twice removes two entries")
        << QStringList{"/a", "/b", "/a"} << QStringList{"/a", "/a"} << QStringList{"/b"};
    // The first "/d/x" finds entry 1 by its plain part and the second finds the exact entry 2; the
    // order in the store decides, not the closer match.
    QTest::newRow("a plain path removes the entries that hold it one after the other")
        << QStringList{"/d/x  \\S\\", "/d/x", "/d/y"} << QStringList{"/d/x", "/d/x"}
        << QStringList{"/d/y"};
    // The whole text takes entry 3, the next two plain paths take entries 1 and 2, and the last
    // one finds nothing.
    QTest::newRow("whole text first, then the plain path finds the next entry")
        << QStringList{"/d/x  \\A\\", "/d/x", "/d/x  \\B\\"}
        << QStringList{"/d/x  \\B\\", "/d/x", "/d/x", "/d/x"} << QStringList{};
    // The plain path has already removed entry 1, so its whole text finds nothing, and the third
    // text removes entry 2.
    QTest::newRow("whole text of an entry the plain path passed")
        << QStringList{"/d/x  \\A\\", "/d/x  \\B\\", "/d/z"}
        << QStringList{"/d/x", "/d/x  \\A\\", "/d/x  \\B\\"} << QStringList{"/d/z"};
    // "/b" finds " /b " and "/a " finds "/a", since blanks around either side are ignored; "/c"
    // does not find "/C".
    QTest::newRow("misses, empty texts, blanks and other letter case")
        << QStringList{"/a", " /b ", "/C"} << QStringList{"", "/none", "/b", "/c", "/a "}
        << QStringList{"/C"};
    QTest::newRow("nothing matches")
        << QStringList{"/a"} << QStringList{"/b", ""} << QStringList{"/a"};
}

// Removing many texts at once leaves the bytes that removing them one after the other
// leaves, in a batch or not; when nothing matches the file is not rewritten.
void TestPendingJobStore::removingManyEqualsOneByOne() {
    QFETCH(QStringList, stored);
    QFETCH(QStringList, removed);
    QList<QByteArray> sources, targets;
    for (int i = 0; i < stored.size(); ++i) {
        sources.append(stored[i].toUtf8());
        // Targets alternate between set and empty, so a removal that moved the sources without
        // their targets would show.
        targets.append(i % 2 ? QByteArray() : "/t/" + QByteArray::number(i));
    }
    const QByteArray start = StoreBytes(sources, targets, 9);
    const QString one = env_->root() + "/one/transact.fmdspec";
    const QString many = env_->root() + "/many/transact.fmdspec";
    const QString batched = env_->root() + "/batched/transact.fmdspec";
    // The marker goes into all three copies, so the last check can tell a rewritten file from an
    // untouched one.
    for (const QString& path : {one, many, batched}) WriteTestFile(path, start + "MARK");

    PendingJobStore oneByOne(one);
    for (const QString& text : removed) oneByOne.RemovePendingJob(text);
    PendingJobStore atOnce(many);
    atOnce.RemovePendingJobs(removed);
    PendingJobStore inBatch(batched);
    {
        // The inner block ends the batch, and with it the delayed save, before the file is read
        // below.
        const StoreBatch batch(inBatch);
        inBatch.RemovePendingJobs(removed);
    }

    // QTEST compares with the value of the "left" column of the current row, so that column needs
    // no QFETCH.
    QTEST(atOnce.sources().mid(1), "left");
    QCOMPARE(atOnce.sources(), oneByOne.sources());
    QCOMPARE(atOnce.targets(), oneByOne.targets());
    QCOMPARE(ReadTestFile(many), ReadTestFile(one));
    QCOMPARE(ReadTestFile(batched), ReadTestFile(one));
    // Removing can only lower the count, so an equal count means that no text matched and the
    // marker must still be there.
    const bool changed = atOnce.jobCount() != stored.size();
    QCOMPARE(ReadTestFile(many).endsWith("MARK"), !changed);
}

QTEST_GUILESS_MAIN(TestPendingJobStore)
#include "test_pending_job_store.moc"
