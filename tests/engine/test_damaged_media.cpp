// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "mounts.h"
#include "recording_host.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <memory>

namespace {

constexpr RowRef kRow = CopyRig::kRow;

QStringList BadReads(const QStringList& ranges, const QString& option = "--bad-read=") {
    QStringList faults;
    for (const QString& range : ranges) faults << option + range;
    return faults;
}

// The two ways a read fails: with an error, as a bad sector does, or by delivering fewer
// bytes than asked (then none) before the file's end, as a network share whose server went
// away does.
const QString kBadRead = "--bad-read=";
const QString kShortRead = "--short-read=";

}  // namespace

class DamagedMediaTest : public QObject {
    Q_OBJECT

  private slots:
    void unreadableBlocksBecomeZeros_data();
    void unreadableBlocksBecomeZeros();
    void unreadableBlockStopsWhenErrorsCount_data();
    void unreadableBlockStopsWhenErrorsCount();
    void lostShareLosesNothing_data();
    void lostShareLosesNothing();
    void resumeReadsFailedAreasBeforeTheRename_data();
    void resumeReadsFailedAreasBeforeTheRename();
    void resumeWhereReadWriteIsRefused_data();
    void resumeWhereReadWriteIsRefused();
    void failingFlushIsAWriteFailure_data();
    void failingFlushIsAWriteFailure();
    void failingFolderFlushIsNoCopy();
    void rewriteEndsAtTheSourceSizeWhenDeleteFails();
};

void DamagedMediaTest::unreadableBlocksBecomeZeros_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("blockSize");
    QTest::addColumn<int>("size");
    QTest::addColumn<QStringList>("badRanges");
    QTest::addColumn<QList<int>>("zeroSectors");  // of 512 bytes
    QTest::newRow("one bad byte in the middle")
        << kBadRead << 512 << 5000 << QStringList{"1500-1500"} << QList<int>{2};
    QTest::newRow("a range across two blocks")
        << kBadRead << 512 << 5000 << QStringList{"1000-1100"} << QList<int>{1, 2};
    QTest::newRow("the first byte")
        << kBadRead << 512 << 5000 << QStringList{"0-0"} << QList<int>{0};
    QTest::newRow("the short last block")
        << kBadRead << 512 << 5000 << QStringList{"4700-4999"} << QList<int>{9};
    QTest::newRow("two ranges at 4096-byte blocks")
        << kBadRead << 4096 << 20000 << QStringList{"5000-5001", "17000-17000"}
        << QList<int>{9, 33};
    // A short read inside a sector: the sector it did not deliver whole is a failed one.
    QTest::newRow("short read inside a block")
        << kShortRead << 512 << 5000 << QStringList{"1500-1500"} << QList<int>{2};
    QTest::newRow("short read at a block's start")
        << kShortRead << 512 << 5000 << QStringList{"1024-1024"} << QList<int>{2};
    QTest::newRow("short read, then nothing to the end")
        << kShortRead << 512 << 5000 << QStringList{"3000-4999"} << QList<int>{5, 6, 7, 8, 9};
    QTest::newRow("short read of the first byte")
        << kShortRead << 512 << 5000 << QStringList{"0-0"} << QList<int>{0};
    QTest::newRow("short read in the short last block")
        << kShortRead << 512 << 5000 << QStringList{"4700-4999"} << QList<int>{9};
    QList<int> tail;  // the sectors from 131072 to the end of the 200000 bytes
    for (int sector = 256; sector <= 390; ++sector) tail << sector;
    QTest::newRow("short reads at 32768-byte blocks")
        << kShortRead << 32768 << 200000 << QStringList{"40000-40000", "131072-199999"}
        << (QList<int>{78} + tail);
}

