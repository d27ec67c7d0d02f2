// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The copy moves whole refresh windows with one read and one write: the cases where that
// could differ from moving block by block. Unreadable blocks are real (the fault file
// system), a full disk is a real tmpfs.

#include "engine/block_transfer.h"
#include "mounts.h"
#include "recording_host.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <sys/stat.h>
#include <memory>

namespace {

constexpr RowRef kRow = CopyRig::kRow;

constexpr qint64 kSector = 512;

// The fault options that make the given blocks unreadable: one bad byte in the first sector
// of each.
QStringList BadBlocks(const QList<int>& blocks, int blockSize) {
    QStringList faults;
    for (int block : blocks) {
        const qint64 at = qint64(block) * blockSize + 7;
        faults << QString("--bad-read=%1-%1").arg(at);
    }
    return faults;
}

// The data with the first sector of each given block zeroed: the copy reads what fails
// again sector by sector and keeps what reads.
QByteArray WithZeroSectors(QByteArray data, const QList<int>& blocks, int blockSize) {
    for (int block : blocks) {
        const qint64 at = qint64(block) * blockSize;
        const qint64 length = qMin<qint64>(kSector, data.size() - at);
        data.replace(at, length, QByteArray(length, '\0'));
    }
    return data;
}

}  // namespace

class WindowTransferTest : public QObject {
    Q_OBJECT

  private slots:
    void unreadableBlocksAroundWindowEdges_data();
    void unreadableBlocksAroundWindowEdges();
    void windowReportsWhereItsReadFailed();
    void fullDiskInsideAWindow_data();
    void fullDiskInsideAWindow();
    void smallQuotasPassWholeBlocks_data();
    void smallQuotasPassWholeBlocks();
    void limitMovesAQuotaPerRead_data();
    void limitMovesAQuotaPerRead();
    void quotaCarriesOverWithinARun_data();
    void quotaCarriesOverWithinARun();
    void resumeStartsAtUnwrittenBlocks_data();
    void resumeStartsAtUnwrittenBlocks();
};

void WindowTransferTest::unreadableBlocksAroundWindowEdges_data() {
    QTest::addColumn<int>("blockSize");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("resumeAt");  // bytes of the source already in the partial file; -1: none
    QTest::addColumn<bool>("dontIgnore");
    QTest::addColumn<QList<int>>("bad");  // unreadable blocks
    // 512-byte blocks refresh every 256 blocks: the windows are block 0, 1..256, 257..512, ...
    const int large = 700 * 512 + 100;
    QTest::newRow("the first block of a window") << 512 << large << -1 << false << QList<int>{1};
    QTest::newRow("the last block of a window") << 512 << large << -1 << false << QList<int>{256};
    QTest::newRow("first and last of one window")
        << 512 << large << -1 << false << QList<int>{257, 512};
    QTest::newRow("both sides of a window edge")
        << 512 << large << -1 << false << QList<int>{256, 257};
    QTest::newRow("a whole window and the block after it")
        << 512 << large << -1 << false << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 257};
    QTest::newRow("the last window, cut short by the end of the file")
        << 512 << large << -1 << false << QList<int>{513, 699, 700};
    QTest::newRow("32 KiB blocks, both sides of an edge")
        << 32768 << 30 * 32768 + 5 << -1 << false << QList<int>{8, 9, 29};
    QTest::newRow("a resume inside a window")
        << 512 << large << 100 * 512 + 37 << false << QList<int>{100, 150, 256};
    QTest::newRow("don't ignore errors: the first block of a window")
        << 512 << large << -1 << true << QList<int>{257, 300};
    QTest::newRow("don't ignore errors: the last block of a window")
        << 512 << large << -1 << true << QList<int>{512};
    QTest::newRow("don't ignore errors: inside a resumed window")
        << 512 << large << 100 * 512 + 37 << true << QList<int>{180, 181};
    QTest::newRow("don't ignore errors: 32 KiB blocks")
        << 32768 << 30 * 32768 + 5 << -1 << true << QList<int>{16};
}

