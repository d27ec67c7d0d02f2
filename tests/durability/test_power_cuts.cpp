// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Power cuts while the program writes: a copy cut at a random moment and then resumed
// gives a target equal to its source byte for byte, and each of the program's own files
// holds its old or its new version after a cut, never an empty or short one.
//
// The disk is a real file system on a loop device over a FUSE layer that keeps acknowledged
// writes in a volatile cache until a flush, as a disk's write cache does, and loses them at
// the cut; mounting the file system again replays its journal. The file system is ext4, or
// the one FM_POWER_CUT_FS names (xfs, btrfs): the copy must not depend on ext4's ways.

#include "cut_disk.h"
#include "engine/rescue_map.h"
#include "mounts.h"
#include "platform/file_api.h"
#include "saved_versions.h"
#include "test_env.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QtTest>

#include <unistd.h>
#include <algorithm>
#include <memory>

namespace {

constexpr qint64 kSourceBytes = 48ll << 20;
constexpr qint64 kImageBytes = 320ll << 20;  // xfs takes no less than 300 MB
constexpr int kCopyCuts = 4;
constexpr int kSaveCuts = 4;
constexpr int kDriverTimeoutMs = 120000;
constexpr auto kCopied = "Файл скопирован!";

QString DriverProgram() {
    return QStringLiteral(FM_POWER_CUT_DRIVER);
}

// Starts the driver with these arguments; its output is read as lines.
void StartDriver(QProcess& driver, const QStringList& arguments) {
    driver.setProcessChannelMode(QProcess::SeparateChannels);
    driver.start(DriverProgram(), arguments);
    QVERIFY2(driver.waitForStarted(10000), qPrintable(driver.errorString()));
}

// Ends the driver at once, as the power cut ends the program.
void KillDriver(QProcess& driver) {
    if (driver.state() != QProcess::NotRunning) {
        driver.kill();
        driver.waitForFinished(10000);
    }
}

// The driver's lines so far.
QStringList TakeLines(QProcess& driver) {
    return QString::fromUtf8(driver.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

// The whole blocks below the file's size that differ from the source: what a resume from
// the file's last whole block would keep wrong, and where, to tell lost writes (zeros)
// from misplaced ones.
struct WrongBytes {
    qint64 count = 0;
    qint64 zeros = 0;
    qint64 first = -1;
    qint64 last = -1;
    QString Describe() const {
        if (count == 0) return "0 wrong bytes";
        return QString("%1 wrong bytes (%2 of them zeros) from %3 to %4")
            .arg(count)
            .arg(zeros)
            .arg(first)
            .arg(last);
    }
};

WrongBytes WrongBytesBelowResumePoint(const QByteArray& file, const QByteArray& source,
                                      qint32 blockSize) {
    const qint64 whole = (qint64(file.size()) / blockSize) * blockSize;
    WrongBytes wrong;
    for (qint64 i = 0; i < whole; ++i) {
        if (i < source.size() && file[i] == source[i]) continue;
        ++wrong.count;
        if (file[i] == 0) ++wrong.zeros;
        if (wrong.first < 0) wrong.first = i;
        wrong.last = i;
    }
    return wrong;
}

// Where the file system shows the partial file's first byte without written data, which a
// resume starts no later than; "" when it shows none.
QString FirstUnwrittenOf(const QString& path) {
    platform::OpenResult file =
        platform::OpenFile(path, platform::Access::Read, platform::Sharing::DenyWrite,
                           platform::Disposition::OpenExisting);
    const qint64 unwritten = platform::FirstUnwrittenOffset(file.handle);
    platform::CloseFile(file.handle);
    return unwritten < 0 ? QString() : QString(", no data from %1 on").arg(unwritten);
}

// The one version a saved file may hold after the cut: at least the last one reported
// saved before the cut, at most the one being saved when the driver was killed.
QString CheckVersion(const char* what, std::optional<int> found, int lastBeforeCut,
                     int lastReported) {
    if (!found)
        return QString("%1 is neither an old nor a new version (empty, short or damaged)")
            .arg(what);
    if (*found < lastBeforeCut || *found > lastReported + 1)
        return QString("%1 holds version %2; saved before the cut: %3, reported in all: %4")
            .arg(what)
            .arg(*found)
            .arg(lastBeforeCut)
            .arg(lastReported);
    return QString();
}

QString TargetOn(const CutDisk& disk) {
    return disk.root() + "/copy/target.bin";
}

// Removes the target and its partial file. Done only while the power stays on, so that
// the next round's cut cannot bring back a file of this round.
void RemoveTarget(const CutDisk& disk) {
    for (const char* suffix : {"", ".pt", ".map", ".pt.map"})
        QFile::remove(TargetOn(disk) + suffix);
}

int LastSaved(const QStringList& lines, int previous) {
    int last = previous;
    for (const QString& line : lines)
        if (line.startsWith("saved ")) last = std::max(last, line.mid(6).toInt());
    return last;
}

}  // namespace

class TestPowerCuts : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void copyResumesAfterCut_data();
    void copyResumesAfterCut();
    void copiedFileKeepsItsNameAfterCut();
    void damagedCopyResumesAfterCut_data();
    void damagedCopyResumesAfterCut();
    void savesAreOldOrNew();
    void treeCopyResumesAfterCut();

  private:
    QString Work(const QString& name) const { return env_.makeFolder("work-" + name); }
    // Copies source to the target on a freshly mounted disk until the end; the driver's
    // lines, or a failure.
    void CopyToEnd(qint32 blockSize, QStringList* lines, qint64* elapsedMs);
    void CopyCutOnce(qint32 blockSize, int cut, qint64 copyMs);
    // The tree of small and large files below the test's folder, by relative paths.
    QMap<QString, QByteArray> MakeTree();
    // Runs ferrymax-cli -r over the tree into the disk's copy folder; its report lines.
    void StartTreeCopy(QProcess& cli, const CutDisk& disk);
    void TreeCutOnce(int cut, qint64 copyMs);
    TestEnv env_;
    std::unique_ptr<TmpfsMount> imageFolder_;
    DiskImage image_;
    QString source_;
    QByteArray sourceBytes_;
    QString store_;
    QRandomGenerator random_;
    QMap<QString, QByteArray> tree_;
};

void TestPowerCuts::initTestCase() {
    if (geteuid() != 0) QSKIP("power cuts need root for loop devices and mounts");
    image_.fileSystem = qEnvironmentVariable("FM_POWER_CUT_FS", "ext4");
    const QString mkfs = "mkfs." + image_.fileSystem;
    for (const QString& tool :
         {QString("losetup"), mkfs, QString("mount"), QString("umount"), QString("fusermount3")}) {
        if (QStandardPaths::findExecutable(tool).isEmpty() &&
            QStandardPaths::findExecutable(tool, {"/sbin", "/usr/sbin"}).isEmpty())
            QSKIP(qPrintable(QString("power cuts need %1, which is not installed").arg(tool)));
    }
    // The disk image lies on a tmpfs of its own, so that the flushes the disk passes on
    // cost little and nothing of it reaches the machine's own disk.
    imageFolder_ = std::make_unique<TmpfsMount>(env_.makeFolder("image"), "size=400m");
    if (!imageFolder_->mounted())
        QSKIP(qPrintable("power cuts need a tmpfs: " + imageFolder_->error()));
    image_.path = env_.root() + "/image/disk.img";
    QCOMPARE(MakeDiskImage(image_.path, kImageBytes), QString());
    {
        CutDisk disk(image_, Work("format"), 1, true);
        if (!disk.error().isEmpty())
            QSKIP(qPrintable("the machine refuses the power-cut disk: " + disk.error()));
        QVERIFY(QDir().mkpath(disk.root() + "/copy"));
        QCOMPARE(disk.Shutdown(), QString());
    }
    sourceBytes_ = PatternBytes(kSourceBytes, 7);
    source_ = env_.root() + "/source.bin";
    WriteTestFile(source_, sourceBytes_);
    store_ = env_.dataHome() + "transact.fmdspec";
    const quint64 seed = QRandomGenerator::system()->generate64();
    random_.seed(seed);
    qInfo("power cuts on %s with seed %llu", qPrintable(image_.fileSystem),
          static_cast<unsigned long long>(seed));
}

void TestPowerCuts::CopyToEnd(qint32 blockSize, QStringList* lines, qint64* elapsedMs) {
    CutDisk disk(image_, Work("copy-to-end"), random_.generate(), false);
    QVERIFY2(disk.error().isEmpty(), qPrintable(disk.error()));
    RemoveTarget(disk);  // whatever a failed round left
    const QString target = TargetOn(disk);
    QElapsedTimer clock;
    clock.start();
    QProcess driver;
    StartDriver(driver, {"copy", source_, target, QString::number(blockSize), store_});
    const bool ended = driver.waitForFinished(kDriverTimeoutMs);
    if (!ended) KillDriver(driver);
    if (elapsedMs) *elapsedMs = clock.elapsed();
    *lines = TakeLines(driver);
    QVERIFY2(ended, "the copy did not end");
    QVERIFY2(driver.exitCode() == 0, qPrintable(lines->join(" | ")));
    QVERIFY2(ReadTestFile(target) == sourceBytes_, "the target differs from the source");
    QVERIFY(!QFileInfo::exists(target + ".pt"));
    RemoveTarget(disk);
    QCOMPARE(disk.Shutdown(), QString());
}

void TestPowerCuts::copyResumesAfterCut_data() {
    QTest::addColumn<qint32>("blockSize");
    QTest::newRow("4 KiB blocks") << 4096;
    QTest::newRow("32 KiB blocks") << 32768;
}

void TestPowerCuts::copyResumesAfterCut() {
    QFETCH(qint32, blockSize);
    // An uncut copy first: it shows that the disk serves a copy whole, and how long a copy
    // takes, so that the cuts fall inside one.
    QStringList lines;
    qint64 copyMs = 0;
    CopyToEnd(blockSize, &lines, &copyMs);
    if (QTest::currentTestFailed()) return;
    for (int cut = 1; cut <= kCopyCuts; ++cut) {
        CopyCutOnce(blockSize, cut, copyMs);
        if (QTest::currentTestFailed()) return;
    }
}

void TestPowerCuts::CopyCutOnce(qint32 blockSize, int cut, qint64 copyMs) {
    const QString work = Work(QString("copy-%1-%2").arg(blockSize).arg(cut));
    const qint64 cutAtMs = copyMs / 20 + qint64(random_.bounded(double(copyMs) * 0.9));
    bool endedBeforeCut = false;
    {
        CutDisk disk(image_, work + "/before", random_.generate(), false);
        QVERIFY2(disk.error().isEmpty(), qPrintable(disk.error()));
        QVERIFY(!QFileInfo::exists(TargetOn(disk)) && !QFileInfo::exists(TargetOn(disk) + ".pt"));
        QProcess driver;
        StartDriver(driver, {"copy", source_, TargetOn(disk), QString::number(blockSize), store_});
        endedBeforeCut = driver.waitForFinished(int(cutAtMs));
        disk.CutPower();
        KillDriver(driver);
        QCOMPARE(disk.Shutdown(), QString());
    }
    // The power is back: the journal replays at the mount, and the copy is resumed.
    CutDisk disk(image_, work + "/after", random_.generate(), false);
    QVERIFY2(disk.error().isEmpty(), qPrintable("mounting after the cut: " + disk.error()));
    const QString target = TargetOn(disk);
    const QByteArray partial = ReadTestFile(target + ".pt");
    const bool hadTarget = QFileInfo::exists(target);
    const WrongBytes wrong = WrongBytesBelowResumePoint(partial, sourceBytes_, blockSize);
    const QString unwritten = FirstUnwrittenOf(target + ".pt");
    QProcess driver;
    StartDriver(driver, {"copy", source_, target, QString::number(blockSize), store_});
    const bool ended = driver.waitForFinished(kDriverTimeoutMs);
    if (!ended) KillDriver(driver);
    const QStringList lines = TakeLines(driver);
    const QByteArray copied = ReadTestFile(target);
    const QString what =
        QString(
            "%1-byte blocks, cut %2 at %3 ms of a %4 ms copy%5: partial file of %6 bytes "
            "with %7 below its last whole block%8%9; resume said: %10")
            .arg(blockSize)
            .arg(cut)
            .arg(cutAtMs)
            .arg(copyMs)
            .arg(endedBeforeCut ? " (the copy had ended)" : "")
            .arg(partial.size())
            .arg(wrong.Describe())
            .arg(unwritten)
            .arg(hadTarget ? ", target present" : "")
            .arg(lines.join(" | "));
    qInfo("%s", qPrintable(what));
    QVERIFY2(ended, qPrintable("the resume did not end: " + what));
    QVERIFY2(!lines.isEmpty() && lines.last() == kCopied, qPrintable(what));
    QVERIFY2(copied.size() == sourceBytes_.size(), qPrintable("target size differs: " + what));
    QVERIFY2(copied == sourceBytes_, qPrintable("the target differs from the source: " + what));
    RemoveTarget(disk);
    QCOMPARE(disk.Shutdown(), QString());
}

void TestPowerCuts::damagedCopyResumesAfterCut_data() {
    QTest::addColumn<bool>("backPass");
    QTest::addColumn<qint32>("blockSize");
    // How many failed reads of the copy (or reads since it came back) come before the cut:
    // past the first ones, the map file saved last claims less than the copy knows.
    QTest::addColumn<int>("readsBefore");
    QTest::newRow("cut while the copy skips ahead") << false << 4096 << 1;
    QTest::newRow("cut while the copy comes back to the failed places") << true << 4096 << 1;
    QTest::newRow("cut in the back pass, 512-byte blocks") << true << 512 << 1;
    QTest::newRow("cut at a later failure of the first pass, 512-byte blocks") << false << 512 << 3;
    QTest::newRow("cut while the back pass scrapes, 512-byte blocks") << true << 512 << 300;
}

// A source with unreadable sectors (each failed read takes 2 ms, as a failing disk's
// retries do), the power cut while the copy skips ahead over the bad places or while it
// comes back to them: the resume ends as an uncut copy does, every readable sector copied,
// zeros in exactly the unreadable ones, and a map that names just those.
void TestPowerCuts::damagedCopyResumesAfterCut() {
    QFETCH(bool, backPass);
    QFETCH(qint32, blockSize);
    QFETCH(int, readsBefore);
    const QString backing = env_.makeFolder("damaged-backing");
    const QString log = env_.root() + "/damaged-reads.log";
    QFile::remove(log);
    const qint64 size = 8 << 20;
    const QByteArray data = PatternBytes(size, 11);
    WriteTestFile(backing + "/source.bin", data);
    // Sectors: a 256 KiB area, two clusters and a single one.
    const QList<QPair<qint64, qint64>> bad = {{3000, 8}, {5000, 512}, {9001, 1}, {12000, 16}};
    QStringList faults{"--read-log=" + log, "--bad-read-delay=2000"};
    QByteArray expected = data;
    qint64 badSectors = 0;
    for (const auto& [first, count] : bad) {
        faults << QString("--bad-read=%1-%2").arg(first * 512).arg((first + count) * 512 - 1);
        expected.replace(first * 512, count * 512, QByteArray(count * 512, '\0'));
        badSectors += count;
    }
    FaultFsMount mount(backing, env_.makeFolder("damaged-mnt"), faults);
    if (!mount.mounted()) QSKIP(qPrintable(mount.error()));
    const QString source = env_.root() + "/damaged-mnt/source.bin";
    const QString work =
        Work(QString("damaged-%1-%2-%3").arg(backPass).arg(blockSize).arg(readsBefore));
    QString when;
    {
        CutDisk disk(image_, work + "/before", random_.generate(), false);
        QVERIFY2(disk.error().isEmpty(), qPrintable(disk.error()));
        RemoveTarget(disk);
        QProcess driver;
        StartDriver(driver, {"copy", source, TargetOn(disk), QString::number(blockSize), store_});
        // The cut comes at a failed read, or at a read after the copy came back.
        const QDeadlineTimer deadline(kDriverTimeoutMs);
        while (!deadline.hasExpired() && driver.state() == QProcess::Running) {
            const QList<LoggedRead> reads = ReadLogOf(log);
            const qsizetype retry = FirstRetryOf(reads);
            const bool due =
                backPass ? retry >= 0 && reads.size() - retry >= readsBefore
                         : std::count_if(reads.begin(), reads.end(), [](const LoggedRead& r) {
                               return r.failed;
                           }) >= readsBefore;
            if (due) {
                when = QString("after %1 reads").arg(reads.size());
                break;
            }
            driver.waitForFinished(5);
        }
        const bool ended = driver.state() != QProcess::Running;
        disk.CutPower();
        KillDriver(driver);
        QCOMPARE(disk.Shutdown(), QString());
        QVERIFY2(!ended && !when.isEmpty(), "the copy ended before the cut");
    }
    CutDisk disk(image_, work + "/after", random_.generate(), false);
    QVERIFY2(disk.error().isEmpty(), qPrintable("mounting after the cut: " + disk.error()));
    const QString target = TargetOn(disk);
    QProcess driver;
    StartDriver(driver, {"copy", source, target, QString::number(blockSize), store_});
    const bool ended = driver.waitForFinished(kDriverTimeoutMs);
    if (!ended) KillDriver(driver);
    const QStringList lines = TakeLines(driver);
    const QString what = "cut " + when + "; resume said: " + lines.join(" | ");
    QVERIFY2(ended, qPrintable("the resume did not end: " + what));
    const QString count = QString("%1 (%2 байт)").arg(badSectors).arg(badSectors * 512);
    QVERIFY2(!lines.isEmpty() && lines.last() == QString(kCopied) + " Нечитаемых блоков: " + count,
             qPrintable(what));
    QVERIFY2(ReadTestFile(target) == expected, qPrintable("the target differs: " + what));
    const MapReadResult map = LoadRescueMap(target + ".map", size);
    QVERIFY2(map.ok(), qPrintable(map.Reason()));
    QList<RescueMap::Area> expectedBad;
    for (const auto& [first, count] : bad)
        expectedBad.append({first * 512, count * 512, RescueMap::Status::Bad});
    QCOMPARE(map.map.BadAreas(), expectedBad);
    QVERIFY(map.map.UnfinishedAreas() == map.map.BadAreas());
    RemoveTarget(disk);
    QCOMPARE(disk.Shutdown(), QString());
}

// A file reported copied is there under its own name after a cut that comes at once: the
// rename that gave it the name reached the device before "Файл скопирован!".
void TestPowerCuts::copiedFileKeepsItsNameAfterCut() {
    const QString work = Work("copied");
    {
        CutDisk disk(image_, work + "/before", random_.generate(), false);
        QVERIFY2(disk.error().isEmpty(), qPrintable(disk.error()));
        RemoveTarget(disk);
        QProcess driver;
        StartDriver(driver, {"copy", source_, TargetOn(disk), "32768", store_});
        const bool ended = driver.waitForFinished(kDriverTimeoutMs);
        disk.CutPower();
        KillDriver(driver);
        const QStringList lines = TakeLines(driver);
        QVERIFY2(ended && !lines.isEmpty() && lines.last() == kCopied,
                 qPrintable(lines.join(" | ")));
        QCOMPARE(disk.Shutdown(), QString());
    }
    CutDisk disk(image_, work + "/after", random_.generate(), false);
    QVERIFY2(disk.error().isEmpty(), qPrintable("mounting after the cut: " + disk.error()));
    const QString target = TargetOn(disk);
    QVERIFY2(QFileInfo::exists(target), QFileInfo::exists(target + ".pt")
                                            ? "the copy is back under its partial name"
                                            : "the copy is gone");
    QVERIFY2(ReadTestFile(target) == sourceBytes_, "the target differs from the source");
    RemoveTarget(disk);
    QCOMPARE(disk.Shutdown(), QString());
}

void TestPowerCuts::savesAreOldOrNew() {
    for (int cut = 1; cut <= kSaveCuts; ++cut) {
        const QString work = Work(QString("saves-%1").arg(cut));
        const QString folder = QString("saves-%1").arg(cut);
        int lastBeforeCut = 0;
        int lastReported = 0;
        {
            CutDisk disk(image_, work + "/before", random_.generate(), false);
            QVERIFY2(disk.error().isEmpty(), qPrintable(disk.error()));
            QProcess driver;
            StartDriver(driver, {"saves", disk.root() + "/" + folder});
            // The cut comes at a random moment once the first versions are saved.
            QVERIFY2(driver.waitForReadyRead(kDriverTimeoutMs), "the saves did not start");
            QStringList lines = TakeLines(driver);
            const QDeadlineTimer cutTime(100 + random_.bounded(1500));
            while (!cutTime.hasExpired() && driver.state() == QProcess::Running) {
                driver.waitForReadyRead(int(std::max<qint64>(1, cutTime.remainingTime())));
                lines += TakeLines(driver);
            }
            lines += TakeLines(driver);
            lastBeforeCut = LastSaved(lines, 0);
            disk.CutPower();
            KillDriver(driver);
            lastReported = LastSaved(TakeLines(driver), lastBeforeCut);
            QVERIFY2(lastBeforeCut > 0, qPrintable(lines.join(" | ")));
            QCOMPARE(disk.Shutdown(), QString());
        }
        CutDisk disk(image_, work + "/after", random_.generate(), false);
        QVERIFY2(disk.error().isEmpty(), qPrintable("mounting after the cut: " + disk.error()));
        const SavedFiles files(disk.root() + "/" + folder);
        const std::optional<int> store = StoreVersion(files.storePath);
        const std::optional<int> top = TopFileVersion(files.topFilePath);
        const std::optional<int> settings = SettingsVersion(files.settingsPath);
        qInfo(
            "saves, cut %d: saved before the cut %d, reported %d; after it the store holds "
            "%d, top.fmd %d, Fmx.ini %d (-1: neither old nor new)",
            cut, lastBeforeCut, lastReported, store.value_or(-1), top.value_or(-1),
            settings.value_or(-1));
        QString failed = CheckVersion("the store", store, lastBeforeCut, lastReported);
        if (failed.isEmpty()) failed = CheckVersion("top.fmd", top, lastBeforeCut, lastReported);
        if (failed.isEmpty())
            failed = CheckVersion("Fmx.ini", settings, lastBeforeCut, lastReported);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        QCOMPARE(disk.Shutdown(), QString());
    }
}

QTEST_GUILESS_MAIN(TestPowerCuts)
namespace {

constexpr int kTreeCuts = 6;

QString CliProgram() {
    return QStringLiteral(FM_CLI_PROGRAM);
}

// The files the run reported copied: the cli reports a file's name, then "Файл
// скопирован!" once it is complete.
QStringList ReportedCopied(const QString& report) {
    QStringList copied, lines;
    for (const QString& line : report.split('\n', Qt::SkipEmptyParts))
        lines << line.section("] ", 1);
    for (qsizetype i = 1; i < lines.size(); ++i)
        if (lines[i] == kCopied) copied << lines[i - 1];
    return copied;
}

// Files whose name ends with ".pt" below folder, by relative paths.
QStringList PartialFilesBelow(const QString& folder) {
    QStringList partial;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.endsWith(".pt")) partial << QDir(folder).relativeFilePath(path);
    }
    return partial;
}

}  // namespace

