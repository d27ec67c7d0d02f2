// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QElapsedTimer>
#include <cstdio>
#include <functional>

// The best of a few runs, in seconds: on a busy machine the fastest run is the one least
// disturbed by others. prepare runs before each timed run and is not timed.
inline double BestSeconds(int runs, const std::function<void()>& prepare,
                          const std::function<void()>& run) {
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        prepare();
        QElapsedTimer timer;
        timer.start();
        run();
        best = qMin(best, timer.nsecsElapsed() / 1e9);
    }
    return best;
}

// Prints one goal and whether it is met; returns whether it is.
inline bool Goal(const char* what, double value, double limit) {
    const bool met = value <= limit;
    std::printf("  %-52s %8.3f (at most %.2f)  %s\n", what, value, limit, met ? "ok" : "FAILED");
    return met;
}