// "Don't ignore errors" off: the target has the source's size, each unreadable sector is
// zeros (the copy reads a failed block again sector by sector, at every block size), and
// every other byte is the source's.
void DamagedMediaTest::unreadableBlocksBecomeZeros() {
    QFETCH(QString, fault);
    QFETCH(int, blockSize);
    QFETCH(int, size);
    QFETCH(QStringList, badRanges);
    QFETCH(QList<int>, zeroSectors);
    FaultRig rig;
    const QByteArray data = PatternBytes(size, 1);
    WriteTestFile(rig.backing + "/source.bin", data);
    if (!rig.Mount(BadReads(badRanges, fault))) QSKIP(qPrintable(rig.mount->error()));
    rig.UseBlockSize(blockSize);
    const QString source = rig.mnt + "/source.bin";
    const QString target = rig.env.makeFolder("dst") + "/source.bin";
    rig.Copy(source, target);

    // A failed sector holds zeros after what its read delivered, if anything; every other
    // byte is the source's.
    QByteArray expected = data;
    const QByteArray copy = ReadTestFile(target);
    int zeroBytes = 0;
    constexpr int kSector = 512;
    for (int sector : zeroSectors) {
        const int at = sector * kSector;
        const int length = qMin(kSector, size - at);
        const QByteArray failed = copy.mid(at, length);
        qsizetype delivered = failed.size();
        while (delivered > 0 && failed[delivered - 1] == '\0') --delivered;
        if (fault == kBadRead) delivered = 0;
        expected.replace(at + delivered, length - delivered, QByteArray(length - delivered, '\0'));
        zeroBytes += length;
    }
    // The report names the count of zero-filled sectors and bytes, and the map beside the
    // target.
    const QString count =
        QString::number(zeroSectors.size()) + " (" + QString::number(zeroBytes) + " байт)";
    QCOMPARE(rig.host.statusLines, (QStringList{"source.bin",
                                                "Нечитаемые блоки в " + target + ": " + count +
                                                    ", карта " + target + ".map",
                                                "Файл скопирован! Нечитаемых блоков: " + count}));
    QCOMPARE(copy, expected);
    QVERIFY(QFileInfo::exists(target + ".map"));
    QVERIFY(!rig.state.errorBreak);
    QVERIFY(!rig.state.breakFlag);
}

void DamagedMediaTest::unreadableBlockStopsWhenErrorsCount_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("blockSize");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("badRange");
    QTest::addColumn<int>("position");
    QTest::newRow("the third block") << kBadRead << 512 << 5000 << "1500-1500" << 1025;
    QTest::newRow("the first block") << kBadRead << 512 << 5000 << "0-10" << 1;
    QTest::newRow("the short last block") << kBadRead << 512 << 5000 << "4700-4800" << 4609;
    QTest::newRow("4096-byte blocks") << kBadRead << 4096 << 20000 << "9000-9000" << 8193;
    QTest::newRow("short read in the third block")
        << kShortRead << 512 << 5000 << "1500-4999" << 1025;
    QTest::newRow("short read at the start") << kShortRead << 512 << 5000 << "0-4999" << 1;
    QTest::newRow("short read in the short last block")
        << kShortRead << 512 << 5000 << "4700-4999" << 4609;
    QTest::newRow("short read at 32768-byte blocks")
        << kShortRead << 32768 << 200000 << "114176-199999" << 98305;
}

// "Don't ignore errors" on: the copy stops at the block with its 1-based position, and the
// partial file ends before that block, ready to be resumed.
void DamagedMediaTest::unreadableBlockStopsWhenErrorsCount() {
    QFETCH(QString, fault);
    QFETCH(int, blockSize);
    QFETCH(int, size);
    QFETCH(QString, badRange);
    QFETCH(int, position);
    FaultRig rig;
    const QByteArray data = PatternBytes(size, 1);
    WriteTestFile(rig.backing + "/source.bin", data);
    if (!rig.Mount(BadReads({badRange}, fault))) QSKIP(qPrintable(rig.mount->error()));
    rig.options.DEE = true;
    rig.UseBlockSize(blockSize);
    const QString source = rig.mnt + "/source.bin";
    const QString target = rig.env.makeFolder("dst") + "/source.bin";
    rig.Copy(source, target);

    QCOMPARE(rig.host.statusLines,
             (QStringList{"source.bin", "Break: error read block " + QString::number(position)}));
    QVERIFY(rig.state.errorBreak);
    QVERIFY(rig.state.breakFlag);
    QVERIFY(rig.state.lastError > 0);
    QCOMPARE(QFileInfo(target + ".pt").size(), qint64(position - 1));
    QCOMPARE(ReadTestFile(target + ".pt"), data.left(position - 1));
    QCOMPARE(platform::FileState(target), -1);
    QVERIFY(rig.host.unticked.isEmpty());
    QVERIFY(rig.host.removed.isEmpty());
    QVERIFY(rig.JobPending(source));
    QCOMPARE(rig.host.progressShown.last(), false);
}

