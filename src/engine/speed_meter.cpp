// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "speed_meter.h"

#include "engine/clock.h"
#include "engine/speed_numbers.h"
#include "engine/speed_records.h"

#include <cmath>

namespace {

constexpr Fixed4 kHundred = WholeToFixed4(100);
constexpr Fixed4 kHundredth = kFixed4One / 100;

// The speed rounded to whole KB/s, ties to even.
qint32 WholeSpeed(Fixed4 speed) {
    return RoundToInt32(FromFixed4(speed));
}

}  // namespace

qint32 BarWidthFor(double bytesDone, qint32 bytesPerBarPixel) {
    const double rounded = std::nearbyint(bytesDone);
    if (!(rounded > 0)) return 0;
    // A count that fills the bar gives the full bar; below that the count is less than
    // 300 times a 32-bit number, so the division in 64 bits is exact.
    if (rounded >= double(kFullBarWidth) * bytesPerBarPixel) return kFullBarWidth;
    return qint32(qint64(rounded) / bytesPerBarPixel);
}

Fixed4 MeasuredSpeed(double tickBytes, Fixed4 elapsed) {
    return ToFixed4(tickBytes / FromFixed4(elapsed) / 1024);
}

Fixed4 TrimmedSpeed(Fixed4 speed) {
    // Speeds are never negative, so cutting towards zero is taking the whole part.
    const Fixed4 step = speed < kHundred ? kHundredth : kFixed4One;
    return speed / step * step;
}

QString SpeedText(Fixed4 speed, const QLocale& locale) {
    const QString sign = speed < 0 ? QStringLiteral("-") : QString();
    const quint64 magnitude = speed < 0 ? 0 - quint64(speed) : quint64(speed);
    QString text = sign + QString::number(magnitude / kFixed4One);
    QString decimals = QString::number(magnitude % kFixed4One).rightJustified(4, u'0');
    while (decimals.endsWith(u'0')) decimals.chop(1);
    if (!decimals.isEmpty()) text += locale.decimalPoint() + decimals;
    return text;
}

QString SpeedStatusText(const QString& statusText, Fixed4 speed, const QLocale& locale) {
    return statusText + "... [" + SpeedText(speed, locale) + " KB/s]";
}

SpeedMeter::SpeedMeter(CopyState& state, SpeedRecords& records, SpeedMeterHost& host, Clock clock)
    : state_(state), records_(records), host_(host), clock_(clock ? clock : NowFixed4) {}

void SpeedMeter::SpeedTick() {
    // The yield below may deliver the timer again; one tick at a time.
    if (ticking_) return;
    ticking_ = true;
    host_.Yield();
    ShowProgress();
    RefillQuota();
    const Fixed4 now = clock_();
    state_.elapsedTime = now - state_.lastTickTime;
    // A clock that did not advance measures nothing; the counters are still cleared so
    // that the next tick measures normally.
    if (state_.elapsedTime > 0) MeasureSpeed(state_.elapsedTime);
    RaiseFilePeak();
    state_.tickBytes = 0;
    state_.lastTickTime = now;
    ticking_ = false;
}

void SpeedMeter::ShowProgress() {
    if (state_.bytesPerBarPixel > 0)
        state_.barWidth = BarWidthFor(state_.bytesDone, state_.bytesPerBarPixel);
    host_.SetProgressWidth(state_.barWidth);
}

void SpeedMeter::RefillQuota() {
    state_.quotaReached = false;
    state_.quotaCounter = 0;
}

void SpeedMeter::MeasureSpeed(Fixed4 elapsed) {
    state_.currentSpeed = TrimmedSpeed(MeasuredSpeed(state_.tickBytes, elapsed));
    if (state_.currentSpeed > WholeToFixed4(records_.TopSpeed()))
        records_.SaveTopSpeed(state_.currentFileName, WholeSpeed(state_.currentSpeed));
    host_.SetStatusCaption(SpeedStatusText(state_.statusText, state_.currentSpeed, QLocale()));
}

void SpeedMeter::RaiseFilePeak() {
    if (state_.currentSpeed > WholeToFixed4(state_.filePeakSpeed))
        state_.filePeakSpeed = WholeSpeed(state_.currentSpeed);
}
