// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The speed limit as the program enforces it: the real single-file copy under a 500 ms
// speed tick, with an event loop that the copy yields to. For each limit and block size
// the rate measured over the run is set beside the rate that the rule gives: the
// smallest whole number of blocks per tick that reaches the limit, every 500 ms. Then a run of
// 100 files of 32 KiB under 128 KB/s against the time the limit implies.
//
// Usage: bench_speed_limit [seconds per case, 10 by default]

#include "app/options.h"
#include "app/settings_store.h"
#include "engine/copy_host.h"
#include "engine/copy_one_file.h"
#include "engine/copy_state.h"
#include "engine/speed_meter.h"
#include "engine/speed_records.h"
#include "jobs/pending_job_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <cmath>
#include <cstdio>

namespace {

constexpr double kTickSeconds = 0.5;
constexpr double kTolerance = 0.05;

// The window as the copy and the speed tick see it: Yield runs the event loop once,
// which delivers the 500 ms tick; everything shown is dropped.
class EventLoopHost : public CopyHost, public SpeedMeterHost {
  public:
    void Yield() override { QCoreApplication::processEvents(); }
    void SetProgressWidth(int) override {}
    void SetStatusCaption(const QString&) override {}
    void ShowStatus(const QString&) override {}
    void UntickEntry(RowRef) override {}
    void RemoveEntry(RowRef) override {}
    void ShowProgressBar(bool) override {}
    void AskExistingTarget(CopyState&) override {}
    void RefreshIcon(const QString&) override {}
    void OfferTopFile(const QString&, qint32) override {}
    void InternalErrorExit() override {}
};

// KB/s that the rule gives for a limit in KB/s and a block size in bytes.
double ExpectedKbs(qint32 limitKbs, qint32 blockSize) {
    const double quota = double(limitKbs) * 512;
    const double blocks = std::max(1.0, std::ceil(quota / blockSize));
    return blocks * blockSize / kTickSeconds / 1024;
}

bool MakeSource(const QString& path, double bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    const QByteArray chunk(1 << 20, 'x');
    for (double written = 0; written < bytes; written += chunk.size())
        if (file.write(chunk) != chunk.size()) return false;
    return true;
}

// The single-file copy under a speed limit, with the speed meter that a test's tick drives;
// its store, settings and Top 5 in dir.
struct LimitedCopy {
    LimitedCopy(const QTemporaryDir& dir, qint32 blockSize, qint32 limitKbs)
        : store(dir.filePath("transact.fmdspec")),
          records(SettingsStore(dir.filePath("Fmx.ini")), dir.filePath("top.fmd")),
          meter(state, records, host),
          engine(state, options, store, host) {
        state.blockSize = blockSize;
        state.refreshInterval = RefreshIntervalFor(blockSize);
        state.speedLimit = limitKbs * 512;
        options.DA = kActionRewrite;
    }