// Each unreadable sector, and only it, becomes zeros, wherever it lies in its window; with
// "don't ignore errors" the copy stops before the first of them, the blocks before it
// written, as block-by-block transfers do.
void WindowTransferTest::unreadableBlocksAroundWindowEdges() {
    QFETCH(int, blockSize);
    QFETCH(int, size);
    QFETCH(int, resumeAt);
    QFETCH(bool, dontIgnore);
    QFETCH(QList<int>, bad);
    FaultRig rig;
    const QByteArray data = PatternBytes(size, 3);
    WriteTestFile(rig.backing + "/source.bin", data);
    if (!rig.Mount(BadBlocks(bad, blockSize))) QSKIP(qPrintable(rig.mount->error()));
    rig.UseBlockSize(blockSize);
    rig.options.DEE = dontIgnore;
    rig.options.DA = kActionResume;
    const QString source = rig.mnt + "/source.bin";
    const QString target = rig.env.makeFolder("dst") + "/source.bin";
    if (resumeAt >= 0) WriteTestFile(target + ".pt", data.left(resumeAt));
    rig.Copy(source, target);

    if (dontIgnore) {
        const qint64 stop = qint64(bad.first()) * blockSize;
        QCOMPARE(rig.host.statusLines.last(),
                 "Break: error read block " + QString::number(stop + 1));
        QVERIFY(rig.state.errorBreak);
        QCOMPARE(ReadTestFile(target + ".pt"), data.left(stop));
        QVERIFY(rig.JobPending(source));
        return;
    }
    qint64 zeroBytes = 0;
    for (int block : bad) zeroBytes += qMin(kSector, size - qint64(block) * blockSize);
    QCOMPARE(rig.host.statusLines.last(),
             "Файл скопирован! Нечитаемых блоков: " + QString::number(bad.size()) + " (" +
                 QString::number(zeroBytes) + " байт)");
    QCOMPARE(ReadTestFile(target), WithZeroSectors(data, bad, blockSize));
}

// A window that fails to read is not read again now (each failed read costs a damaged
// device its retries): it is written as zeros from where its read failed, and says where,
// for the map and the passes that come back to it.
void WindowTransferTest::windowReportsWhereItsReadFailed() {
    FaultRig rig;
    const QByteArray data = PatternBytes(256 * 512, 4);
    WriteTestFile(rig.backing + "/source.bin", data);
    const QString log = rig.env.root() + "/reads.log";
    if (!rig.Mount(BadBlocks({100, 101, 255}, 512) << "--read-log=" + log))
        QSKIP(qPrintable(rig.mount->error()));
    const QString partial = rig.env.root() + "/copy.pt";
    BlockTransfer io(rig.state, rig.options, rig.host);
    QVERIFY(io.OpenSourceExclusive(rig.mnt + "/source.bin"));
    QVERIFY(io.OpenPartial(partial, kOpenOrCreate));

    const WindowOutcome outcome = io.TransferWindow(1, 256, 512);

    QCOMPARE(outcome.blocksMoved, qint64(256));
    // The first cluster of 64 KiB fails as a whole (the file system reports no bytes before
    // the bad one); the rest of the window is not read.
    QCOMPARE(outcome.failedFrom, qint64(0));
    QCOMPARE(outcome.failedEnd, qint64(64 << 10));
    QCOMPARE(rig.state.lastError, 0);
    QCOMPARE(io.CloseBoth(), 0);
    QCOMPARE(ReadTestFile(partial), QByteArray(256 * 512, '\0'));
    const QList<LoggedRead> reads = ReadLogOf(log);
    QCOMPARE(reads.size(), 1);
    QVERIFY(reads.first().failed);
}

void WindowTransferTest::fullDiskInsideAWindow_data() {
    QTest::addColumn<int>("blockSize");
    QTest::addColumn<int>("freeBytes");
    // 512-byte windows are 128 KiB, the others 256 KiB: the room ends inside the second one.
    QTest::newRow("512-byte blocks") << 512 << 100 * 1024;
    QTest::newRow("32 KiB blocks") << 32768 << 160 * 1024;
}

// The disk fills up in the middle of a window: the copy stops with the failed write, the
// partial file holds the source's bytes up to where the room ended, and with room again
// the copy resumes to a whole file.
void WindowTransferTest::fullDiskInsideAWindow() {
    QFETCH(int, blockSize);
    QFETCH(int, freeBytes);
    CopyRig rig;
    const QString small = rig.env.root() + "/small";
    TmpfsMount disk(small, "size=1m");
    if (!disk.mounted()) QSKIP(qPrintable(disk.error()));
    FillLeaving(small, freeBytes);
    rig.UseBlockSize(blockSize);
    const QString source = rig.env.makeFolder("src") + "/big.bin";
    const QByteArray data = PatternBytes(512 * 1024 + 300, 5);
    WriteTestFile(source, data);
    const QString target = small + "/big.bin";
    rig.Copy(source, target);

    QCOMPARE(rig.host.statusLines, (QStringList{"big.bin", "Error: can't write!"}));
    QCOMPARE(rig.state.lastError, platform::kErrDiskFull);
    const QByteArray partial = ReadTestFile(target + ".pt");
    const qint64 window = qint64(blockSize) * RefreshIntervalFor(blockSize);
    QVERIFY2(partial.size() > blockSize && partial.size() < blockSize + window,
             qPrintable(QString::number(partial.size())));
    QCOMPARE(partial, data.left(partial.size()));
    QVERIFY(rig.JobPending(source));

    QCOMPARE(QFile::remove(small + "/filler"), true);
    rig.state.breakFlag = false;
    rig.options.DA = kActionResume;
    rig.engine.CopyOneFile(source, target, kRow);
    QCOMPARE(rig.host.statusLines.last(), QString("Файл скопирован!"));
    QCOMPARE(ReadTestFile(target), data);
}

