// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/block_transfer.h"
#include "fs_fixtures.h"
#include "lock_holder.h"
#include "recording_host.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

namespace {

// Writes bytes into a file at an offset, leaving the rest of the file as it is.
void WriteAtOffset(const QString& path, qint64 offset, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.seek(offset));
    QCOMPARE(f.write(bytes), qint64(bytes.size()));
}

QByteArray ReadAtOffset(const QString& path, qint64 offset, qint64 count) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || !f.seek(offset)) return QByteArray();
    return f.read(count);
}

}  // namespace

class BlockTransferTest : public QObject {
    Q_OBJECT

  private slots:
    void splitOffset_data();
    void splitOffset();
    void transfersAtOffsetsAboveFourGiB();
    void copyResumedBeyondFourGiB();
    void shortReadLeavesZerosNotOlderData();
    void nothingMovesForAnEmptyCount();
    void probeSource_data();
    void probeSource();
    void probeFindsTheChannelStillOpen();
    void openPartialModes();
    void pipeAtPartialNameIsNeverOpened();
    void partialFileIsNeverOpenedThroughALink_data();
    void partialFileIsNeverOpenedThroughALink();
    void reopenCutsAtTheWritePosition();
    void sizesAreZeroWhenUnknown();
};

void BlockTransferTest::splitOffset_data() {
    QTest::addColumn<double>("offset");
    QTest::addColumn<int>("high");
    QTest::addColumn<int>("low");
    QTest::newRow("0") << 0.0 << 0 << 0;
    QTest::newRow("2^31 - 1") << 2147483647.0 << 0 << 2147483647;
    QTest::newRow("2^31") << 2147483648.0 << 0 << int(-2147483648LL);
    QTest::newRow("2^32 - 512") << 4294966784.0 << 0 << -512;
    QTest::newRow("2^32") << 4294967296.0 << 1 << 0;
    QTest::newRow("2^32 + 512") << 4294967808.0 << 1 << 512;
    QTest::newRow("6 GiB") << 6442450944.0 << 1 << int(-2147483648LL);
    QTest::newRow("2^62") << 4611686018427387904.0 << 1073741824 << 0;
    QTest::newRow("2^63 - 1024") << 9223372036854774784.0 << 2147483647 << -1024;
}

void BlockTransferTest::splitOffset() {
    QFETCH(double, offset);
    QFETCH(int, high);
    QFETCH(int, low);
    const OffsetWords words = SplitOffset(offset);
    QCOMPARE(words.high, high);
    QCOMPARE(words.low, low);
    QCOMPARE(double(platform::JoinOffset(words.high, words.low)), offset);
}

// A sparse source and a sparse partial file: blocks at 2 GiB, above 4 GiB and at 6 GiB
// land at exactly their offsets without gigabytes being written.
void BlockTransferTest::transfersAtOffsetsAboveFourGiB() {
    CopyRig rig;
    const QString source = rig.env.root() + "/sparse.bin";
    const QString partial = rig.env.root() + "/copy.bin.pt";
    const qint64 sixGiB = 6442450944LL;
    const QList<qint64> offsets = {2147483648LL, 4294967296LL + 512, sixGiB, sixGiB + 1024};
    {
        QFile f(source);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.resize(sixGiB + 3 * 512));
    }
    for (int i = 0; i < offsets.size(); ++i)
        WriteAtOffset(source, offsets[i], PatternBytes(512, i + 1));

    BlockTransfer io(rig.state, rig.options, rig.host);
    QVERIFY(io.OpenSourceExclusive(source));
    QVERIFY(io.OpenPartial(partial, kOpenOrCreate));
    for (qint64 offset : offsets) {
        io.TransferBlock(double(offset) + 1, 512);
        QCOMPARE(rig.state.lastError, 0);
        const OffsetWords words = SplitOffset(double(offset));
        QCOMPARE(rig.state.highWord, words.high);
        QCOMPARE(rig.state.lowWord, words.low);
        QCOMPARE(rig.state.highWordCopy, words.high);
        QCOMPARE(rig.state.lowWordCopy, words.low);
    }
    QVERIFY(rig.state.highWord >= 1);
    QCOMPARE(io.CloseBoth(), 0);

    QCOMPARE(QFileInfo(partial).size(), sixGiB + 3 * 512);
    for (int i = 0; i < offsets.size(); ++i) {
        QCOMPARE(ReadAtOffset(partial, offsets[i], 512), PatternBytes(512, i + 1));
    }
    QCOMPARE(ReadAtOffset(partial, sixGiB + 512, 512), QByteArray(512, '\0'));
    QVERIFY(rig.host.statusLines.isEmpty());
}

