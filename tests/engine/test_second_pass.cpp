// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The second pass over a copy's failed areas, with a source on the fault file system whose
// bad ranges heal (as a scratched disc reads on a later try) or stay dead.
#include "engine/rescue_passes.h"

#include "engine/copy_state.h"

#include "pass_rig.h"

#include <QFileInfo>

#include <sys/stat.h>

Q_DECLARE_METATYPE(Area)

namespace {

using Status = RescueMap::Status;

// The target's modification time, to the nanosecond.
timespec ModifiedAt(const QString& path) {
    struct stat st {};
    stat(QFile::encodeName(path).constData(), &st);
    return st.st_mtim;
}

bool operator==(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Sets the file's modification time far back, so that any write shows.
void BackDate(const QString& path) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)),
                             QFileDevice::FileModificationTime));
}

// A copy with the given bad ranges done: the source on the fault file system, the target a
// local file holding zeros in every failed block, and the map that copy left.
struct DamagedCopy {
    PassRig rig;
    QByteArray data;
    QString targetPath;
    RescueMap map;
    QString skipReason;

    DamagedCopy(qint64 size, qint32 blockSize, const QStringList& bad, const QStringList& dead) {
        data = PatternBytes(size, 5);
        WriteTestFile(rig.backing + "/source.bin", data);
        map = MapOfFailedBlocks(size, blockSize, RangesAsAreas(bad + dead));
        targetPath = rig.local + "/source.bin";
        WriteTestFile(targetPath, ZeroedIn(data, map.BadAreas()));
        skipReason = rig.Mount(Faults("--bad-read=", bad) + Faults("--dead-read=", dead));
    }
};

}  // namespace

class SecondPassTest : public QObject {
    Q_OBJECT

  private slots:
    void readsAgainWhereTheCopyFailed_data();
    void readsAgainWhereTheCopyFailed();
    void aPassThatRecoversNothingChangesNothing();
    void stopEndsThePassAndKeepsWhatLanded_data();
    void stopEndsThePassAndKeepsWhatLanded();
    void failedWritesClaimNothing_data();
    void failedWritesClaimNothing();
    void positionsBeyond4GiB();
};

void SecondPassTest::readsAgainWhereTheCopyFailed_data() {
    QTest::addColumn<int>("blockSize");
    QTest::addColumn<int>("size");
    QTest::addColumn<QStringList>("bad");   // heal
    QTest::addColumn<QStringList>("dead");  // never heal
    QTest::addColumn<bool>("heal");
    QTest::addColumn<Areas>("left");  // failed areas after the pass
    QTest::newRow("several bad ranges, all healed")
        << 4096 << 40000 << QStringList{"5000-5001", "17000-17000", "39990-39999"} << QStringList{}
        << true << Areas{};
    QTest::newRow("some ranges stay bad: only their 512-byte pieces are left")
        << 4096 << 40000 << QStringList{"5000-5001"} << QStringList{"17000-17000", "20479-20480"}
        << true << Areas{{16896, 512, Status::Bad}, {19968, 1024, Status::Bad}};
    QTest::newRow("not healed, 32 KiB blocks: the rest of the block reads in pieces")
        << 32768 << 100000 << QStringList{"40000-40000"} << QStringList{} << false
        << Areas{{39936, 512, Status::Bad}};
    QTest::newRow("a range across two blocks")
        << 512 << 5000 << QStringList{"1000-1100"} << QStringList{} << true << Areas{};
    QTest::newRow("the short last block")
        << 4096 << 10000 << QStringList{} << QStringList{"9999-9999"} << true
        << Areas{{9728, 272, Status::Bad}};
}