void DamagedMediaTest::lostShareLosesNothing_data() {
    QTest::addColumn<int>("blockSize");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("loseAt");
    QTest::addColumn<bool>("verify");
    QTest::addColumn<bool>("backAtOnce");
    QTest::newRow("512-byte blocks") << 512 << 20000 << 3000 << false << false;
    QTest::newRow("32768-byte blocks, as the share answered")
        << 32768 << 300000 << 114176 << false << false;
    QTest::newRow("lost in the first block") << 4096 << 20000 << 100 << false << false;
    QTest::newRow("lost in the short last block") << 512 << 5000 << 4700 << false << false;
    QTest::newRow("verified") << 32768 << 300000 << 114176 << true << false;
    QTest::newRow("back at once, 512-byte blocks") << 512 << 20000 << 3000 << false << true;
    QTest::newRow("back at once, 32768-byte blocks") << 32768 << 300000 << 114176 << false << true;
}

// A share whose server goes away (a short read, then nothing, and every look fails): the
// copy of this file stops at once without taking anything it did not read for data, says
// why, keeps the partial file (an exact prefix) and the job, and leaves the run going. Once
// the share is back, a resume finishes an exact copy. A share that is back by the time it
// is looked at (it reconnects when used, the handles of before stay dead) has the source
// opened again by its name, found to be the same file, and the copy goes on in one go.
void DamagedMediaTest::lostShareLosesNothing() {
    QFETCH(int, blockSize);
    QFETCH(int, size);
    QFETCH(int, loseAt);
    QFETCH(bool, verify);
    QFETCH(bool, backAtOnce);
    FaultRig rig;
    const QByteArray data = PatternBytes(size, 3);
    WriteTestFile(rig.backing + "/source.bin", data);
    QStringList faults{"--lose-at=" + QString::number(loseAt)};
    if (backAtOnce) faults << "--back-after-look";
    if (!rig.Mount(faults)) QSKIP(qPrintable(rig.mount->error()));
    rig.UseBlockSize(blockSize);
    rig.options.Verify = verify;
    const QString source = rig.mnt + "/source.bin";
    const QString target = rig.env.makeFolder("dst") + "/source.bin";
    rig.Copy(source, target);

    if (!backAtOnce) {
        QCOMPARE(rig.host.statusLines,
                 (QStringList{"source.bin", "Источник " + source + " недоступен: " +
                                                QString::fromLocal8Bit(strerror(ENOTCONN))}));
        QVERIFY(rig.state.errorBreak);
        QVERIFY(!rig.state.breakFlag);
        QCOMPARE(platform::FileState(target), -1);
        QCOMPARE(ReadTestFile(target + ".pt"), data.left(loseAt / blockSize * blockSize));
        QVERIFY(!QFileInfo::exists(target + ".pt.map"));
        QVERIFY(rig.JobPending(source));

        QVERIFY(rig.mount->Heal());
        rig.host.statusLines.clear();
        rig.state.errorBreak = false;
        rig.options.DA = kActionResume;
        rig.Copy(source, target);
    }
    QCOMPARE(rig.host.statusLines.last(), QString("Файл скопирован!"));
    QCOMPARE(ReadTestFile(target), data);
    QVERIFY(!QFileInfo::exists(target + ".map"));
    QVERIFY(!rig.JobPending(source));
    QVERIFY(!rig.state.errorBreak);
}

void DamagedMediaTest::resumeReadsFailedAreasBeforeTheRename_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("blockSize");
    QTest::addColumn<QString>("badRange");
    QTest::newRow("bad read, 512-byte blocks") << kBadRead << 512 << "1500-1500";
    QTest::newRow("short read, 512-byte blocks") << kShortRead << 512 << "1500-4000";
    QTest::newRow("short read, 32768-byte blocks") << kShortRead << 32768 << "40000-40000";
}