void WindowTransferTest::smallQuotasPassWholeBlocks_data() {
    QTest::addColumn<int>("blockSize");
    QTest::addColumn<int>("limit");  // bytes per tick
    QTest::addColumn<int>("blocksPerTick");
    QTest::newRow("below one block") << 4096 << 1 << 1;
    QTest::newRow("exactly one block") << 4096 << 4096 << 1;
    QTest::newRow("one byte more than a block") << 4096 << 4097 << 2;
    QTest::newRow("three blocks") << 512 << 1536 << 3;
    QTest::newRow("between two and three blocks") << 512 << 1000 << 2;
}

// A speed limit passes the smallest whole number of blocks per tick that reaches its quota,
// and every block is in the partial file when the loop waits for the next tick.
void WindowTransferTest::smallQuotasPassWholeBlocks() {
    QFETCH(int, blockSize);
    QFETCH(int, limit);
    QFETCH(int, blocksPerTick);
    CopyRig rig;
    rig.UseBlockSize(blockSize);
    rig.state.speedLimit = limit;
    const QString source = rig.env.makeFolder("src") + "/limited.bin";
    const QString target = rig.env.makeFolder("dst") + "/limited.bin";
    const int blocks = 12;
    WriteTestFile(source, PatternBytes(qint64(blocks) * blockSize, 6));
    QList<double> atTicks;  // bytes done when each tick renewed the quota
    rig.host.onYield = [&](int) {
        if (!rig.state.quotaReached) return;
        QCOMPARE(QFileInfo(target + ".pt").size(), qint64(rig.state.bytesDone));
        atTicks << rig.state.bytesDone;
        rig.state.quotaReached = false;  // the speed tick
        rig.state.quotaCounter = 0;
    };
    rig.Copy(source, target);

    QList<double> expected;
    for (int done = blocksPerTick; done <= blocks; done += blocksPerTick)
        expected << double(done) * blockSize;
    QCOMPARE(atTicks, expected);
    QCOMPARE(ReadTestFile(target), PatternBytes(qint64(blocks) * blockSize, 6));
}

void WindowTransferTest::limitMovesAQuotaPerRead_data() {
    QTest::addColumn<int>("blockSize");
    QTest::addColumn<int>("limit");  // bytes per tick
    QTest::addColumn<int>("maxReads");
    // 48 blocks: the first block is a refresh point of its own, then a tick's quota per read.
    QTest::newRow("eight blocks per tick") << 512 << 4096 << 8;
    QTest::newRow("between two and three blocks") << 512 << 1000 << 26;
    QTest::newRow("below one block") << 4096 << 1 << 48;
    QTest::newRow("more than a refresh interval") << 512 << (1 << 20) << 2;
}

// Under a speed limit the copy reads and writes a tick's quota at a time, not block by block:
// the limit decides how much passes per tick, not how many calls carry it.
void WindowTransferTest::limitMovesAQuotaPerRead() {
    QFETCH(int, blockSize);
    QFETCH(int, limit);
    QFETCH(int, maxReads);
    FaultRig rig;
    const int blocks = 48;
    const QByteArray data = PatternBytes(qint64(blocks) * blockSize, 8);
    WriteTestFile(rig.backing + "/limited.bin", data);
    const QString log = rig.env.root() + "/reads.log";
    if (!rig.Mount({"--read-log=" + log})) QSKIP(qPrintable(rig.mount->error()));
    rig.UseBlockSize(blockSize);
    rig.state.speedLimit = limit;
    rig.host.onYield = [&](int) {
        if (!rig.state.quotaReached) return;
        rig.state.quotaReached = false;  // the speed tick
        rig.state.quotaCounter = 0;
    };
    const QString target = rig.env.makeFolder("dst") + "/limited.bin";
    rig.Copy(rig.mnt + "/limited.bin", target);

    QCOMPARE(rig.host.statusLines.last(), QString("Файл скопирован!"));
    QCOMPARE(ReadTestFile(target), data);
    const QList<LoggedRead> reads = ReadLogOf(log);
    QVERIFY2(reads.size() <= maxReads, qPrintable(QString::number(reads.size())));
}

