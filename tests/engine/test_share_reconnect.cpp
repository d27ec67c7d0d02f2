// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A share that loses its server in the middle of a copy and is back before anything looks
// at it (sshfs -o reconnect with a server that restarted at once): looks and opens by name
// answer, only the source's handle from before stays dead. The copy opens the source again
// by its name, finds it the same file, and goes on: an exact copy in one go, with no place
// zero-filled or marked unreadable.

#include "mounts.h"
#include "recording_host.h"

#include <QFileInfo>
#include <QtTest>

class ShareReconnectTest : public QObject {
    Q_OBJECT

  private slots:
    void copyGoesOnThroughANewHandle_data();
    void copyGoesOnThroughANewHandle();
    void backPassesGoOnThroughANewHandle_data();
    void backPassesGoOnThroughANewHandle();
    void lossInTheLastReadAhead_data();
    void lossInTheLastReadAhead();
};

void ShareReconnectTest::copyGoesOnThroughANewHandle_data() {
    QTest::addColumn<int>("blockSize");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("loseAt");
    QTest::addColumn<bool>("verify");
    QTest::newRow("512-byte blocks") << 512 << 20000 << 3000 << false;
    QTest::newRow("32768-byte blocks, as the share answered") << 32768 << 300000 << 114176 << false;
    QTest::newRow("lost in the first block") << 4096 << 20000 << 100 << false;
    QTest::newRow("lost in the short last block") << 512 << 5000 << 4700 << false;
    QTest::newRow("a large file, verified") << 32768 << (3 << 20) << (2 << 20) + 1000 << true;
}

void ShareReconnectTest::copyGoesOnThroughANewHandle() {
    QFETCH(int, blockSize);
    QFETCH(int, size);
    QFETCH(int, loseAt);
    QFETCH(bool, verify);
    FaultRig rig;
    const QByteArray data = PatternBytes(size, 7);
    WriteTestFile(rig.backing + "/source.bin", data);
    if (!rig.Mount({"--lose-at=" + QString::number(loseAt), "--back-at-loss"}))
        QSKIP(qPrintable(rig.mount->error()));
    rig.UseBlockSize(blockSize);
    rig.options.Verify = verify;
    const QString source = rig.mnt + "/source.bin";
    const QString target = rig.env.makeFolder("dst") + "/source.bin";
    rig.Copy(source, target);

    QCOMPARE(rig.host.statusLines.last(), QString("Файл скопирован!"));
    QCOMPARE(ReadTestFile(target), data);
    QVERIFY(!QFileInfo::exists(target + ".map"));
    QVERIFY(!QFileInfo::exists(target + ".pt"));
    QVERIFY(!rig.JobPending(source));
    QVERIFY(!rig.state.errorBreak);
}

// The share is lost and back while the passes come back to a failed place: while they trim
// one of the file's last cluster (the first pass read all before it, and failed there before
// the byte of the loss), or in the middle of a run of sector reads that scrapes a place
// skipped between two bad sectors. The passes open the source again, read on through the
// new handle (the rest of a run read through the dead one is read again), and mark bad just
// the two sectors that are.
void ShareReconnectTest::backPassesGoOnThroughANewHandle_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<QStringList>("faults");
    QTest::addColumn<QList<int>>("bad");  // the first byte of each bad sector
    constexpr int kLastCluster = (1 << 20) - (64 << 10);
    QTest::newRow("while they trim")
        << (1 << 20)
        << QStringList{"--bad-read=1040000-1040511",
                       "--lose-at=" + QString::number(kLastCluster + 1000)}
        << QList<int>{1039872, 1040384};
    QTest::newRow("while they scrape")
        << (8 << 20)
        << QStringList{"--bad-read=1048576-1049087", "--bad-read=1179648-1180159",
                       "--lose-in=" + QString::number(1049088 + 100 * 512)}
        << QList<int>{1048576, 1179648};
}

void ShareReconnectTest::backPassesGoOnThroughANewHandle() {
    QFETCH(int, size);
    QFETCH(QStringList, faults);
    QFETCH(QList<int>, bad);
    FaultRig rig;
    const QByteArray data = PatternBytes(size, 8);
    WriteTestFile(rig.backing + "/source.bin", data);
    if (!rig.Mount(faults << "--back-at-loss")) QSKIP(qPrintable(rig.mount->error()));
    rig.UseBlockSize(512);
    const QString source = rig.mnt + "/source.bin";
    const QString target = rig.env.makeFolder("dst") + "/source.bin";
    rig.Copy(source, target);

    QCOMPARE(rig.host.statusLines.last(),
             QString("Файл скопирован! Нечитаемых блоков: 2 (1024 байт)"));
    QByteArray expected = data;
    for (const int at : bad) expected.replace(at, 512, QByteArray(512, '\0'));
    QVERIFY(ReadTestFile(target) == expected);
    QVERIFY(QFileInfo::exists(target + ".map"));
    QVERIFY(!rig.JobPending(source));
}

// The share is lost and back within the file's last read-ahead, read through the page cache:
// the read in flight was answered short, the kernel keeps the rest of its pages as zeros,
// and every later read of the copy is served from them, so no read fails. The copy finds
// the handle dead before it calls the file copied: the zeros never take the target's name;
// the partial file is an exact start of the source, the job stays pending, and the next copy
// ends it exact.
void ShareReconnectTest::lossInTheLastReadAhead_data() {
    QTest::addColumn<int>("blockSize");
    QTest::addColumn<int>("fromEnd");
    QTest::newRow("32768-byte blocks, 20000 bytes before the end") << 32768 << 20000;
    QTest::newRow("512-byte blocks, 100000 bytes before the end") << 512 << 100000;
}

void ShareReconnectTest::lossInTheLastReadAhead() {
    QFETCH(int, blockSize);
    QFETCH(int, fromEnd);
    constexpr int kSize = 1 << 20;
    FaultRig rig;
    const QByteArray data = PatternBytes(kSize, 6);
    WriteTestFile(rig.backing + "/source.bin", data);
    if (!rig.Mount(
            {"--write-back", "--lose-at=" + QString::number(kSize - fromEnd), "--back-at-loss"}))
        QSKIP(qPrintable(rig.mount->error()));
    rig.UseBlockSize(blockSize);
    const QString source = rig.mnt + "/source.bin";
    const QString target = rig.env.makeFolder("dst") + "/source.bin";
    rig.Copy(source, target);

    if (QFileInfo::exists(target)) {
        // The copy's own read met the loss (answered short) and went on through a new handle.
        QVERIFY2(ReadTestFile(target) == data, qPrintable(rig.host.statusLines.join('\n')));
        QVERIFY(!rig.JobPending(source));
        return;
    }
    const QByteArray partial = ReadTestFile(target + ".pt");
    QVERIFY(partial == data.left(partial.size()));
    QVERIFY(rig.JobPending(source));

    rig.state.defaultActionAll = kActionResume;
    rig.Copy(source, target);
    QCOMPARE(rig.host.statusLines.last(), QString("Файл скопирован!"));
    QVERIFY(ReadTestFile(target) == data);
    QVERIFY(!rig.JobPending(source));
}

QTEST_MAIN(ShareReconnectTest)
#include "test_share_reconnect.moc"
