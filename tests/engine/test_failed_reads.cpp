// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What a damaged source costs in failed reads. On a failing disk every failed read costs the
// drive's retries and wears it further, so the copy must read each unreadable block once on
// its own and never fail on data it can read. The fault file system logs every read.

#include "engine/rescue_map.h"
#include "mounts.h"
#include "recording_host.h"

#include <QStandardPaths>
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

std::set<qint64> UnreadableSectors(const SectorRuns& runs) {
    std::set<qint64> sectors;
    for (const auto& [first, count] : runs)
        for (qint64 sector = first; sector < first + count; ++sector) sectors.insert(sector);
    return sectors;
}

QByteArray WithZeroSectors(QByteArray data, const std::set<qint64>& sectors) {
    for (qint64 sector : sectors)
        data.replace(sector * kSector, kSector, QByteArray(kSector, '\0'));
    return data;
}

// The failed reads of a log: those of one sector, by sector, and how many were wider.
struct FailedReads {
    std::multiset<qint64> sectors;
    qint64 wider = 0;
    qint64 total() const { return qint64(sectors.size()) + wider; }
};

// Of the reads logged after the first `from` ones.
FailedReads FailedReadsOf(const QString& log, qsizetype from = 0) {
    FailedReads failed;
    for (const LoggedRead& read : ReadLogOf(log).mid(from)) {
        if (!read.failed) continue;
        if (read.offset / kSector == (read.offset + read.size - 1) / kSector)
            failed.sectors.insert(read.offset / kSector);
        else
            ++failed.wider;
    }
    return failed;
}

// The failed reads GNU ddrescue's default run at 512-byte sectors needs on the same source;
// -1 when it is not installed.
qint64 DdrescueFailedReads(const QString& source, const QString& folder, const QString& log) {
    const QString program = QStandardPaths::findExecutable("ddrescue");
    if (program.isEmpty()) return -1;
    const qsizetype before = ReadLogOf(log).size();
    const QString error = RunTool(
        program, {"-q", "-b", "512", source, folder + "/ddrescue.out", folder + "/ddrescue.map"});
    if (!error.isEmpty()) qWarning("%s", qPrintable(error));
    return FailedReadsOf(log, before).total();
}

}  // namespace

class FailedReadsTest : public QObject {
    Q_OBJECT

  private slots:
    void oneFailedReadPerUnreadableBlock_data();
    void oneFailedReadPerUnreadableBlock();
    void goodDataFirst_data();
    void goodDataFirst();
    void stopInEachPassThenResume_data();
    void stopInEachPassThenResume();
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

// Each unreadable sector fails one read of its own, once, at every block size; no readable
// sector fails a read of its own; and all failed reads together are no more than GNU
// ddrescue's default run needs on the same source. The copy keeps every readable sector and
// zeros every unreadable one.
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

    const std::set<qint64> unreadable = UnreadableSectors(bad);
    QVERIFY2(rig.host.statusLines.last().startsWith("Файл скопирован!"),
             qPrintable(rig.host.statusLines.last()));
    QCOMPARE(ReadTestFile(target), WithZeroSectors(data, unreadable));
    const FailedReads failed = FailedReadsOf(log);
    QCOMPARE(std::set<qint64>(failed.sectors.begin(), failed.sectors.end()), unreadable);
    QCOMPARE(qint64(failed.sectors.size()), qint64(unreadable.size()));
    const qint64 peer = DdrescueFailedReads(rig.mnt + "/source.bin", rig.env.root(), log);
    if (peer < 0) QSKIP("GNU ddrescue (gddrescue) is not installed: no comparison");
    QVERIFY2(failed.total() <= peer,
             qPrintable(QString("%1 failed reads, ddrescue %2").arg(failed.total()).arg(peer)));
}

// The layout of the tests below: clusters in good data and a 512 KiB area.
const SectorRuns kMixed{{300, 4}, {2048, 1024}, {5000, 8}, {7000, 1}};

void FailedReadsTest::goodDataFirst_data() {
    QTest::addColumn<int>("blockSize");
    QTest::newRow("512-byte blocks") << 512;
    QTest::newRow("32 KiB blocks") << 32768;
}

