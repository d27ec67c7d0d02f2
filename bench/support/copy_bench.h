// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What the large-file copy benchmarks share: their source file and their command line.

#include "bench_tools.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <optional>

// Writes a file of pseudo-random bytes (every block differs, nothing compresses), unless
// one of that size is there from an earlier run. False when it cannot be written.
inline bool MakeSource(const QString& path, qint64 bytes) {
    QFile file(path);
    if (file.size() == bytes) return true;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    quint32 x = 2463534242u;
    for (qint64 written = 0; written < bytes; written += chunk.size()) {
        for (char& c : chunk) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            c = char(x);
        }
        if (file.write(chunk) != chunk.size()) return false;
    }
    return true;
}

// Reads the file once so that every case reads it from the page cache.
inline void WarmUp(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return;
    while (!file.read(1 << 20).isEmpty()) {
    }
}

// The files and repetitions of a large-file benchmark, and how it records a failed case.
struct CopyBench {
    QString folder;
    QString source;
    QString target;
    qint64 size = 0;
    int runs = 5;
    bool failed = false;

    void Fail(const QString& what) {
        std::fprintf(stderr, "  %s\n", qPrintable(what));
        failed = true;
    }
};

// Reads "PROGRAM FOLDER [runs] [MiB]" (5 runs of 1 GiB by default) and writes the source
// file in FOLDER; nothing, after a message, when the command line or the folder is unusable.
inline std::optional<CopyBench> PrepareCopyBench(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FOLDER [runs] [MiB]\n", argv[0]);
        return std::nullopt;
    }
    CopyBench b;
    b.runs = argc > 2 ? std::max(1, QString(argv[2]).toInt()) : 5;
    const qint64 mib = argc > 3 ? std::max(1, QString(argv[3]).toInt()) : 1024;
    b.folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QDir().mkpath(b.folder);
    b.source = b.folder + "/source.bin";
    b.target = b.folder + "/target.bin";
    b.size = mib << 20;
    if (!MakeSource(b.source, b.size)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(b.source));
        return std::nullopt;
    }
    return b;
}
