// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Scans trees of 10,000 and 100,000 small files (hot cache) with the real job list and a
// host whose Yield only counts, checks rows and total, and sets the time against
// `du -sb` on the same tree.

#include "bench_timing.h"
#include "jobs/folder_scan.h"
#include "jobs/job_list.h"
#include "jobs/pending_job_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Writes each tree while summing its file sizes, then scans it and compares the scan's total, row
// count and row texts with what the tree must give. The scan's fastest of three runs is set
// against that of du, and its time per entry is compared between the two trees. A wrong result or
// a missed goal makes the exit code 1, but the remaining measurements still run.
constexpr int kFilesPerFolder = 1000;
constexpr int kListCapacity = 32767;  // rows the job list holds; sizes are counted beyond

struct CountingHost : FolderScanHost {
    qint64 yields = 0;
    void Yield() override { ++yields; }
};

// A tree of files in folders of kFilesPerFolder; returns the sum of their sizes.
qint64 MakeTree(const QString& root, int files) {
    qint64 total = 0;
    for (int i = 0; i < files; ++i) {
        const QString folder =
            root + QString("/part%1").arg(i / kFilesPerFolder, 3, 10, QChar('0'));
        // The first file of each thousand creates the folder for the rest: file 2000 makes
        // part002, which files 2001 to 2999 then use.
        if (i % kFilesPerFolder == 0) QDir().mkpath(folder);
        QFile f(folder + QString("/file%1.dat").arg(i, 6, 10, QChar('0')));
        if (!f.open(QIODevice::WriteOnly)) qFatal("cannot create %s", qPrintable(f.fileName()));
        // Sizes run from 0 to 96 bytes and start over, so the tree holds empty files too, such as
        // files 0 and 97.
        const int size = i % 97;
        f.write(QByteArray(size, 'x'));
        total += size;
    }
    return total;
}

struct ScanResult {
    qint64 total = 0;
    int rows = 0;
    bool rowsWellFormed = true;
    double seconds = 0;
};

ScanResult TimeScan(const QString& root, const QString& storePath) {
    ScanResult result;
    // Declared before the list, which is built on it, so that it is destroyed after the list.
    PendingJobStore store(storePath);
    std::unique_ptr<JobList> jobs;
    CountingHost host;
    // Each run gets an empty list, so the rows checked below come from the last scan alone.
    result.seconds = BestSeconds(
        3, [&] { jobs = std::make_unique<JobList>(store); },
        [&] { result.total = FolderScan(*jobs, host, ScanRootOf(root)).SizeOf(root); });
    result.rows = jobs->count();
    const QString rootName = QFileInfo(root).fileName();
    for (int i = 0; i < jobs->count(); ++i) {
        const QString text = jobs->textAt(i);
        // A row is the source path, two spaces, a backslash and the target subfolder. For a file
        // in tree10000/part003 the source's second-last path section is part003, so the row must
        // end in \tree10000/part003/.
        const QString source = text.section("  \\", 0, 0);
        const QString folder = source.section('/', -2, -2);
        if (text != source + "  \\" + rootName + "/" + folder + "/") result.rowsWellFormed = false;
    }
    return result;
}

double TimeDu(const QString& root) {
    return BestSeconds(
        3, [] {},
        [&] {
            // The time includes starting the process and waiting, without a timeout, for its end.
            QProcess du;
            du.start("du", {"-sb", root});
            du.waitForFinished(-1);
        });
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir work(QDir::tempPath() + "/fm-bench-scan-XXXXXX");
    bool ok = true;
    double perEntry[2] = {0, 0};
    const int sizes[2] = {10000, 100000};
    for (int k = 0; k < 2; ++k) {
        const int files = sizes[k];
        const QString root = work.path() + QString("/tree%1").arg(files);
        const qint64 expected = MakeTree(root, files);
        TimeDu(root);  // warms the cache
        const ScanResult scan = TimeScan(root, work.path() + "/transact.fmdspec");
        const double du = TimeDu(root);
        // Folders count as entries as well: 10,000 files in 10 folders make 10,010.
        perEntry[k] = scan.seconds / (files + files / kFilesPerFolder);
        std::printf("folder scan of %d files: %.1f ms, du -sb %.1f ms, %.0f ns per entry\n", files,
                    scan.seconds * 1e3, du * 1e3, perEntry[k] * 1e9);
        // The total must cover the whole tree even when the rows stop at the list's capacity:
        // 100,000 files give 32,767 rows.
        const bool right = scan.total == expected && scan.rowsWellFormed &&
                           scan.rows == qMin(files, kListCapacity);
        std::printf("  total %lld (expected %lld), rows %d, row texts %s  %s\n",
                    qlonglong(scan.total), qlonglong(expected), scan.rows,
                    scan.rowsWellFormed ? "well formed" : "WRONG", right ? "ok" : "FAILED");
        ok = right && ok;
        if (files == 100000) ok = Goal("scan time / du -sb time", scan.seconds / du, 5.0) && ok;
    }
    ok = Goal("per-entry time at 100,000 / at 10,000", perEntry[1] / perEntry[0], 1.5) && ok;
    return ok ? 0 : 1;
}
