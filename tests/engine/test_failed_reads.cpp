// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What a damaged source costs in failed reads. On a failing disk every failed read costs the
// drive's retries and wears it further, so the copy must read each unreadable block once on
// its own and never fail on data it can read. The fault file system logs every read.

#include "engine/copy_state.h"
#include "mounts.h"
#include "recording_host.h"

#include <QtTest>

#include <algorithm>
#include <set>

namespace {

constexpr qint64 kSector = 512;
constexpr qint64 kSourceSize = 4 << 20;

// Unreadable sectors: runs of (first sector, count).
using SectorRuns = QList<QPair<int, int>>;

QStringList Faults(const SectorRuns& runs) {
    QStringList faults;
    for (const auto& [first, count] : runs)
        faults
            << QString("--bad-read=%1-%2").arg(first * kSector).arg((first + count) * kSector - 1);
    return faults;
}

// The blocks of size bytes that hold an unreadable sector.
std::set<qint64> UnreadableBlocks(const SectorRuns& runs, qint64 size) {
    std::set<qint64> blocks;
    for (const auto& [first, count] : runs)
        for (qint64 sector = first; sector < first + count; ++sector)
            blocks.insert(sector * kSector / size);
    return blocks;
}

QByteArray WithZeroBlocks(QByteArray data, const std::set<qint64>& blocks, qint64 size) {
    for (qint64 block : blocks) data.replace(block * size, size, QByteArray(size, '\0'));
    return data;
}

// How many windows of the copy (a refresh interval's worth of blocks each, the first one
// block 0 alone) hold an unreadable block.
qint64 FailingWindows(const std::set<qint64>& blocks, qint64 every) {
    std::set<qint64> windows;
    for (qint64 block : blocks) windows.insert(block == 0 ? -1 : (block - 1) / every);
    return qint64(windows.size());
}

}  // namespace

class FailedReadsTest : public QObject {
    Q_OBJECT

  private slots:
    void oneFailedReadPerUnreadableBlock_data();
    void oneFailedReadPerUnreadableBlock();
};

void FailedReadsTest::oneFailedReadPerUnreadableBlock_data() {
    QTest::addColumn<int>("blockSize");
    QTest::addColumn<SectorRuns>("bad");
    const SectorRuns singles{{0, 1}, {700, 1}, {3001, 1}, {8191, 1}};
    const SectorRuns clusters{{1000, 8}, {2500, 16}, {6500, 3}};
    const SectorRuns area{{2048, 1024}};  // 512 KiB
    for (int size : {512, 4096, 32768}) {
        const QByteArray at = " at " + QByteArray::number(size);
        QTest::newRow("single sectors" + at) << size << singles;
        QTest::newRow("clusters" + at) << size << clusters;
        QTest::newRow("a large area" + at) << size << area;
    }
}

// Each unreadable block fails one read of its own, once; no readable block fails a read of
// its own; and no more reads of several blocks fail than there are windows holding a bad
// block. The copy is today's: every readable block copied, every unreadable one zeros.
void FailedReadsTest::oneFailedReadPerUnreadableBlock() {
    QFETCH(int, blockSize);
    QFETCH(SectorRuns, bad);
    FaultRig rig;
    const QString log = rig.env.root() + "/reads.log";
    const QByteArray data = PatternBytes(kSourceSize, 9);
    WriteTestFile(rig.backing + "/source.bin", data);
    if (!rig.Mount(Faults(bad) << "--read-log=" + log)) QSKIP(qPrintable(rig.mount->error()));
    rig.UseBlockSize(blockSize);
    const QString target = rig.env.makeFolder("dst") + "/source.bin";
    rig.Copy(rig.mnt + "/source.bin", target);

    const std::set<qint64> unreadable = UnreadableBlocks(bad, blockSize);
    QVERIFY2(rig.host.statusLines.last().startsWith("Файл скопирован!"),
             qPrintable(rig.host.statusLines.last()));
    QCOMPARE(ReadTestFile(target), WithZeroBlocks(data, unreadable, blockSize));
    std::multiset<qint64> failedBlocks;
    qint64 failedWider = 0;
    for (const LoggedRead& read : ReadLogOf(log)) {
        if (!read.failed) continue;
        if (read.size <= blockSize)
            failedBlocks.insert(read.offset / blockSize);
        else
            ++failedWider;
    }
    QCOMPARE(std::set<qint64>(failedBlocks.begin(), failedBlocks.end()), unreadable);
    QCOMPARE(qint64(failedBlocks.size()), qint64(unreadable.size()));
    QVERIFY2(failedWider <= FailingWindows(unreadable, RefreshIntervalFor(blockSize)),
             qPrintable(QString::number(failedWider)));
}

QTEST_GUILESS_MAIN(FailedReadsTest)
#include "test_failed_reads.moc"
