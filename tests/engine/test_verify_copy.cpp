// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The read-back check of a copy and the check of a resume point: changes made behind the
// program's back, a device that holds other data than the page cache shows, a target that
// does not read, and the second pass that repairs what the check found.
#include "engine/verify_copy.h"

#include "engine/copy_state.h"
#include "engine/rescue_passes.h"
#include "pass_rig.h"
#include "recording_host.h"

Q_DECLARE_METATYPE(Area)
Q_DECLARE_METATYPE(ResumeCheck)

namespace {

using Status = RescueMap::Status;

// Changes the bytes at the positions through a file handle of its own.
void ChangeBytes(const QString& path, const QList<qint64>& positions) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    for (qint64 position : positions) {
        QVERIFY(file.seek(position));
        char byte = 0;
        QVERIFY(file.getChar(&byte));
        QVERIFY(file.seek(position));
        QVERIFY(file.putChar(char(~byte)));
    }
}

RescueMap CopiedMap(qint64 size, const Areas& failed = {}) {
    RescueMap map(size);
    map.MarkCopied(0, size);
    for (const Area& area : failed) map.MarkBad(area.position, area.size);
    return map;
}

// Marks what the check found as failed and copies it again with a second pass.
void Repair(PassRig& rig, RescueMap& map, const VerifyResult& found, qint32 blockSize) {
    for (const Area& area : found.differing) map.MarkBad(area.position, area.size);
    ScriptedPassHost host;
    const PassResult repaired =
        RescuePasses(rig.source, rig.target, blockSize, 64, host).RunSecondPass(map);
    QCOMPARE(repaired.writeError, 0);
    QVERIFY(map.IsComplete());
}

}  // namespace

class VerifyCopyTest : public QObject {
    Q_OBJECT

  private slots:
    void findsBytesChangedBehindItsBack_data();
    void findsBytesChangedBehindItsBack();
    void checksWhatTheDeviceHolds_data();
    void checksWhatTheDeviceHolds();
    void resumePoint_data();
    void resumePoint();
};

void VerifyCopyTest::findsBytesChangedBehindItsBack_data() {
    QTest::addColumn<int>("blockSize");
    QTest::addColumn<int>("size");
    QTest::addColumn<QList<qint64>>("changed");
    QTest::addColumn<Areas>("failed");  // zero-filled by the copy, known to the map
    QTest::addColumn<Areas>("differing");
    QTest::newRow("nothing changed") << 4096 << 40000 << QList<qint64>{} << Areas{} << Areas{};
    QTest::newRow("one byte in the middle")
        << 4096 << 40000 << QList<qint64>{20000} << Areas{} << Areas{{16384, 4096, Status::Bad}};
    QTest::newRow("a byte in the third read window")
        << 512 << 300000 << QList<qint64>{262900} << Areas{} << Areas{{262656, 512, Status::Bad}};
    QTest::newRow("the first byte")
        << 512 << 5000 << QList<qint64>{0} << Areas{} << Areas{{0, 512, Status::Bad}};
    QTest::newRow("the last byte of the short last block")
        << 4096 << 10000 << QList<qint64>{9999} << Areas{} << Areas{{8192, 1808, Status::Bad}};
    QTest::newRow("two neighbouring blocks are one area")
        << 512 << 5000 << QList<qint64>{1023, 1024} << Areas{} << Areas{{512, 1024, Status::Bad}};
    QTest::newRow("a zero-filled block the map knows is not reported")
        << 512 << 5000 << QList<qint64>{} << Areas{{1024, 512, Status::Bad}} << Areas{};
    QTest::newRow("a change beside a zero-filled block")
        << 512 << 5000 << QList<qint64>{1600} << Areas{{1024, 512, Status::Bad}}
        << Areas{{1536, 512, Status::Bad}};
}

