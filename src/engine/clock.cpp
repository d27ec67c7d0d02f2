// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "clock.h"

#include <chrono>

Fixed4 NowFixed4() {
    using namespace std::chrono;
    const qint64 ns = duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
    // 100,000 ns to a ten-thousandth of a second, rounded to nearest, ties to even.
    constexpr qint64 kStep = 100000;
    qint64 whole = ns / kStep;
    const qint64 rest = ns % kStep;
    if (rest * 2 > kStep || (rest * 2 == kStep && whole % 2 != 0)) ++whole;
    return whole;
}