// A copy stopped after it zero-filled blocks of a share that then answers again: the resume
// copies the rest, then reads the failed areas again, and only then takes the target's name,
// exact and without a map.
void DamagedMediaTest::resumeReadsFailedAreasBeforeTheRename() {
    QFETCH(QString, fault);
    QFETCH(int, blockSize);
    QFETCH(QString, badRange);
    FaultRig rig;
    const QByteArray data = PatternBytes(2 << 20, 5);
    WriteTestFile(rig.backing + "/source.bin", data);
    if (!rig.Mount(BadReads({badRange}, fault))) QSKIP(qPrintable(rig.mount->error()));
    rig.UseBlockSize(blockSize);
    const QString source = rig.mnt + "/source.bin";
    const QString target = rig.env.makeFolder("dst") + "/source.bin";
    // Stop at the third yield: after the file's start and two refresh points.
    rig.host.onYield = [&](int n) {
        if (n == 3) rig.state.breakFlag = true;
    };
    rig.Copy(source, target);
    QCOMPARE(rig.host.statusLines.last(), QString("Процесс копирования прерван!"));
    QVERIFY(QFileInfo::exists(target + ".pt.map"));

    QVERIFY(rig.mount->Heal());
    rig.host.onYield = nullptr;
    rig.host.statusLines.clear();
    rig.state.breakFlag = false;
    rig.options.DA = kActionResume;
    rig.Copy(source, target);
    QCOMPARE(rig.host.statusLines.last(), QString("Файл скопирован!"));
    QVERIFY(rig.host.statusLines.filter("Прочитано заново в " + target).size() == 1);
    QCOMPARE(ReadTestFile(target), data);
    QVERIFY(!QFileInfo::exists(target + ".map"));
    QVERIFY(!QFileInfo::exists(target + ".pt.map"));
}

void DamagedMediaTest::resumeWhereReadWriteIsRefused_data() {
    QTest::addColumn<int>("blockSize");
    QTest::addColumn<int>("partialSize");
    QTest::addColumn<bool>("verify");
    QTest::newRow("512-byte blocks") << 512 << 100000 << false;
    QTest::newRow("32768-byte blocks, a partial block cut") << 32768 << 100000 << false;
    QTest::newRow("verified") << 32768 << 131072 << true;
}

// A share that opens an existing file for appending only (GVfs): the resume writes on at
// the partial file's end, checks its last block through a read-only open, and ends exact.
void DamagedMediaTest::resumeWhereReadWriteIsRefused() {
    QFETCH(int, blockSize);
    QFETCH(int, partialSize);
    QFETCH(bool, verify);
    FaultRig rig;
    const QByteArray data = PatternBytes(300000, 6);
    const QString source = rig.env.makeFolder("src") + "/source.bin";
    WriteTestFile(source, data);
    WriteTestFile(rig.backing + "/source.bin.pt", data.left(partialSize));
    if (!rig.Mount({"--append-only-opens"})) QSKIP(qPrintable(rig.mount->error()));
    rig.UseBlockSize(blockSize);
    rig.options.Verify = verify;
    rig.options.DA = kActionResume;
    const QString target = rig.mnt + "/source.bin";
    rig.Copy(source, target);

    QCOMPARE(rig.host.statusLines.last(), QString("Файл скопирован!"));
    QCOMPARE(ReadTestFile(target), data);
    QVERIFY(!rig.JobPending(source));
}

void DamagedMediaTest::failingFlushIsAWriteFailure_data() {
    QTest::addColumn<QStringList>("faults");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("olderPartial");  // -1: none
    QTest::addColumn<QStringList>("status");
    QTest::addColumn<int>("partialSize");
    QTest::addColumn<bool>("dataKept");  // false: the device lost what it did not take
    const QStringList failed = {"{name}", "Error: can't write!"};
    QTest::newRow("the flush when the file is finished")
        << QStringList{"--bad-fsync"} << 300 << -1 << failed << 300 << true;
    QTest::newRow("a write lost when the cache writes it back")
        << QStringList{"--write-back", "--bad-write=0-0"} << 2000 << -1 << failed << 512 << false;
    QTest::newRow("the flush of a refresh point that shortens the file")
        << QStringList{"--bad-fsync", "--deny-unlink"} << 2000 << 3000
        << QStringList{"{partial} существует!", "Перезаписываем {name}", "Error: can't write!"}
        << 512 << true;
}