// A copy made by the engine, then changed through another handle: the check finds exactly
// the blocks that differ, and a second pass over them makes the target equal the source.
void VerifyCopyTest::findsBytesChangedBehindItsBack() {
    QFETCH(int, blockSize);
    QFETCH(int, size);
    QFETCH(QList<qint64>, changed);
    QFETCH(Areas, failed);
    QFETCH(Areas, differing);
    CopyRig copy;
    PassRig rig;
    const QByteArray data = PatternBytes(size, 8);
    const QString source = rig.local + "/source.bin";
    const QString target = rig.env.makeFolder("dst") + "/source.bin";
    WriteTestFile(source, data);
    copy.UseBlockSize(blockSize);
    copy.Copy(source, target);
    QCOMPARE(copy.host.statusLines.last(), QString("Файл скопирован!"));
    WriteTestFile(target, ZeroedIn(data, failed));
    ChangeBytes(target, changed);
    rig.Open(source, target);
    RescueMap map = CopiedMap(size, failed);
    ScriptedPassHost host;
    const VerifyResult found =
        VerifyCopy(rig.source, rig.target, map, blockSize, RefreshIntervalFor(blockSize), host);

    QCOMPARE(found.error, 0);
    QVERIFY(!found.stopped);
    QCOMPARE(found.differing, differing);
    QVERIFY(host.refreshes > 0);
    Repair(rig, map, found, blockSize);
    QCOMPARE(ReadTestFile(target), data);
}

void VerifyCopyTest::checksWhatTheDeviceHolds_data() {
    QTest::addColumn<QStringList>("targetFaults");
    QTest::addColumn<qint64>("changedOnDevice");  // -1: nothing
    QTest::addColumn<int>("stopAtBlock");         // 0: never
    QTest::addColumn<Areas>("differing");
    QTest::addColumn<bool>("stopped");
    QTest::addColumn<bool>("error");
    QTest::newRow("a change on the device that the page cache hides")
        << QStringList{"--write-back"} << qint64(20000) << 0 << Areas{{16384, 4096, Status::Bad}}
        << false << false;
    QTest::newRow("a target block that does not read")
        << QStringList{"--dead-read=5000-5000"} << qint64(-1) << 0
        << Areas{{4096, 4096, Status::Bad}} << false << false;
    QTest::newRow("Stop: the rest is not checked")
        << QStringList{} << qint64(20000) << 2 << Areas{} << true << false;
    QTest::newRow("the flush fails: nothing is checked")
        << QStringList{"--bad-fsync"} << qint64(20000) << 0 << Areas{} << false << true;
}

// The target is written and flushed through the program's own handle; then its device
// (the folder behind the fault file system) is changed without the page cache seeing it.
void VerifyCopyTest::checksWhatTheDeviceHolds() {
    QFETCH(QStringList, targetFaults);
    QFETCH(qint64, changedOnDevice);
    QFETCH(int, stopAtBlock);
    QFETCH(Areas, differing);
    QFETCH(bool, stopped);
    QFETCH(bool, error);
    PassRig rig;
    const int size = 40000;
    const QByteArray data = PatternBytes(size, 9);
    WriteTestFile(rig.local + "/source.bin", data);
    WriteTestFile(rig.targetBacking + "/target.bin", QByteArray());
    const QString why = rig.MountTarget(targetFaults);
    if (!why.isEmpty()) QSKIP(qPrintable(why));
    rig.Open(rig.local + "/source.bin", rig.targetMnt + "/target.bin");
    QCOMPARE(platform::WriteAt(rig.target, 0, 0, data.constData(), size, nullptr), 0);
    if (!error) QCOMPARE(platform::Flush(rig.target), 0);
    if (changedOnDevice >= 0) ChangeBytes(rig.targetBacking + "/target.bin", {changedOnDevice});
    RescueMap map = CopiedMap(size);
    ScriptedPassHost host;
    host.onBlock = [&](int n) { return n != stopAtBlock; };
    const VerifyResult found = VerifyCopy(rig.source, rig.target, map, 4096, 64, host);

    QCOMPARE(found.differing, differing);
    QCOMPARE(found.stopped, stopped);
    QCOMPARE(found.error != 0, error);
    if (stopped) QCOMPARE(host.blocks, stopAtBlock);
    if (error) QCOMPARE(host.blocks, 0);
    if (stopped || error) return;
    Repair(rig, map, found, 4096);
    QCOMPARE(ReadTestFile(rig.targetBacking + "/target.bin"), data);
}

