// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The copy run through the main window against the single-file copy alone, on a 1 GiB
// file in the page cache, in a folder on a real disk. The window runs offscreen: the Copy
// button is clicked with one ticked row, and the run yields to the event loop at every
// refresh point, where the 500 ms speed tick, the progress bar and the status line do
// their work. The copy alone gets a host that does nothing. Both run in pairs, several
// times, so the ratio is measured side by side.
//
// Goal: the run through the window takes at most 1.05 times the copy alone (the median
// of the pairs' ratios; the best times of each side are printed as well).
//
// Usage: bench_copy_run FOLDER [pairs, 5 by default] [MiB, 1024 by default]

#include "app/app_context.h"
#include "app/options.h"
#include "bench_tools.h"
#include "engine/copy_one_file.h"
#include "engine/copy_state.h"
#include "jobs/job_list.h"
#include "jobs/pending_job_store.h"
#include "quiet_host.h"
#include "window/frm_bc.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr double kGoal = 1.05;

struct Bench {
    QString folder;
    QString source;
    QString out;
    bool failed = false;

    QString Target() const { return out + "/source.bin"; }

    void Fail(const QString& what) {
        std::fprintf(stderr, "  %s\n", qPrintable(what));
        failed = true;
    }

    bool MakeSource(qint64 bytes) {
        QFile file(source);
        if (!file.open(QIODevice::WriteOnly)) return false;
        QByteArray chunk(1 << 20, Qt::Uninitialized);
        for (int i = 0; i < chunk.size(); ++i) chunk[i] = char(i * 131 + i / 4096);
        for (qint64 written = 0; written < bytes; written += chunk.size())
            if (file.write(chunk.constData(), qMin<qint64>(chunk.size(), bytes - written)) < 0)
                return false;
        return true;
    }

    // Before every timed case: no target left, nothing of an earlier case still waiting
    // to be written, the source in the page cache.
    void Clean() {
        QFile::remove(Target());
        QFile::remove(Target() + ".pt");
        QProcess::execute("sync", {});
        QFile in(source);
        if (in.open(QIODevice::ReadOnly))
            while (!in.read(1 << 20).isEmpty()) {
            }
    }

    QString AloneStorePath() const { return folder + "/alone.fmdspec"; }

    // The copy's job is pending, as it is when the run starts a file, so that the copy
    // alone also removes it from its store when it is done.
    void RecordJob() { PendingJobStore(AloneStorePath()).RecordPendingJob(source, Target()); }

    void CopyAlone(qint32 blockSize) {
        const QString status =
            CopyQuietly(source, Target(), blockSize, Options(), AloneStorePath());
        if (status != "Файл скопирован!") Fail("copy alone: " + status);
    }

    // The row is there before the click: the run is what is timed.
    void AddRow(FrmBC& window) { window.jobs().AddJob(source, 0, JobList::AddTicked); }

    void CopyThroughWindow(FrmBC& window) {
        window.findChild<QPushButton*>("Command1")->click();
        if (window.jobs().count() != 0 || !QFile::exists(Target()))
            Fail("window: " + window.statusLog().ReportText());
    }
};

}  // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: bench_copy_run FOLDER [pairs] [MiB]\n");
        return 2;
    }
    Bench bench;
    bench.folder = QDir(args[1]).absolutePath();
    const int runs = args.size() > 2 ? qMax(1, args[2].toInt()) : 5;
    const qint64 mib = args.size() > 3 ? qMax(1, args[3].toInt()) : 1024;
    QDir().mkpath(bench.folder + "/out");
    UsePrivateHome(bench.folder);
    bench.source = bench.folder + "/source.bin";
    bench.out = bench.folder + "/out";
    if (!bench.MakeSource(mib << 20)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(bench.source));
        return 2;
    }

    const AppContext context = MakeAppContext("ferrymax", bench.folder + "/");
    PendingJobStore store(context.PendingStorePath);
    FrmBC window(context, store);
    window.Load(QString());
    window.findChild<QLineEdit*>("Text1")->setText(bench.out);

    std::printf("Copy run of %lld MiB through the window against the copy alone, %d pairs\n", mib,
                runs);
    bool met = true;
    // Block sizes by their place in the "Block size" menu: 512 bytes and 32 KiB.
    for (const auto& [position, blockSize] : {std::pair{1, 512}, std::pair{6, 32768}}) {
        window.SelectBlockSize(position);
        // Untimed first run: the first copies of a fresh home set new speed records, and
        // each record is written to the settings while the copy runs.
        bench.Clean();
        bench.AddRow(window);
        bench.CopyThroughWindow(window);
        std::vector<double> alone, run, ratios;
        auto timeAlone = [&] {
            bench.Clean();
            bench.RecordJob();
            alone.push_back(Seconds([&] { bench.CopyAlone(blockSize); }));
        };
        auto timeRun = [&] {
            bench.Clean();
            bench.AddRow(window);
            run.push_back(Seconds([&] { bench.CopyThroughWindow(window); }));
        };
        // In pairs, and each goes first every other time.
        for (int i = 0; i < runs; ++i) {
            if (i % 2 == 0) {
                timeAlone();
                timeRun();
            } else {
                timeRun();
                timeAlone();
            }
            ratios.push_back(run.back() / alone.back());
        }
        // A flush of the disk now and then stalls either side for a while; the median of
        // the pairs is what the window adds.
        std::sort(ratios.begin(), ratios.end());
        const double median = ratios[ratios.size() / 2];
        const double bestAlone = *std::min_element(alone.begin(), alone.end());
        const double bestRun = *std::min_element(run.begin(), run.end());
        const bool ok = median <= kGoal && !bench.failed;
        met = met && ok;
        std::printf(
            "  blocks of %5d bytes: best copy alone %7.3f s, best run through the window %7.3f s"
            " (%.3f); median ratio of the pairs %.3f (at most %.2f)  %s\n",
            blockSize, bestAlone, bestRun, bestRun / bestAlone, median, kGoal,
            ok ? "ok" : "FAILED");
    }
    return met ? 0 : 1;
}
