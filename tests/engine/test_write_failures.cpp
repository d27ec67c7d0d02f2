// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "mounts.h"
#include "recording_host.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <sys/resource.h>
#include <cerrno>
#include <csignal>

namespace {

constexpr RowRef kRow = CopyRig::kRow;

// Lowers the largest file this process may write, as a quota or a file-size limit of the
// system would, for as long as the object lives. Writes beyond it fail with EFBIG.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = old_;
        lowered.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }

  private:
    rlimit old_ = {};
    void (*oldHandler_)(int) = SIG_DFL;
};

}  // namespace

class WriteFailuresTest : public QObject {
    Q_OBJECT

  private slots:
    void fullDiskStopsTheCopyAndResumesLater();
    void diskFullAtTheLastBlock();
    void otherWriteFailureStopsTheCopy();
    void readOnlyTargetFolder();
};

// A full disk: the copy stops, the partial file and the pending job stay, and once there
// is room again the copy resumes to a whole file.
void WriteFailuresTest::fullDiskStopsTheCopyAndResumesLater() {
    CopyRig rig;
    const QString small = rig.env.root() + "/small";
    TmpfsMount disk(small, "size=256k");
    if (!disk.mounted()) QSKIP(qPrintable(disk.error()));
    const QString source = rig.env.makeFolder("src") + "/big.bin";
    const QByteArray data = PatternBytes(1024 * 1024, 1);
    WriteTestFile(source, data);
    const QString target = small + "/big.bin";
    rig.Copy(source, target);

    QCOMPARE(rig.host.statusLines, (QStringList{"big.bin", "Error: can't write!"}));
    QCOMPARE(rig.state.lastError, platform::kErrDiskFull);
    QVERIFY(rig.state.errorBreak);
    QVERIFY(rig.state.breakFlag);
    QVERIFY(QFileInfo(target + ".pt").size() > 0);
    QCOMPARE(platform::FileState(target), -1);
    QVERIFY(rig.host.unticked.isEmpty());
    QVERIFY(rig.host.removed.isEmpty());
    QVERIFY(rig.JobPending(source));
    QCOMPARE(rig.host.progressShown, (QList<bool>{true, false}));

    const QString grown = disk.Remount("size=4m");
    QVERIFY2(grown.isEmpty(), qPrintable(grown));
    rig.state.breakFlag = false;
    rig.options.DA = kActionResume;
    rig.engine.CopyOneFile(source, target, kRow);
    QCOMPARE(rig.host.statusLines.last(), "Файл скопирован!");
    QCOMPARE(ReadTestFile(target), data);
}

// The full blocks fit but the short last block does not: both the write failure and
// the disk-full stop are reported, and the progress bar stays as it is.
void WriteFailuresTest::diskFullAtTheLastBlock() {
    CopyRig rig;
    const QString small = rig.env.root() + "/small";
    TmpfsMount disk(small, "size=64k");
    if (!disk.mounted()) QSKIP(qPrintable(disk.error()));
    FillLeaving(small, 8192);
    rig.UseBlockSize(4096);
    const QString source = rig.env.makeFolder("src") + "/edge.bin";
    WriteTestFile(source, PatternBytes(8192 + 100, 1));
    const QString target = small + "/edge.bin";
    rig.Copy(source, target);

    QCOMPARE(rig.host.statusLines,
             (QStringList{"edge.bin", "Error: can't write!", "Ошибка записи! Диск переполнен!"}));
    QCOMPARE(rig.state.lastError, platform::kErrDiskFull);
    QCOMPARE(rig.host.progressShown, QList<bool>{true});
    QCOMPARE(rig.host.progressWidths, QList<int>{300});
    QCOMPARE(ReadTestFile(target + ".pt").left(8192), PatternBytes(8192, 1));
    QCOMPARE(platform::FileState(target), -1);
    QVERIFY(rig.JobPending(source));
    QVERIFY(!rig.state.targetHandle.isOpen());
}

// A write that fails for another reason than a full disk (here EFBIG) stops the copy as
// well, instead of leaving a damaged file reported as copied.
void WriteFailuresTest::otherWriteFailureStopsTheCopy() {
    CopyRig rig;
    const QString source = rig.env.makeFolder("src") + "/large.bin";
    WriteTestFile(source, PatternBytes(65536, 1));
    rig.store.RecordPendingJob(source, QString());
    const QString target = rig.env.makeFolder("dst") + "/large.bin";
    rig.UseBlockSize(4096);
    {
        FileSizeLimit limit(16384);
        rig.engine.CopyOneFile(source, target, kRow);
    }
    QCOMPARE(rig.host.statusLines, (QStringList{"large.bin", "Error: can't write!"}));
    QCOMPARE(rig.state.lastError, platform::ErrorFromErrno(EFBIG));
    QVERIFY(rig.state.lastError != platform::kErrDiskFull);
    QVERIFY(rig.state.errorBreak);
    QVERIFY(rig.state.breakFlag);
    QCOMPARE(ReadTestFile(target + ".pt"), PatternBytes(16384, 1));
    QCOMPARE(platform::FileState(target), -1);
    QVERIFY(rig.host.removed.isEmpty());
    QVERIFY(rig.JobPending(source));
}

void WriteFailuresTest::readOnlyTargetFolder() {
    CopyRig rig;
    const QString folder = rig.env.root() + "/readonly";
    TmpfsMount disk(folder, "ro,size=64k");
    if (!disk.mounted()) QSKIP(qPrintable(disk.error()));
    const QString source = rig.env.makeFolder("src") + "/file.bin";
    WriteTestFile(source, PatternBytes(1000, 1));
    rig.Copy(source, folder + "/file.bin");

    QCOMPARE(rig.host.statusLines, (QStringList{"file.bin", "Не могу создать файл!"}));
    QCOMPARE(rig.host.unticked, QList<RowRef>{kRow});
    QVERIFY(rig.JobPending(source));
    QVERIFY(QDir(folder).isEmpty());
    QVERIFY(!rig.state.sourceHandle.isOpen());
    QVERIFY(!rig.state.targetHandle.isOpen());
}

QTEST_GUILESS_MAIN(WriteFailuresTest)
#include "test_write_failures.moc"
