// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The single-file copy against the tools, on a 1 GiB file in the page cache, in a folder on
// a real disk. All cases run in turns, several times, and the best time of each counts, so
// that the ratios are measured side by side. The copy's time includes its flushes: the
// data is on the device when it reports the file copied.
//
//   dd bs=4M oflag=direct:   the disk's own sequential write rate
//   dd bs=256k oflag=dsync:  a copier as durable as the copy, every write on the device
//                            before the next
//   cp + sync:               cp, then the copied file flushed (sync FILE)
//   info:                    plain cp and rsync --inplace, which leave the data in the cache
//   resume:                  the last tenth of an interrupted copy against the whole copy
//
// Usage: bench_copy FOLDER [runs, 5 by default] [MiB, 1024 by default]

#include "app/options.h"
#include "copy_bench.h"
#include "engine/copy_one_file.h"
#include "engine/copy_state.h"
#include "jobs/pending_job_store.h"
#include "platform/file_api.h"
#include "quiet_host.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

struct Bench : CopyBench {
    void Run(const QString& program, const QStringList& arguments) {
        QProcess tool;
        tool.start(program, arguments);
        if (!tool.waitForFinished(-1) || tool.exitCode() != 0) {
            Fail(program + " failed: " + QString::fromLocal8Bit(tool.readAllStandardError()));
        }
    }

    // Before every timed case: no target left, nothing of an earlier case still waiting
    // to be written.
    void Clean() {
        QFile::remove(target);
        QFile::remove(target + ".pt");
        Run("sync", {});
    }

    void CopyWithEngine(qint32 blockSize, qint16 defaultAction) {
        Options options;
        options.DA = defaultAction;
        const QString status =
            CopyQuietly(source, target, blockSize, options, folder + "/transact.fmdspec");
        if (status != "Файл скопирован!") Fail("engine: " + status);
    }

    // cp and then the copied file on the device.
    void CopyAndSync() {
        Run("cp", {source, target});
        Run("sync", {target});
    }

    // An interrupted copy of everything but the last tenth, as a stopped copy leaves it.
    void LeaveNineTenths() {
        Clean();
        Run("cp", {source, target + ".pt"});
        QFile::resize(target + ".pt", size / 10 * 9);
        Run("sync", {});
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
    WarmUp(b.source);

    const QString in = "if=" + b.source, out = "of=" + b.target;
    const bool haveRsync = !QStandardPaths::findExecutable("rsync").isEmpty();
    std::vector<std::pair<std::string, std::function<void()>>> cases = {
        {"engine 32 KiB", [&] { b.CopyWithEngine(32768, kActionRewrite); }},
        {"engine 512 B", [&] { b.CopyWithEngine(512, kActionRewrite); }},
        {"dd bs=4M oflag=direct",
         [&] {
             b.Run("dd", {in, out, "bs=4M", "oflag=direct"});
         }},
        {"dd bs=256k oflag=dsync",
         [&] {
             b.Run("dd", {in, out, "bs=256k", "oflag=dsync"});
         }},
        {"cp + sync", [&] { b.CopyAndSync(); }},
        {"cp",
         [&] {
             b.Run("cp", {b.source, b.target});
         }},
        {"resume of the last tenth, 32 KiB", [&] { b.CopyWithEngine(32768, kActionResume); }},
    };
    if (haveRsync)
        cases.push_back({"rsync --inplace", [&] {
                             b.Run("rsync", {"--inplace", b.source, b.target});
                         }});
    std::map<std::string, double> best;
    for (int run = 0; run < runs; ++run) {
        for (const auto& [name, copy] : cases) {
            if (name.rfind("resume", 0) == 0) {
                b.LeaveNineTenths();
            } else {
                b.Clean();
            }
            QElapsedTimer timer;
            timer.start();
            copy();
            const double seconds = timer.nsecsElapsed() / 1e9;
            best[name] = best.count(name) ? std::min(best[name], seconds) : seconds;
        }
    }
    b.Clean();

    std::printf("Copy of a %lld MiB file in the page cache into %s, best of %d runs\n", mib,
                qPrintable(b.folder), runs);
    for (const auto& [name, copy] : cases) {
        std::printf("  %-40s %8.3f s  %8.1f MiB/s\n", name.c_str(), best[name],
                    double(mib) / best[name]);
    }
    std::printf("Ratios (speed of the engine to the other; above 1: the engine is faster)\n");
    bool met = true;
    for (const char* block : {"32 KiB", "512 B"}) {
        const std::string engine = std::string("engine ") + block;
        const double time = best[engine];
        met &= Goal((engine + " / dd bs=4M oflag=direct").c_str(),
                    best["dd bs=4M oflag=direct"] / time, 0.9, true);
        met &= Goal((engine + " / dd bs=256k oflag=dsync").c_str(),
                    best["dd bs=256k oflag=dsync"] / time, 1.5, true);
        met &= Goal((engine + " / cp + sync").c_str(), best["cp + sync"] / time, 1.0, true);
        std::printf("  %-58s %6.3f (for information)\n", (engine + " / cp").c_str(),
                    best["cp"] / time);
        if (haveRsync)
            std::printf("  %-58s %6.3f (for information)\n",
                        (engine + " / rsync --inplace").c_str(), best["rsync --inplace"] / time);
    }
    met &= Goal("resume of the last tenth / whole copy, 32 KiB",
                best["resume of the last tenth, 32 KiB"] / best["engine 32 KiB"], 0.15, false);
    if (b.failed) std::printf("  a copy failed: the figures above do not count\n");
    return met && !b.failed ? 0 : 1;
}