// The whole copy resumed beyond 4 GiB: a sparse source of 4 GiB and 5000 bytes whose
// partial file ends 1000 bytes past 4 GiB. The copy goes on from the partial file's last
// whole block, at byte 2^32 + 513, and leaves everything before that block as it was.
void BlockTransferTest::copyResumedBeyondFourGiB() {
    CopyRig rig;
    rig.options.DA = 3;  // resume
    const qint64 fourGiB = qint64(1) << 32;
    const QString source = rig.env.root() + "/sparse.bin";
    const QString target = rig.env.root() + "/copy.bin";
    const QString partial = target + ".pt";
    {
        QFile f(source);
        QVERIFY(f.open(QIODevice::WriteOnly));
        if (!f.resize(fourGiB + 5000)) QSKIP("the temporary file system takes no sparse file");
    }
    const QByteArray tail = PatternBytes(5000, 7);
    // Its last whole block is the source's, as a resume checks; the rest differs.
    const QByteArray older = tail.left(512) + PatternBytes(488, 8);
    const QByteArray marker = "written by the interrupted copy";
    WriteAtOffset(source, fourGiB, tail);
    WriteAtOffset(partial, 100, marker);
    WriteAtOffset(partial, fourGiB, older);

    rig.Copy(source, target);

    QCOMPARE(rig.host.statusLines.value(1), QString("Докачиваем sparse.bin"));
    QCOMPARE(rig.host.statusLines.last(), QString("Файл скопирован!"));
    QCOMPARE(rig.host.removed, QList<RowRef>{CopyRig::kRow});
    QCOMPARE(QFileInfo(target).size(), fourGiB + 5000);
    QCOMPARE(ReadAtOffset(target, 100, marker.size()), marker);
    QCOMPARE(ReadAtOffset(target, fourGiB, 512), older.left(512));
    QCOMPARE(ReadAtOffset(target, fourGiB + 512, 4488), tail.mid(512));
}

// Reads at or past the source's end deliver nothing and no error: the block is written
// as zeros, and every block starts from a fresh buffer.
void BlockTransferTest::shortReadLeavesZerosNotOlderData() {
    CopyRig rig;
    const QString source = rig.env.root() + "/short.bin";
    const QString partial = rig.env.root() + "/short.bin.pt";
    WriteTestFile(source, PatternBytes(600, 3));
    BlockTransfer io(rig.state, rig.options, rig.host);
    QVERIFY(io.OpenSourceExclusive(source));
    QVERIFY(io.OpenPartial(partial, kOpenOrCreate));
    io.TransferBlock(1, 512);
    io.TransferBlock(513, 512);
    io.TransferBlock(1025, 512);
    QCOMPARE(rig.state.lastError, 0);
    QVERIFY(!rig.state.errorBreak);
    io.CloseBoth();
    const QByteArray expected = PatternBytes(600, 3) + QByteArray(1536 - 600, '\0');
    QCOMPARE(ReadTestFile(partial), expected);
}

void BlockTransferTest::nothingMovesForAnEmptyCount() {
    CopyRig rig;
    rig.state.lastError = 42;
    rig.state.blockBuffer = "kept";
    BlockTransfer io(rig.state, rig.options, rig.host);
    io.TransferBlock(1, 0);
    io.TransferBlock(1, -5);
    QCOMPARE(rig.state.lastError, 42);
    QCOMPARE(rig.state.blockBuffer, QByteArray("kept"));
}

void BlockTransferTest::probeSource_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("expected");
    QTest::newRow("readable file") << "file" << -1;
    QTest::newRow("missing file") << "missing" << platform::kErrFileNotFound;
    QTest::newRow("held by another copy") << "held" << platform::kErrAccessDenied;
}

void BlockTransferTest::probeSource() {
    QFETCH(QString, kind);
    QFETCH(int, expected);
    CopyRig rig;
    const QString path = rig.env.root() + "/source.bin";
    if (kind != "missing") WriteTestFile(path, "data");
    std::unique_ptr<LockHolder> holder;
    if (kind == "held") {
        holder = std::make_unique<LockHolder>(path);
        QVERIFY(holder->holding());
    }
    BlockTransfer io(rig.state, rig.options, rig.host);
    QCOMPARE(io.ProbeSource(path), expected);
    QCOMPARE(rig.state.sourceHandle.isOpen(), expected == -1);
    // Open without sharing: nobody else may write it now.
    if (expected == -1) QVERIFY(platform::IsLockedElsewhere(path));
    io.CloseBoth();
}

// The source handle still open when a file starts is the internal error the copy ends on.
void BlockTransferTest::probeFindsTheChannelStillOpen() {
    CopyRig rig;
    const QString path = rig.env.root() + "/source.bin";
    WriteTestFile(path, "data");
    BlockTransfer io(rig.state, rig.options, rig.host);
    QVERIFY(io.OpenSourceExclusive(path));
    QCOMPARE(io.ProbeSource(path), platform::kErrChannelBusy);
    io.CloseBoth();
}