// After the pass the target equals the source except in the areas the map still holds as
// failed, which are zeros; the map changed exactly by what the pass reports as recovered.
void SecondPassTest::readsAgainWhereTheCopyFailed() {
    QFETCH(int, blockSize);
    QFETCH(int, size);
    QFETCH(QStringList, bad);
    QFETCH(QStringList, dead);
    QFETCH(bool, heal);
    QFETCH(Areas, left);
    DamagedCopy copy(size, blockSize, bad, dead);
    if (!copy.skipReason.isEmpty()) QSKIP(qPrintable(copy.skipReason));
    if (heal) QVERIFY(copy.rig.mount->Heal());
    copy.rig.Open(copy.rig.mnt + "/source.bin", copy.targetPath);
    const qint64 badBefore = copy.map.BadBytes();
    ScriptedPassHost host;
    RescuePasses pass(copy.rig.source, copy.rig.target, blockSize, RefreshIntervalFor(blockSize),
                      host);
    const PassResult result = pass.RunSecondPass(copy.map);

    QCOMPARE(copy.map.BadAreas(), left);
    QCOMPARE(copy.map.IsComplete(), left.isEmpty());
    QCOMPARE(result.recoveredBytes, badBefore - copy.map.BadBytes());
    qint64 listed = 0;
    for (const Area& area : result.recovered) listed += area.size;
    QCOMPARE(listed, result.recoveredBytes);
    QVERIFY(!result.stopped);
    QCOMPARE(result.writeError, 0);
    QCOMPARE(ReadTestFile(copy.targetPath), ZeroedIn(copy.data, left));
    QVERIFY(host.refreshes > 0);
}

// Nothing reads yet: the target is not written at all and the map stays as it was.
void SecondPassTest::aPassThatRecoversNothingChangesNothing() {
    DamagedCopy copy(5000, 512, {"1000-1100", "3000-3000"}, {});
    if (!copy.skipReason.isEmpty()) QSKIP(qPrintable(copy.skipReason));
    const QByteArray before = ReadTestFile(copy.targetPath);
    BackDate(copy.targetPath);
    const timespec modified = ModifiedAt(copy.targetPath);
    const RescueMap mapBefore = copy.map;
    copy.rig.Open(copy.rig.mnt + "/source.bin", copy.targetPath);
    ScriptedPassHost host;
    const PassResult result =
        RescuePasses(copy.rig.source, copy.rig.target, 512, 256, host).RunSecondPass(copy.map);
    platform::CloseFile(copy.rig.target);

    QCOMPARE(copy.map, mapBefore);
    QVERIFY(result.recovered.isEmpty());
    QCOMPARE(result.recoveredBytes, qint64(0));
    QCOMPARE(ReadTestFile(copy.targetPath), before);
    QVERIFY(ModifiedAt(copy.targetPath) == modified);
    QCOMPARE(host.bytes, qint64(1024 + 512));  // each failed block was tried once
}

void SecondPassTest::stopEndsThePassAndKeepsWhatLanded_data() {
    QTest::addColumn<int>("stopAtBlock");    // 0: never
    QTest::addColumn<int>("stopAtRefresh");  // 0: never
    QTest::addColumn<int>("blocksRead");
    QTest::addColumn<Areas>("left");
    // Four failed 512-byte blocks; each read of one is a block done.
    QTest::newRow("Stop after the second block")
        << 2 << 0 << 2 << Areas{{5120, 512, Status::Bad}, {7680, 512, Status::Bad}};
    QTest::newRow("Stop at the first refresh point, after the first block")
        << 0 << 1 << 1
        << Areas{{2560, 512, Status::Bad}, {5120, 512, Status::Bad}, {7680, 512, Status::Bad}};
}

// Stop ends the pass at once: no read after it, and what was written before it is on the
// device and marked copied.
void SecondPassTest::stopEndsThePassAndKeepsWhatLanded() {
    QFETCH(int, stopAtBlock);
    QFETCH(int, stopAtRefresh);
    QFETCH(int, blocksRead);
    QFETCH(Areas, left);
    DamagedCopy copy(10000, 512, {"0-0", "2600-2600", "5200-5200", "7700-7700"}, {});
    if (!copy.skipReason.isEmpty()) QSKIP(qPrintable(copy.skipReason));
    QVERIFY(copy.rig.mount->Heal());
    copy.rig.Open(copy.rig.mnt + "/source.bin", copy.targetPath);
    ScriptedPassHost host;
    host.onBlock = [&](int n) { return n != stopAtBlock; };
    host.onRefresh = [&](int n) { return n != stopAtRefresh; };
    const PassResult result =
        RescuePasses(copy.rig.source, copy.rig.target, 512, 256, host).RunSecondPass(copy.map);

    QVERIFY(result.stopped);
    QCOMPARE(host.blocks, blocksRead);
    QCOMPARE(copy.map.BadAreas(), left);
    QCOMPARE(ReadTestFile(copy.targetPath), ZeroedIn(copy.data, left));

    // The next pass goes on with what is left.
    ScriptedPassHost again;
    const PassResult rest =
        RescuePasses(copy.rig.source, copy.rig.target, 512, 256, again).RunSecondPass(copy.map);
    QVERIFY(copy.map.IsComplete());
    QCOMPARE(rest.recoveredBytes, qint64(512) * left.size());
    QCOMPARE(ReadTestFile(copy.targetPath), copy.data);
}