void WindowTransferTest::quotaCarriesOverWithinARun_data() {
    QTest::addColumn<bool>("inRun");
    QTest::addColumn<int>("ticks");
    // Four files of one 4096-byte block each under a quota of two blocks per tick.
    QTest::newRow("files of one run share the quota") << true << 2;
    QTest::newRow("files outside a run start afresh") << false << 0;
}

// Within a copy run the quota goes on from one file to the next: files smaller than a
// tick's quota are held to the limit together.
void WindowTransferTest::quotaCarriesOverWithinARun() {
    QFETCH(bool, inRun);
    QFETCH(int, ticks);
    CopyRig rig;
    rig.UseBlockSize(4096);
    rig.state.speedLimit = 8192;
    int waited = 0;
    rig.host.onYield = [&](int) {
        if (!rig.state.quotaReached) return;
        ++waited;
        rig.state.quotaReached = false;
        rig.state.quotaCounter = 0;
    };
    if (inRun) rig.engine.StartRun();
    const QString folder = rig.env.makeFolder("src");
    const QString targets = rig.env.makeFolder("dst");
    for (int i = 0; i < 4; ++i) {
        const QString name = QString("small%1.bin").arg(i);
        WriteTestFile(folder + "/" + name, PatternBytes(4096, i + 1));
        rig.Copy(folder + "/" + name, targets + "/" + name);
        // In a run the files complete together at its end.
        if (!inRun) QCOMPARE(rig.host.statusLines.last(), QString("Файл скопирован!"));
    }
    if (inRun) rig.engine.EndRun();
    QCOMPARE(rig.host.statusLines.count("Файл скопирован!"), 4);
    QCOMPARE(waited, ticks);
}

// After a power cut, a partial file's length may cover blocks whose data never reached the
// device: ext4 keeps blocks it had begun but not finished writing back as unwritten blocks,
// btrfs may have recorded the length over a hole; both read as zeros. Such a partial file
// is resumed from the first of them, not from its length. Here fallocate makes the
// unwritten blocks, and a length set past the data makes the hole, as the file systems
// leave them.
void WindowTransferTest::resumeStartsAtUnwrittenBlocks_data() {
    QTest::addColumn<bool>("hole");
    QTest::newRow("unwritten blocks") << false;
    QTest::newRow("a hole") << true;
}

void WindowTransferTest::resumeStartsAtUnwrittenBlocks() {
    QFETCH(bool, hole);
    CopyRig rig;
    const QString source = rig.env.makeFolder("src") + "/cut.bin";
    const QString target = rig.env.makeFolder("dst") + "/cut.bin";
    const QByteArray data = PatternBytes(512 * 1024, 8);
    WriteTestFile(source, data);
    WriteTestFile(target + ".pt", data.left(128 * 1024));
    if (hole) {
        QVERIFY(QFile::resize(target + ".pt", 256 * 1024));
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(target + ".pt").constData(), &st), 0);
        if (qint64(st.st_blocks) * 512 >= st.st_size)
            QSKIP("the test folder's file system keeps no holes");
    } else {
        const QString tool = QStandardPaths::findExecutable("fallocate");
        if (tool.isEmpty()) QSKIP("fallocate (util-linux) is not installed");
        QCOMPARE(QProcess::execute(tool, {"-o", "131072", "-l", "131072", target + ".pt"}), 0);
    }
    {
        platform::OpenResult partial =
            platform::OpenFile(target + ".pt", platform::Access::Read, platform::Sharing::DenyWrite,
                               platform::Disposition::OpenExisting);
        const qint64 unwritten = platform::FirstUnwrittenOffset(partial.handle);
        platform::CloseFile(partial.handle);
        if (unwritten < 0 && !hole)
            QSKIP("the test folder's file system does not show unwritten blocks");
        QCOMPARE(unwritten, qint64(128 * 1024));
    }
    QCOMPARE(QFileInfo(target + ".pt").size(), qint64(256 * 1024));
    rig.options.DA = kActionResume;
    rig.UseBlockSize(4096);
    rig.Copy(source, target);

    QCOMPARE(rig.host.statusLines.last(), QString("Файл скопирован!"));
    QCOMPARE(ReadTestFile(target), data);
}

QTEST_GUILESS_MAIN(WindowTransferTest)
#include "test_window_transfer.moc"
