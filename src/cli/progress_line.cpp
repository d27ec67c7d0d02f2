// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/progress_line.h"

#include "cli/console_output.h"
#include "engine/speed_meter.h"
#include "engine/speed_numbers.h"

#include <algorithm>
#include <cmath>

namespace {

// Longer than anyone waits; keeps the figures in range for the slowest speeds.
constexpr double kMaxSeconds = 9999.0 * 3600;

// The quotient is rounded down, so that 100 appears only once the last byte is done: 999 of 1000
// bytes gives 99. A size of zero has nothing left to copy and counts as complete.
int PercentDone(double done, double size) {
    if (!(size > 0)) return 100;
    return int(std::clamp(std::floor(done * 100 / size), 0.0, 100.0));
}

// The end of text in at most room characters, marked as cut.
QString TailThatFits(const QString& text, int room) {
    if (text.size() <= room) return text;
    if (room <= 3) return QString();
    // The three dots count against the room: with room for 10, the last 7 characters stay.
    QString tail = text.right(room - 3);
    // The cut may fall inside a surrogate pair; its orphaned second half goes too.
    if (!tail.isEmpty() && tail.front().isLowSurrogate()) tail.remove(0, 1);
    return "..." + tail;
}

}  // namespace

QString TimeLeftText(double bytesLeft, Fixed4 speed) {
    if (speed <= 0) return QStringLiteral("-:--:--");
    // Rounded up, so that 0:00:00 means nothing is left: 3000000 bytes at 100 KB/s take 29.3 s and
    // show as 0:00:30. The cap comes before the conversion to an integer, which is undefined for a
    // double out of range.
    const double seconds =
        std::min(std::ceil(std::max(bytesLeft, 0.0) / (FromFixed4(speed) * 1024)), kMaxSeconds);
    const qint64 s = qint64(seconds);
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600)
        .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

QString ProgressLineText(const CopyState& state, const QLocale& locale, int width) {
    const QString figures =
        QStringLiteral("  %1%  %2 KB/s  %3")
            .arg(PercentDone(state.bytesDone, state.sourceSize))
            .arg(SpeedText(state.currentSpeed, locale))
            .arg(TimeLeftText(state.sourceSize - state.bytesDone, state.currentSpeed));
    const QString name = TailThatFits(PrintableText(state.statusText), width - int(figures.size()));
    // Where the figures alone exceed the width, they lose their end. A negative width must become
    // 0, as left() returns the whole string for a negative count.
    return (name + figures).left(std::max(width, 0));
}
