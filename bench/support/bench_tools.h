// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What every benchmark that times whole runs shares: a stopwatch, a home of its own and the
// way a goal is shown.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <cstdio>
#include <functional>

// The time run takes, in seconds.
inline double Seconds(const std::function<void()>& run) {
    QElapsedTimer timer;
    timer.start();
    run();
    return timer.nsecsElapsed() / 1e9;
}

// The program's files (settings, store, Top 5) go into the bench folder, never the user's.
inline void UsePrivateHome(const QString& folder) {
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
        const QString path = folder + "/" + name;
        QDir().mkpath(path);
        qputenv(name, QFile::encodeName(path));
    }
}

// Prints a measured ratio against its goal; true when the goal is met.
inline bool Goal(const char* what, double value, double limit, bool atLeast) {
    const bool met = atLeast ? value >= limit : value <= limit;
    std::printf("  %-58s %6.3f (%s %.2f)  %s\n", what, value, atLeast ? "at least" : "at most",
                limit, met ? "ok" : "MISSED");
    return met;
}
