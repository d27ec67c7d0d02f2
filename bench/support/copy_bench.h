#pragma once

// What the large-file copy benchmarks share: their source file and the way a goal is shown.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdio>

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

// Prints a measured ratio against its goal; true when the goal is met.
inline bool Goal(const char* what, double value, double limit, bool atLeast) {
    const bool met = atLeast ? value >= limit : value <= limit;
    std::printf("  %-58s %6.3f (%s %.2f)  %s\n", what, value, atLeast ? "at least" : "at most",
                limit, met ? "ok" : "MISSED");
    return met;
}
