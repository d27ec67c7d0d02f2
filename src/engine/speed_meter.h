// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "engine/copy_state.h"

#include <QLocale>
#include <QString>
#include <functional>

class SpeedRecords;

// What the speed tick touches in the main window.
class SpeedMeterHost {
  public:
    virtual ~SpeedMeterHost() = default;
    // Lets the event loop run once.
    virtual void Yield() = 0;
    // The progress bar beneath the status line: 300 pixels is complete.
    virtual void SetProgressWidth(int pixels) = 0;
    // Shows text as the status line's caption and tooltip, without a line in the report.
    virtual void SetStatusCaption(const QString& text) = 0;
};

// The full width of the progress bar in pixels.
inline constexpr qint32 kFullBarWidth = 300;

// The bar width for bytesDone: the byte count rounded to a whole number, divided by
// bytesPerBarPixel (which must be positive) with the remainder dropped, at most the full
// width. Holds for byte counts far beyond 32 bits.
qint32 BarWidthFor(double bytesDone, qint32 bytesPerBarPixel);

// The measured speed in KB/s (1 KB = 1024 bytes) of tickBytes over elapsed seconds, which
// must be positive.
Fixed4 MeasuredSpeed(double tickBytes, Fixed4 elapsed);
// The speed as it is kept and shown: below 100 cut (not rounded) to two decimals, from
// 100 up cut to its whole part.
Fixed4 TrimmedSpeed(Fixed4 speed);
// The speed as decimal text without thousands separators and without trailing zeros
// (37.5, 0.06, 1184), with the decimal point of locale.
QString SpeedText(Fixed4 speed, const QLocale& locale = QLocale::c());
// The status line during a copy: statusText + "... [" + speed + " KB/s]".
QString SpeedStatusText(const QString& statusText, Fixed4 speed, const QLocale& locale);

// The 500 ms tick of a copy run: measures the speed of the blocks written since the last
// tick, shows it with the status text, advances the progress bar, raises the top speed
// and the file's peak speed, and refills the speed-limit quota.
class SpeedMeter {
  public:
    using Clock = std::function<Fixed4()>;

    // clock gives the time in seconds as Fixed4; the monotonic NowFixed4 by default.
    SpeedMeter(CopyState& state, SpeedRecords& records, SpeedMeterHost& host,
               Clock clock = nullptr);

    void SpeedTick();

  private:
    void ShowProgress();
    void RefillQuota();
    void MeasureSpeed(Fixed4 elapsed);
    void RaiseFilePeak();

    CopyState& state_;
    SpeedRecords& records_;
    SpeedMeterHost& host_;
    Clock clock_;
    bool ticking_ = false;
};
