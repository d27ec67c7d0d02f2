// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

// ferrymax-cli against the single-file copy alone, on a 1 GiB file in the page cache, in a
// folder on a real disk, with 32 KiB blocks. The program is started as a user starts it
// (its own process, its start-up, the pending-job queue, the copy run, the speed tick and
// its report lines on a pipe); the copy alone is CopyOneFile with a host that does nothing,
// in a process of its own as well (this program started again in its copy-alone mode).
// Both run in pairs, several times, each going first every other time.
//
// Goal: the program takes at most 1.02 times the copy alone (the median of the pairs'
// ratios; the best times of each side are printed as well).
//
// Usage: bench_cli FOLDER PROGRAM [pairs, 9 by default] [MiB, 1024 by default]

#include "app/options.h"
#include "bench_tools.h"
#include "copy_bench.h"
#include "engine/copy_one_file.h"
#include "engine/copy_state.h"
#include "jobs/pending_job_store.h"
#include "quiet_host.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr double kGoal = 1.02;
constexpr qint32 kBlockSize = 32768;
constexpr auto kAloneMode = "--copy-alone";

struct Bench {
    QString folder;
    QString program;
    QString source;
    QString out;
    bool failed = false;

    QString Target() const { return out + "/source.bin"; }
    QString AloneStorePath() const { return folder + "/alone.fmdspec"; }

    void Fail(const QString& what) {
        std::fprintf(stderr, "  %s\n", qPrintable(what));
        failed = true;
    }

    // Before every timed case: no target left, nothing of an earlier case still waiting
    // to be written, the source in the page cache.
    void Clean() {
        QFile::remove(Target());
        QFile::remove(Target() + ".pt");
        QProcess::execute("sync", {});
        WarmUp(source);
    }

    // The copy's job is pending, as it is when a run starts a file, so that the copy alone
    // also removes it from its store when it is done.
    void RecordJob() { PendingJobStore(AloneStorePath()).RecordPendingJob(source, Target()); }

    // In a process of its own, as the program runs in one: both sides start alike.
    void CopyAlone() {
        QProcess alone;
        alone.start(QCoreApplication::applicationFilePath(),
                    {kAloneMode, source, Target(), AloneStorePath()});
        if (!alone.waitForFinished(-1) || alone.exitStatus() != QProcess::NormalExit ||
            alone.exitCode() != 0)
            Fail("copy alone: " + QString::fromUtf8(alone.readAllStandardError()));
    }

    void CopyWithProgram() {
        QProcess cli;
        cli.start(program, {"-b", QString::number(kBlockSize), source, out});
        cli.closeWriteChannel();
        if (!cli.waitForFinished(-1) || cli.exitStatus() != QProcess::NormalExit ||
            cli.exitCode() != 0 || !QFile::exists(Target()))
            Fail("ferrymax-cli: " + QString::fromUtf8(cli.readAllStandardError()));
    }
};

// CopyOneFile alone with a host that does nothing: the other side of every pair.
int CopyOneFileAlone(const QString& source, const QString& target, const QString& storePath) {
    const QString status = CopyQuietly(source, target, kBlockSize, Options(), storePath);
    if (status == "Файл скопирован!") return 0;
    std::fprintf(stderr, "%s\n", qPrintable(status));
    return 1;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 5 && args[1] == kAloneMode)
        return CopyOneFileAlone(args[2], args[3], args[4]);
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: bench_cli FOLDER PROGRAM [pairs] [MiB]\n");
        return 2;
    }
    Bench bench;
    bench.folder = QDir(args[1]).absolutePath();
    bench.program = args[2];
    const int runs = args.size() > 3 ? qMax(1, args[3].toInt()) : 9;
    const qint64 mib = args.size() > 4 ? qMax(1, args[4].toInt()) : 1024;
    bench.source = bench.folder + "/source.bin";
    bench.out = bench.folder + "/out";
    QDir().mkpath(bench.out);
    UsePrivateHome(bench.folder);
    if (!MakeSource(bench.source, mib << 20)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(bench.source));
        return 2;
    }

    std::printf(
        "ferrymax-cli copying %lld MiB in blocks of %d bytes against the copy alone, "
        "%d pairs\n",
        mib, kBlockSize, runs);
    std::vector<double> alone, program, ratios;
    auto timeAlone = [&] {
        bench.Clean();
        bench.RecordJob();
        alone.push_back(Seconds([&] { bench.CopyAlone(); }));
    };
    auto timeProgram = [&] {
        bench.Clean();
        program.push_back(Seconds([&] { bench.CopyWithProgram(); }));
    };
    for (int i = 0; i < runs; ++i) {
        if (i % 2 == 0) {
            timeAlone();
            timeProgram();
        } else {
            timeProgram();
            timeAlone();
        }
        ratios.push_back(program.back() / alone.back());
        std::printf("  pair %d: copy alone %7.3f s, ferrymax-cli %7.3f s, ratio %.3f\n", i + 1,
                    alone.back(), program.back(), ratios.back());
    }
    bench.Clean();
    // A flush of the disk now and then stalls either side for a while; the median of the
    // pairs is what the program adds.
    std::sort(ratios.begin(), ratios.end());
    const double median = ratios[ratios.size() / 2];
    const double bestAlone = *std::min_element(alone.begin(), alone.end());
    const double bestProgram = *std::min_element(program.begin(), program.end());
    std::printf(
        "  best copy alone %7.3f s (%.1f MiB/s), best ferrymax-cli %7.3f s (%.1f MiB/s),"
        " ratio of the best %.3f\n",
        bestAlone, double(mib) / bestAlone, bestProgram, double(mib) / bestProgram,
        bestProgram / bestAlone);
    const bool met = Goal("ferrymax-cli / copy alone, median of the pairs", median, kGoal, false);
    if (bench.failed) std::printf("  a copy failed: the figures above do not count\n");
    return met && !bench.failed ? 0 : 1;
}