// The data outside the bad places is on the target before the copy comes back to them: no
// read retries a failed place while a 256 KiB cell with no bad sector in it or beside it is
// not read whole. The status line says which pass runs, in the order of the passes.
void FailedReadsTest::goodDataFirst() {
    QFETCH(int, blockSize);
    FaultRig rig;
    const QString log = rig.env.root() + "/reads.log";
    WriteTestFile(rig.backing + "/source.bin", PatternBytes(kSourceSize, 10));
    if (!rig.Mount(Faults(kMixed) << "--read-log=" + log)) QSKIP(qPrintable(rig.mount->error()));
    rig.UseBlockSize(blockSize);
    QStringList texts;
    rig.host.onYield = [&](int) {
        if (texts.isEmpty() || texts.last() != rig.state.statusText) texts << rig.state.statusText;
    };
    rig.Copy(rig.mnt + "/source.bin", rig.env.makeFolder("dst") + "/source.bin");
    QVERIFY(rig.host.statusLines.last().startsWith("Файл скопирован!"));

    constexpr qint64 kCell = 256 << 10;
    std::set<qint64> clean;
    for (qint64 cell = 0; cell < kSourceSize / kCell; ++cell) clean.insert(cell);
    for (qint64 sector : UnreadableSectors(kMixed))
        for (qint64 c = sector * kSector / kCell - 1; c <= sector * kSector / kCell + 1; ++c)
            clean.erase(c);
    // What was read well of each cell before the copy first came back to a failed place.
    const QList<LoggedRead> reads = ReadLogOf(log);
    const qsizetype retry = FirstRetryOf(reads);
    QVERIFY(retry > 0);
    const std::vector<qint64> cellBytes =
        BytesReadPerCell(reads.first(retry), kCell, kSourceSize / kCell);
    for (qint64 cell : clean)
        QVERIFY2(cellBytes[cell] >= kCell, qPrintable(QString("cell %1").arg(cell)));
    const QStringList order{"source.bin", "Копируем пропущенное: source.bin",
                            "Обрезаем края нечитаемых мест: source.bin",
                            "Читаем нечитаемые места по секторам: source.bin"};
    QCOMPARE(texts.first(), order.first());
    QVERIFY2(texts.contains(order.last()), qPrintable(texts.join(" | ")));
    qsizetype at = 0;
    for (const QString& text : texts) {
        const qsizetype index = order.indexOf(text);
        QVERIFY2(index >= at, qPrintable(texts.join(" | ")));
        at = index;
    }
}

void FailedReadsTest::stopInEachPassThenResume_data() {
    QTest::addColumn<int>("blockSize");
    QTest::addColumn<QString>("pass");  // the status text of the pass that is stopped
    for (int size : {512, 4096}) {
        const QByteArray at = " at " + QByteArray::number(size);
        QTest::newRow("the copy" + at) << size << "source.bin";
        QTest::newRow("copying what was skipped" + at)
            << size << "Копируем пропущенное: source.bin";
        QTest::newRow("trimming" + at) << size << "Обрезаем края нечитаемых мест: source.bin";
        QTest::newRow("scraping" + at) << size << "Читаем нечитаемые места по секторам: source.bin";
    }
}

// Stop in any pass leaves the partial file and a map that claims only what it holds; the
// resume ends as a copy that was never stopped: every readable sector copied, zeros in
// exactly the unreadable ones, and a map that names just those.
void FailedReadsTest::stopInEachPassThenResume() {
    QFETCH(int, blockSize);
    QFETCH(QString, pass);
    FaultRig rig;
    const QByteArray data = PatternBytes(kSourceSize, 12);
    WriteTestFile(rig.backing + "/source.bin", data);
    if (!rig.Mount(Faults(kMixed))) QSKIP(qPrintable(rig.mount->error()));
    rig.UseBlockSize(blockSize);
    const QString source = rig.mnt + "/source.bin";
    const QString target = rig.env.makeFolder("dst") + "/source.bin";
    bool stopped = false;
    rig.host.onYield = [&](int n) {
        // The copy itself: past its first refresh points, inside the bad area.
        if (rig.state.statusText == pass && (pass != "source.bin" || n > 10)) {
            stopped = true;
            rig.state.breakFlag = true;
        }
    };
    rig.Copy(source, target);
    QVERIFY(stopped);
    QCOMPARE(rig.host.statusLines.last(), QString("Процесс копирования прерван!"));
    const MapReadResult left = LoadRescueMap(target + ".pt.map", kSourceSize);
    QVERIFY2(left.ok(), qPrintable(left.Reason()));
    const QByteArray partial = ReadTestFile(target + ".pt");
    for (const RescueMap::Area& area : left.map.Areas()) {
        if (area.status == RescueMap::Status::Copied)
            QVERIFY(partial.mid(area.position, area.size) == data.mid(area.position, area.size));
    }

    rig.host.onYield = nullptr;
    rig.state.breakFlag = false;
    rig.options.DA = kActionResume;
    rig.Copy(source, target);
    const std::set<qint64> unreadable = UnreadableSectors(kMixed);
    const qint64 bytes = qint64(unreadable.size()) * kSector;
    QCOMPARE(rig.host.statusLines.last(),
             QString("Файл скопирован! Нечитаемых блоков: %1 (%2 байт)")
                 .arg(unreadable.size())
                 .arg(bytes));
    QCOMPARE(ReadTestFile(target), WithZeroSectors(data, unreadable));
    const MapReadResult map = LoadRescueMap(target + ".map", kSourceSize);
    QVERIFY2(map.ok(), qPrintable(map.Reason()));
    QCOMPARE(map.map.UnfinishedAreas(), map.map.BadAreas());
    QCOMPARE(map.map.BadBytes(), bytes);
    QVERIFY(!rig.JobPending(source));
}

QTEST_GUILESS_MAIN(FailedReadsTest)
#include "test_failed_reads.moc"