void SecondPassTest::failedWritesClaimNothing_data() {
    QTest::addColumn<QStringList>("targetFaults");
    QTest::addColumn<Areas>("left");
    const Areas all = {{0, 512, Status::Bad}, {2560, 512, Status::Bad}, {7680, 512, Status::Bad}};
    QTest::newRow("the flush fails") << QStringList{"--bad-fsync"} << all;
    QTest::newRow("the write of the second block fails")
        << QStringList{"--bad-write=2600-2600"}
        << Areas{{2560, 512, Status::Bad}, {7680, 512, Status::Bad}};
}

// A target that does not take the recovered data: the pass ends with the error, and the
// map claims nothing whose landing on the device is not known.
void SecondPassTest::failedWritesClaimNothing() {
    QFETCH(QStringList, targetFaults);
    QFETCH(Areas, left);
    PassRig rig;
    const QByteArray data = PatternBytes(10000, 6);
    WriteTestFile(rig.backing + "/source.bin", data);
    RescueMap map = MapOfFailedBlocks(10000, 512, RangesAsAreas({"0-0", "2600-2600", "7700-7700"}));
    WriteTestFile(rig.targetBacking + "/target.bin", ZeroedIn(data, map.BadAreas()));
    QString why = rig.Mount({"--bad-read=0-0", "--bad-read=2600-2600", "--bad-read=7700-7700"});
    if (why.isEmpty()) why = rig.MountTarget(targetFaults);
    if (!why.isEmpty()) QSKIP(qPrintable(why));
    QVERIFY(rig.mount->Heal());
    rig.Open(rig.mnt + "/source.bin", rig.targetMnt + "/target.bin");
    ScriptedPassHost host;
    const PassResult result =
        RescuePasses(rig.source, rig.target, 512, 256, host).RunSecondPass(map);

    QVERIFY(result.writeError != 0);
    QCOMPARE(map.BadAreas(), left);
    qint64 recovered = 0;
    for (const Area& area : result.recovered) recovered += area.size;
    QCOMPARE(recovered, result.recoveredBytes);
    QCOMPARE(result.recoveredBytes, qint64(512) * (3 - left.size()));
}

// Offsets beyond 4 GiB reach the files as two words, also in a pass that reads only a few
// blocks there.
void SecondPassTest::positionsBeyond4GiB() {
    PassRig rig;
    const qint64 base = (qint64(4) << 30) + 4096;
    const QByteArray tail = PatternBytes(20000, 7);
    const qint64 size = base + tail.size();
    const auto makeFile = [&](const QString& path, const QByteArray& bytes) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(base));  // sparse: no disk space needed
        QVERIFY(file.seek(base));
        QCOMPARE(file.write(bytes), qint64(bytes.size()));
    };
    const QString bad = QString::number(base + 5000) + "-" + QString::number(base + 5000);
    RescueMap map = MapOfFailedBlocks(size, 4096, RangesAsAreas({bad}));
    makeFile(rig.backing + "/source.bin", tail);
    makeFile(rig.local + "/target.bin", ZeroedIn(tail, {{4096, 4096, Status::Bad}}));
    const QString why = rig.Mount({"--bad-read=" + bad});
    if (!why.isEmpty()) QSKIP(qPrintable(why));
    QVERIFY(rig.mount->Heal());
    rig.Open(rig.mnt + "/source.bin", rig.local + "/target.bin");
    ScriptedPassHost host;
    const PassResult result =
        RescuePasses(rig.source, rig.target, 4096, 64, host).RunSecondPass(map);

    QVERIFY(map.IsComplete());
    QCOMPARE(result.recovered, (Areas{{base + 4096, 4096, Status::Copied}}));
    QFile target(rig.local + "/target.bin");
    QVERIFY(target.open(QIODevice::ReadOnly));
    QVERIFY(target.seek(base));
    QCOMPARE(target.readAll(), tail);
    QCOMPARE(target.size(), size);
}

QTEST_GUILESS_MAIN(SecondPassTest)
#include "test_second_pass.moc"
