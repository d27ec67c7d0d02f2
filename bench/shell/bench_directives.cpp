// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Reads directive files of 1,000 and 30,000 "addfile" lines into the real job list and
// pending-job store, and compares the time per row.

#include "bench_timing.h"
#include "jobs/job_list.h"
#include "jobs/pending_job_store.h"
#include "shell/directive_file.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Writes a directive file for each size, takes the fastest of three parses into a new store and
// list, then reloads the store file to check that list and file both hold one row per line. The
// exit code is 0 only when both sizes give the right counts and the larger file costs at most
// twice as much per row. The host drops what the reader reports, so display work stays out of the
// timing.
struct QuietHost : DirectiveHost {
    void ShowStatus(const QString&) override {}
    void SetDefaultAction(qint16) override {}
    void SetTargetFolder(const QString&) override {}
};

QString WriteDirectiveFile(const QString& folder, int lines) {
    const QString path = folder + QString("/add%1.dl").arg(lines);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
    // The paths all differ, so each line stands for a row of its own: i = 12345 gives folder 123
    // and file12345.dat.
    for (int i = 0; i < lines; ++i)
        f.write(QString("addfile /home/user/Видео/архив %1/file%2.dat\r\n")
                    .arg(i / 100)
                    .arg(i, 5, 10, QChar('0'))
                    .toUtf8());
    return path;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir work(QDir::tempPath() + "/fm-bench-dl-XXXXXX");
    const QString storePath = work.path() + "/transact.fmdspec";
    const int sizes[2] = {1000, 30000};
    double perRow[2] = {0, 0};
    bool ok = true;
    for (int k = 0; k < 2; ++k) {
        const QString file = WriteDirectiveFile(work.path(), sizes[k]);
        std::unique_ptr<PendingJobStore> store;
        std::unique_ptr<JobList> jobs;
        QuietHost host;
        LoadRequests requests;
        const double seconds = BestSeconds(
            3,
            [&] {
                QFile::remove(storePath);
                // The list was built on the old store, so it goes before the assignment below
                // destroys that store.
                jobs.reset();
                store = std::make_unique<PendingJobStore>(storePath);
                jobs = std::make_unique<JobList>(*store);
            },
            [&] { DirectiveReader(host, *jobs, *store, requests).ParseFile(file); });
        perRow[k] = seconds / sizes[k];
        // A second store on the same path counts what the parse saved, not what the first store
        // holds in memory.
        PendingJobStore reread(storePath);
        reread.LoadPendingJobs();
        const bool right = jobs->count() == sizes[k] && reread.jobCount() == sizes[k];
        std::printf(
            "directive file of %d addfile lines: %.1f ms, %.2f us per row, "
            "rows %d, stored %d  %s\n",
            sizes[k], seconds * 1e3, perRow[k] * 1e6, jobs->count(), reread.jobCount(),
            right ? "ok" : "FAILED");
        ok = right && ok;
    }
    // Goal stands before ok, so its line is printed even after a wrong count.
    ok = Goal("per-row time at 30,000 / at 1,000", perRow[1] / perRow[0], 2.0) && ok;
    return ok ? 0 : 1;
}
