// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A verified copy against a plain one: the single-file copy of a 1 GiB file at 32 KiB
// and at 512-byte blocks, with and without the "verify" option (after the copy the target is
// flushed, its cached pages dropped, and it is read back from the device and compared with the
// source block by block), in a folder on a real disk. The source is in the page cache for every
// case. The cases run in turns, several times, and the best time of each counts, so that
// the ratio is measured side by side.
//
// Goal: at each block size the verified copy takes at most 2.1 times the plain one (one
// more read of the file).
//
// Usage: bench_verify FOLDER [runs, 5 by default] [MiB, 1024 by default]

#include "app/options.h"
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

namespace {

constexpr qint32 kBlockSizes[] = {32768, 512};

struct Bench : CopyBench {
    // Before every timed case: no target left, nothing of an earlier case still waiting to
    // be written, the source in the page cache.
    void Clean() {
        QFile::remove(target);
        QFile::remove(target + ".pt");
        QProcess::execute("sync", {});
        WarmUp(source);
    }

    void Copy(qint32 blockSize, bool verify) {
        Options options;
        options.Verify = verify;
        const QString status =
            CopyQuietly(source, target, blockSize, options, folder + "/transact.fmdspec");
        if (status != "Файл скопирован!") Fail("copy: " + status);
    }
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const std::optional<CopyBench> prepared = PrepareCopyBench(argc, argv);
    if (!prepared) return 2;
    Bench b;
    static_cast<CopyBench&>(b) = *prepared;
    const int runs = b.runs;
    const qint64 mib = b.size >> 20;

    std::printf("Verified copy of a %lld MiB file into %s, best of %d runs\n", mib,
                qPrintable(b.folder), runs);
    bool met = true;
    for (const qint32 blockSize : kBlockSizes) {
        double copy = 0, verified = 0;
        for (int run = 0; run < runs; ++run) {
            b.Clean();
            QElapsedTimer timer;
            timer.start();
            b.Copy(blockSize, false);
            const double copySeconds = timer.nsecsElapsed() / 1e9;
            b.Clean();
            timer.restart();
            b.Copy(blockSize, true);
            const double verifiedSeconds = timer.nsecsElapsed() / 1e9;
            copy = run == 0 ? copySeconds : std::min(copy, copySeconds);
            verified = run == 0 ? verifiedSeconds : std::min(verified, verifiedSeconds);
        }
        const std::string at = " at " + std::to_string(blockSize) + "-byte blocks";
        std::printf("  %-40s %8.3f s  %8.1f MiB/s\n", ("copy" + at).c_str(), copy,
                    double(mib) / copy);
        std::printf("  %-40s %8.3f s  %8.1f MiB/s\n", ("verified copy" + at).c_str(), verified,
                    double(mib) / verified);
        met &= Goal(("verified copy / copy" + at).c_str(), verified / copy, 2.1, false);
    }
    b.Clean();
    if (b.failed) std::printf("  a copy or check failed: the figures above do not count\n");
    return met && !b.failed ? 0 : 1;
}