QMap<QString, QByteArray> TestPowerCuts::MakeTree() {
    QMap<QString, QByteArray> tree;
    // Enough small files that their groups last a while: a cut falls inside one too.
    for (int folder = 0; folder < 4; ++folder)
        for (int file = 0; file < 60; ++file)
            tree[QString("tree/d%1/small%1-%2.bin").arg(folder).arg(file)] =
                PatternBytes(1000 + 3000 * (file % 20), quint32(folder * 100 + file + 11));
    tree["tree/large1.bin"] = PatternBytes(12 << 20, 5);
    tree["tree/d2/large2.bin"] = PatternBytes(12 << 20, 6);
    for (auto it = tree.cbegin(); it != tree.cend(); ++it)
        WriteTestFile(env_.root() + "/" + it.key(), it.value());
    return tree;
}

void TestPowerCuts::StartTreeCopy(QProcess& cli, const CutDisk& disk) {
    cli.setProcessChannelMode(QProcess::SeparateChannels);
    cli.start(CliProgram(), {"-r", "--no-queue", "--exists=resume", "-b", "32768",
                             env_.root() + "/tree", disk.root() + "/copy"});
    QVERIFY2(cli.waitForStarted(10000), qPrintable(cli.errorString()));
}

// A tree of small and large files copied with ferrymax-cli -r, the power cut at a random
// moment: every file reported copied before the cut is there whole under its own name, and
// the same command with --exists=resume then gives a tree equal to the source, with no
// partial file left.
void TestPowerCuts::treeCopyResumesAfterCut() {
    tree_ = MakeTree();
    qint64 copyMs = 0;
    {
        CutDisk disk(image_, Work("tree-to-end"), random_.generate(), false);
        QVERIFY2(disk.error().isEmpty(), qPrintable(disk.error()));
        QElapsedTimer clock;
        clock.start();
        QProcess cli;
        StartTreeCopy(cli, disk);
        QVERIFY2(cli.waitForFinished(kDriverTimeoutMs), "the tree copy did not end");
        copyMs = clock.elapsed();
        QCOMPARE(cli.exitCode(), 0);
        QVERIFY(QDir(disk.root() + "/copy/tree").removeRecursively());
        QCOMPARE(disk.Shutdown(), QString());
    }
    for (int cut = 1; cut <= kTreeCuts; ++cut) {
        TreeCutOnce(cut, copyMs);
        if (QTest::currentTestFailed()) return;
    }
}