    CopyState state;
    Options options;
    PendingJobStore store;
    SpeedRecords records;
    EventLoopHost host;
    SpeedMeter meter;
    CopyEngine engine;
};

struct Case {
    qint32 limitKbs;
    qint32 blockSize;
};

// Copies under the limit for about seconds and returns the rate in KB/s between the first
// and the last tick, so that every measured interval is a whole tick. The quota is per
// tick, so the rate follows the timer: a coarse timer may fire up to 5% early.
double MeasureKbs(const QTemporaryDir& dir, const Case& c, double seconds,
                  Qt::TimerType timerType) {
    const QString source = dir.filePath("source.bin");
    const QString target = dir.filePath("target.bin");
    QFile::remove(target + ".pt");
    const double expectedBytes = ExpectedKbs(c.limitKbs, c.blockSize) * 1024 * seconds;
    if (!MakeSource(source, expectedBytes * 1.5 + (4 << 20))) return -1;

    LimitedCopy copy(dir, c.blockSize, c.limitKbs);
    CopyState& state = copy.state;

    QElapsedTimer clock;
    double firstTickAt = -1, lastTickAt = 0, firstTickBytes = 0, lastTickBytes = 0;
    QTimer tick;
    tick.setTimerType(timerType);
    tick.setInterval(int(kTickSeconds * 1000));
    QObject::connect(&tick, &QTimer::timeout, [&] {
        // The bytes written before this tick released the next quota.
        const double at = clock.nsecsElapsed() / 1e9;
        if (firstTickAt < 0) {
            firstTickAt = at;
            firstTickBytes = state.bytesDone;
        }
        lastTickAt = at;
        lastTickBytes = state.bytesDone;
        copy.meter.SpeedTick();
        if (at >= seconds) state.breakFlag = true;
    });
    clock.start();
    tick.start();
    copy.engine.CopyOneFile(source, target, kNoRow);
    tick.stop();
    if (lastTickAt <= firstTickAt) return -1;
    return (lastTickBytes - firstTickBytes) / 1024 / (lastTickAt - firstTickAt);
}

// A copy run of many small files under a limit: each file's single block is below one tick's
// quota, which the run carries over from file to file. The seconds the run took.
double RunOfSmallFiles(const QTemporaryDir& dir, qint32 limitKbs, int files, qint32 fileSize) {
    LimitedCopy copy(dir, fileSize, limitKbs);
    const QString folder = dir.filePath("small");
    QDir().mkpath(folder);
    for (int i = 0; i < files; ++i) {
        QFile file(folder + QString("/%1.bin").arg(i));
        if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(fileSize, 'x')) != fileSize)
            return -1;
    }
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(int(kTickSeconds * 1000));
    QObject::connect(&tick, &QTimer::timeout, [&] { copy.meter.SpeedTick(); });
    QElapsedTimer clock;
    clock.start();
    tick.start();
    copy.engine.StartRun();
    for (int i = 0; i < files; ++i) {
        const QString source = folder + QString("/%1.bin").arg(i);
        copy.engine.CopyOneFile(source, source + ".copy", kNoRow);
        copy.host.Yield();  // the run yields before every file
    }
    copy.engine.EndRun();
    tick.stop();
    return clock.nsecsElapsed() / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const double seconds = argc > 1 ? std::max(1.0, QString(argv[1]).toDouble()) : 10.0;
    QTemporaryDir dir;
    if (!dir.isValid()) return 2;

    const Case cases[] = {{64, 4096},   {64, 32768},   {512, 4096}, {512, 32768},
                          {4096, 4096}, {4096, 32768}, {100, 32768}};
    std::printf("Speed limit over %.0f s per case: measured rate against the rule\n", seconds);
    std::printf("  %8s %8s %12s %16s %8s %16s\n", "KB/s", "block", "rule KB/s", "precise timer",
                "ratio", "coarse timer");
    bool allMet = true;
    for (const Case& c : cases) {
        const double expected = ExpectedKbs(c.limitKbs, c.blockSize);
        const double precise = MeasureKbs(dir, c, seconds, Qt::PreciseTimer);
        const double coarse = MeasureKbs(dir, c, seconds, Qt::CoarseTimer);
        const double ratio = precise / expected;
        const bool met = std::abs(ratio - 1) <= kTolerance;
        allMet = allMet && met;
        std::printf("  %8d %8d %12.1f %16.1f %8.3f  %-6s %9.1f (%.3f)\n", c.limitKbs, c.blockSize,
                    expected, precise, ratio, met ? "ok" : "FAILED", coarse, coarse / expected);
        std::fflush(stdout);
    }
    std::printf("  goal: every ratio with the precise timer within %.0f%% of 1\n",
                kTolerance * 100);

    // 100 files of 32 KiB under 128 KB/s: the limit implies 100 x 32 KiB / 128 KB/s = 25 s.
    constexpr int kFiles = 100;
    constexpr qint32 kFileSize = 32768, kRunLimitKbs = 128;
    const double implied = double(kFiles) * kFileSize / 1024 / kRunLimitKbs;
    const double took = RunOfSmallFiles(dir, kRunLimitKbs, kFiles, kFileSize);
    const double share = took / implied;
    const bool runMet = share >= 0.95;
    std::printf(
        "Run of %d files of %d bytes under %d KB/s: %.2f s, the limit implies %.2f s: %.3f "
        "(at least 0.95)  %s\n",
        kFiles, kFileSize, kRunLimitKbs, took, implied, share, runMet ? "ok" : "FAILED");
    return allMet && runMet ? 0 : 1;
}