void BlockTransferTest::openPartialModes() {
    CopyRig rig;
    const QString path = rig.env.root() + "/target.bin.pt";
    BlockTransfer io(rig.state, rig.options, rig.host);
    QVERIFY(!io.OpenPartial(path, kReopenForWrite));  // mode 1 never creates
    QVERIFY(!rig.state.targetHandle.isOpen());
    QCOMPARE(platform::FileState(path), -1);

    QVERIFY(io.OpenPartial(path, kOpenOrCreate));  // created
    io.CloseBoth();
    WriteTestFile(path, "older data");
    QVERIFY(io.OpenPartial(path, kOpenOrCreate));  // opened as it is
    io.CloseBoth();
    QVERIFY(io.OpenPartial(path, kReopenForWrite));
    io.CloseBoth();
    QCOMPARE(ReadTestFile(path), QByteArray("older data"));
}

// A pipe at the partial name is no file to write: it is refused without being opened
// (opening it would wait for a reader), and no handle is left behind.
void BlockTransferTest::pipeAtPartialNameIsNeverOpened() {
    CopyRig rig;
    const QString path = rig.env.root() + "/pipe.pt";
    QCOMPARE(QProcess::execute("mkfifo", {path}), 0);
    QCOMPARE(platform::FileState(path), -1);
    BlockTransfer io(rig.state, rig.options, rig.host);
    QVERIFY(!io.OpenPartial(path, kOpenOrCreate));
    QVERIFY(!rig.state.targetHandle.isOpen());
    io.CloseBoth();
    QVERIFY(!rig.state.targetHandle.isOpen());
}

void BlockTransferTest::partialFileIsNeverOpenedThroughALink_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<int>("mode");
    for (const char* link : {"dangling", "to a file"}) {
        const QString l = QString::fromLatin1(link);
        QTest::newRow(qPrintable("a link " + l + ", opened or created")) << l << int(kOpenOrCreate);
        QTest::newRow(qPrintable("a link " + l + ", opened again for writing"))
            << l << int(kReopenForWrite);
    }
}

// Whatever a link at the partial name points at is neither written nor created, and the
// existing-file measurement does not look through it either.
void BlockTransferTest::partialFileIsNeverOpenedThroughALink() {
    QFETCH(QString, link);
    QFETCH(int, mode);
    CopyRig rig;
    const QString outside = rig.env.makeFolder("outside");
    const QString path = rig.env.makeFolder("dst") + "/file.pt";
    WriteTestFile(outside + "/file", "outside data");
    MakeLink(outside + (link == "dangling" ? "/created" : "/file"), path);
    BlockTransfer io(rig.state, rig.options, rig.host);

    QVERIFY(!io.OpenPartial(path, mode));
    io.CloseBoth();
    rig.state.dialogPartial = path;
    MeasureForResume(rig.state);

    QCOMPARE(rig.state.partialSize, 0.0);
    QVERIFY(platform::IsLink(path));
    QCOMPARE(QDir(outside).entryList(QDir::Files), QStringList{"file"});
    QCOMPARE(ReadTestFile(outside + "/file"), QByteArray("outside data"));
}

// The refresh point ends the file after the last block written, so older bytes beyond
// it are gone, and leaves the partial file open for writing.
void BlockTransferTest::reopenCutsAtTheWritePosition() {
    CopyRig rig;
    const QString source = rig.env.root() + "/source.bin";
    const QString partial = rig.env.root() + "/source.bin.pt";
    WriteTestFile(source, PatternBytes(2048, 1));
    WriteTestFile(partial, PatternBytes(4000, 2));
    BlockTransfer io(rig.state, rig.options, rig.host);
    QVERIFY(io.OpenSourceExclusive(source));
    QVERIFY(io.OpenPartial(partial, kOpenOrCreate));
    io.TransferBlock(1, 512);
    QVERIFY(io.ReopenPartial(partial));
    QVERIFY(rig.state.targetHandle.isOpen());
    QCOMPARE(QFileInfo(partial).size(), qint64(512));
    io.TransferBlock(513, 512);
    QCOMPARE(io.CloseBoth(), 0);
    QCOMPARE(ReadTestFile(partial), PatternBytes(2048, 1).left(1024));
}

void BlockTransferTest::sizesAreZeroWhenUnknown() {
    CopyRig rig;
    const QString partial = rig.env.root() + "/some.pt";
    QCOMPARE(FileSizeOfName(partial), 0.0);
    QCOMPARE(platform::StampOfHandle(platform::Handle{}).size, qint64(0));
    rig.state.sourceSize = 5000;
    rig.state.dialogPartial = partial;
    MeasureForResume(rig.state);
    QCOMPARE(rig.state.dialogSourceSize, 5000.0);
    QCOMPARE(rig.state.partialSize, 0.0);
    WriteTestFile(partial, PatternBytes(1234));
    MeasureForResume(rig.state);
    QCOMPARE(rig.state.partialSize, 1234.0);
    QCOMPARE(FileSizeOfName(partial), 1234.0);
}

QTEST_GUILESS_MAIN(BlockTransferTest)
#include "test_block_transfer.moc"