void VerifyCopyTest::resumePoint_data() {
    QTest::addColumn<int>("partialSize");
    QTest::addColumn<QList<qint64>>("changed");
    QTest::addColumn<Areas>("failed");        // the partial file's map; none: no map
    QTest::addColumn<QString>("unreadable");  // "source", "partial" or ""
    QTest::addColumn<ResumeCheck>("check");
    // 4096-byte blocks: a partial file of 10000 bytes resumes at 8192, so the block
    // 4096..8191 is compared.
    QTest::newRow("a prefix of the source")
        << 10000 << QList<qint64>{} << Areas{} << "" << ResumeCheck::Matches;
    QTest::newRow("another file's byte in the last whole block")
        << 10000 << QList<qint64>{8191} << Areas{} << "" << ResumeCheck::Differs;
    QTest::newRow("the first byte of the last whole block")
        << 10000 << QList<qint64>{4096} << Areas{} << "" << ResumeCheck::Differs;
    QTest::newRow("a change in the incomplete tail, which is copied again")
        << 10000 << QList<qint64>{8192, 9999} << Areas{} << "" << ResumeCheck::Matches;
    QTest::newRow("less than one whole block: nothing to compare")
        << 4000 << QList<qint64>{0} << Areas{} << "" << ResumeCheck::Matches;
    QTest::newRow("exactly one whole block")
        << 4096 << QList<qint64>{100} << Areas{} << "" << ResumeCheck::Differs;
    QTest::newRow("zeros where the map says the copy failed")
        << 10000 << QList<qint64>{} << Areas{{4096, 4096, Status::Bad}} << ""
        << ResumeCheck::Matches;
    QTest::newRow("a change beside the failed pieces the map names")
        << 10000 << QList<qint64>{6000} << Areas{{4096, 512, Status::Bad}} << ""
        << ResumeCheck::Differs;
    QTest::newRow("the source's block does not read")
        << 10000 << QList<qint64>{} << Areas{} << "source" << ResumeCheck::SourceUnreadable;
    QTest::newRow("the partial file's block does not read")
        << 10000 << QList<qint64>{} << Areas{} << "partial" << ResumeCheck::PartialUnreadable;
}

void VerifyCopyTest::resumePoint() {
    QFETCH(int, partialSize);
    QFETCH(QList<qint64>, changed);
    QFETCH(Areas, failed);
    QFETCH(QString, unreadable);
    QFETCH(ResumeCheck, check);
    PassRig rig;
    const int size = 20000;
    const QByteArray data = PatternBytes(size, 10);
    // The file that does not read lies on the fault file system, the other one beside it.
    const QString sourcePath = (unreadable == "source" ? rig.backing : rig.local) + "/source.bin";
    const QString partialPath = (unreadable == "partial" ? rig.backing : rig.local) + "/file.pt";
    WriteTestFile(sourcePath, data);
    WriteTestFile(partialPath, ZeroedIn(data.left(partialSize), failed));
    ChangeBytes(partialPath, changed);
    if (!unreadable.isEmpty()) {
        const QString why = rig.Mount({"--dead-read=6000-6000"});
        if (!why.isEmpty()) QSKIP(qPrintable(why));
    }
    const auto shown = [&](const QString& path) {
        return path.startsWith(rig.backing) ? rig.mnt + path.mid(rig.backing.size()) : path;
    };
    rig.Open(shown(sourcePath), shown(partialPath));
    const qint64 resumePoint = partialSize / 4096 * 4096;
    RescueMap map = CopiedMap(size, failed);
    map.Mark(resumePoint, size - resumePoint, Status::NonTried);
    QCOMPARE(CheckResumePoint(rig.source, rig.target, resumePoint, 4096,
                              failed.isEmpty() ? nullptr : &map),
             check);
}

QTEST_GUILESS_MAIN(VerifyCopyTest)
#include "test_verify_copy.moc"
