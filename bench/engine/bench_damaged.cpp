// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A damaged source against a healthy one of the same size: 64 MiB read through the fault file
// system of the tests, once as it is and once with 100 unreadable 512-byte blocks spread over
// it, copied at 512-byte blocks into a folder on a real disk. The healthy reads go through the
// same file system, so the time of the damaged copy over the healthy one is what the failing
// blocks cost. The damaged copy's target must hold zeros in exactly the failing blocks.
//
// Goal: the damaged copy takes at most 1.2 times the healthy one (best of the runs each).
//
// Usage: bench_damaged FOLDER [runs, 5 by default]

#include "copy_bench.h"
#include "mounts.h"
#include "quiet_host.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <set>

namespace {

constexpr qint64 kSize = 64ll << 20;
constexpr qint32 kBlock = 512;
constexpr int kBadBlocks = 100;

// The unreadable blocks, spread over the file; one bad byte inside each.
std::set<qint64> BadBlocks() {
    std::set<qint64> blocks;
    const qint64 spacing = kSize / kBlock / kBadBlocks;
    for (int i = 0; i < kBadBlocks; ++i) blocks.insert(i * spacing + 17 + i % 7);
    return blocks;
}

QStringList Faults(const std::set<qint64>& blocks) {
    QStringList faults;
    for (qint64 block : blocks) {
        const qint64 at = block * kBlock + 100;
        faults << QString("--bad-read=%1-%1").arg(at);
    }
    return faults;
}

// Copies source to target at 512-byte blocks; the seconds it took, or -1 when it failed.
double Copy(const QString& folder, const QString& source, const QString& target) {
    QFile::remove(target);
    QFile::remove(target + ".pt");
    QFile::remove(target + ".map");
    QProcess::execute("sync", {});
    Options options;
    options.DA = kActionRewrite;
    QString status;
    const double seconds = Seconds([&] {
        status = CopyQuietly(source, target, kBlock, options, folder + "/transact.fmdspec");
    });
    // A damaged copy is reported with the count of its zero-filled blocks.
    return status.startsWith("Файл скопирован!") ? seconds : -1;
}

// The blocks of the copy that are all zeros (the source has none).
std::set<qint64> ZeroBlocks(const QString& path) {
    std::set<qint64> zeros;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return zeros;
    const QByteArray data = file.readAll();
    const QByteArray zero(kBlock, '\0');
    for (qint64 at = 0; at < data.size(); at += kBlock)
        if (data.mid(at, kBlock) == zero) zeros.insert(at / kBlock);
    return zeros;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_damaged FOLDER [runs]\n");
        return 2;
    }
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const int runs = argc > 2 ? std::max(1, QString(argv[2]).toInt()) : 5;
    const QString backing = folder + "/backing";
    QDir().mkpath(backing);
    if (!MakeSource(backing + "/source.bin", kSize)) {
        std::fprintf(stderr, "cannot write the source\n");
        return 2;
    }
    const std::set<qint64> bad = BadBlocks();
    FaultFsMount healthy(backing, folder + "/healthy", {});
    FaultFsMount damaged(backing, folder + "/damaged", Faults(bad));
    if (!healthy.mounted() || !damaged.mounted()) {
        std::fprintf(stderr, "the fault file system could not be mounted: %s %s\n",
                     qPrintable(healthy.error()), qPrintable(damaged.error()));
        return 2;
    }
    WarmUp(backing + "/source.bin");
    double bestHealthy = 1e9, bestDamaged = 1e9;
    bool failed = false;
    for (int run = 0; run < runs; ++run) {
        const double h = Copy(folder, folder + "/healthy/source.bin", folder + "/healthy.bin");
        const double d = Copy(folder, folder + "/damaged/source.bin", folder + "/damaged.bin");
        if (h < 0 || d < 0) failed = true;
        bestHealthy = std::min(bestHealthy, h);
        bestDamaged = std::min(bestDamaged, d);
    }
    const bool exact = ZeroBlocks(folder + "/damaged.bin") == bad;
    std::printf(
        "Copy of 64 MiB at 512-byte blocks through the fault file system, best of %d runs\n", runs);
    std::printf("  healthy source                            %8.3f s\n", bestHealthy);
    std::printf("  source with %d unreadable blocks         %8.3f s\n", kBadBlocks, bestDamaged);
    bool met = Goal("damaged / healthy", bestDamaged / bestHealthy, 1.2, false);
    std::printf("  %-58s %s\n", "zero-filled blocks are exactly the unreadable ones",
                exact ? "ok" : "MISSED");
    if (failed) std::printf("  a copy failed: the figures above do not count\n");
    QFile::remove(folder + "/healthy.bin");
    QFile::remove(folder + "/damaged.bin");
    return met && exact && !failed ? 0 : 1;
}