// The device does not take the data: no rename, no "copied", the partial file and the job
// stay, and the run stops.
void DamagedMediaTest::failingFlushIsAWriteFailure() {
    QFETCH(QStringList, faults);
    QFETCH(int, size);
    QFETCH(int, olderPartial);
    QFETCH(QStringList, status);
    QFETCH(int, partialSize);
    QFETCH(bool, dataKept);
    FaultRig rig;
    if (olderPartial >= 0)
        WriteTestFile(rig.backing + "/source.bin.pt", PatternBytes(olderPartial, 2));
    if (!rig.Mount(faults)) QSKIP(qPrintable(rig.mount->error()));
    rig.options.DA = kActionRewrite;
    const QString source = rig.env.makeFolder("src") + "/source.bin";
    WriteTestFile(source, PatternBytes(size, 1));
    const QString target = rig.mnt + "/source.bin";
    rig.Copy(source, target);

    for (QString& line : status) {
        line.replace("{name}", "source.bin");
        line.replace("{partial}", target + ".pt");
    }
    QCOMPARE(rig.host.statusLines, status);
    QVERIFY(rig.state.errorBreak);
    QVERIFY(rig.state.breakFlag);
    QVERIFY(rig.state.lastError > 0);
    QCOMPARE(QFileInfo(target + ".pt").size(), qint64(partialSize));
    if (dataKept) QCOMPARE(ReadTestFile(target + ".pt"), PatternBytes(size, 1).left(partialSize));
    QCOMPARE(platform::FileState(target), -1);
    QVERIFY(rig.host.removed.isEmpty());
    QVERIFY(rig.JobPending(source));
    QVERIFY(!rig.state.targetHandle.isOpen());
}

// The device does not take the target's new name: the file is not reported copied and its
// job stays, so that the next run meets the target again instead of forgetting it.
void DamagedMediaTest::failingFolderFlushIsNoCopy() {
    FaultRig rig;
    if (!rig.Mount({"--bad-folder-fsync"})) QSKIP(qPrintable(rig.mount->error()));
    const QString source = rig.env.makeFolder("src") + "/source.bin";
    WriteTestFile(source, PatternBytes(2000, 1));
    const QString target = rig.mnt + "/source.bin";
    rig.Copy(source, target);

    QCOMPARE(rig.host.statusLines, (QStringList{"source.bin", "Не могу записать в " + target}));
    QCOMPARE(ReadTestFile(target), PatternBytes(2000, 1));
    QCOMPARE(rig.host.unticked, QList<RowRef>{kRow});
    QVERIFY(rig.host.removed.isEmpty());
    QVERIFY(rig.JobPending(source));
    QVERIFY(!rig.state.targetHandle.isOpen());
    QVERIFY(!rig.state.sourceHandle.isOpen());
}

// An older, longer partial file that cannot be deleted is written over from block 0; the
// result still ends where the source ends, also for a source shorter than one block (no
// refresh point cuts the file on the way).
void DamagedMediaTest::rewriteEndsAtTheSourceSizeWhenDeleteFails() {
    FaultRig rig;
    WriteTestFile(rig.backing + "/source.bin.pt", PatternBytes(3000, 2));
    if (!rig.Mount({"--deny-unlink"})) QSKIP(qPrintable(rig.mount->error()));
    rig.options.DA = kActionRewrite;
    const QString source = rig.env.makeFolder("src") + "/source.bin";
    WriteTestFile(source, PatternBytes(300, 1));
    const QString target = rig.mnt + "/source.bin";
    rig.Copy(source, target);

    QCOMPARE(rig.host.statusLines.last(), "Файл скопирован!");
    QCOMPARE(ReadTestFile(target), PatternBytes(300, 1));
    QCOMPARE(rig.host.removed, QList<RowRef>{kRow});
}

QTEST_GUILESS_MAIN(DamagedMediaTest)
#include "test_damaged_media.moc"