void TestPowerCuts::TreeCutOnce(int cut, qint64 copyMs) {
    const QString work = Work(QString("tree-%1").arg(cut));
    // Every other cut waits for the first files reported copied and falls a little later:
    // a random moment alone may come before any group is complete.
    const bool afterFirstReport = cut % 2 == 0;
    qint64 cutAtMs = copyMs / 20 + qint64(random_.bounded(double(copyMs) * 0.9));
    QStringList reported;
    {
        CutDisk disk(image_, work + "/before", random_.generate(), false);
        QVERIFY2(disk.error().isEmpty(), qPrintable(disk.error()));
        QProcess cli;
        StartTreeCopy(cli, disk);
        QByteArray report;
        if (afterFirstReport) {
            QElapsedTimer clock;
            clock.start();
            cli.setReadChannel(QProcess::StandardError);
            while (ReportedCopied(QString::fromUtf8(report)).isEmpty() &&
                   cli.state() == QProcess::Running && clock.elapsed() < kDriverTimeoutMs) {
                cli.waitForReadyRead(50);
                report += cli.readAllStandardError();
            }
            const qint64 delayMs = qint64(random_.bounded(double(copyMs) / 10));
            cutAtMs = clock.elapsed() + delayMs;
            if (delayMs > 0) cli.waitForFinished(int(delayMs));
        } else {
            cli.waitForFinished(int(cutAtMs));
        }
        disk.CutPower();
        KillDriver(cli);
        report += cli.readAllStandardError();
        reported = ReportedCopied(QString::fromUtf8(report));
        QCOMPARE(disk.Shutdown(), QString());
        if (afterFirstReport) QVERIFY2(!reported.isEmpty(), "no file was reported before the cut");
    }
    CutDisk disk(image_, work + "/after", random_.generate(), false);
    QVERIFY2(disk.error().isEmpty(), qPrintable("mounting after the cut: " + disk.error()));
    const QString copy = disk.root() + "/copy/";
    const QString what = QString("cut %1 at %2 ms of a %3 ms tree copy, %4 files reported copied")
                             .arg(cut)
                             .arg(cutAtMs)
                             .arg(copyMs)
                             .arg(reported.size());
    qInfo("%s", qPrintable(what));
    for (auto it = tree_.cbegin(); it != tree_.cend(); ++it) {
        if (!reported.contains(QFileInfo(it.key()).fileName())) continue;
        QVERIFY2(ReadTestFile(copy + it.key()) == it.value(),
                 qPrintable(it.key() + " was reported copied and is not whole: " + what));
    }
    QProcess cli;
    StartTreeCopy(cli, disk);
    QVERIFY2(cli.waitForFinished(kDriverTimeoutMs), qPrintable("the resume did not end: " + what));
    QVERIFY2(cli.exitCode() == 0, qPrintable(QString::fromUtf8(cli.readAllStandardError())));
    for (auto it = tree_.cbegin(); it != tree_.cend(); ++it)
        QVERIFY2(ReadTestFile(copy + it.key()) == it.value(),
                 qPrintable(it.key() + " differs after the resume: " + what));
    QCOMPARE(PartialFilesBelow(copy), QStringList());
    QVERIFY(QDir(copy + "tree").removeRecursively());
    QCOMPARE(disk.Shutdown(), QString());
}

#include "test_power_cuts.moc"
