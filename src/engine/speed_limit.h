// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

// The speed limit is kept as bytes per 500 ms tick: L KB/s is L x 512.
inline constexpr qint32 kLimitBytesPerKbs = 512;

// Units of the speed-limit dialog, in the order of its list.
enum SpeedUnit : int { kUnitKbs = 0, kUnitCdSpeed = 1, kUnitDvdSpeed = 2 };
// KB/s per unit: 1, 150 (one CD speed), 1350 (one DVD speed).
qint32 UnitFactor(int unitIndex);

// The amount typed in the dialog in KB/s: the number at the start of the text ("." as the
// decimal point; 0 when the text does not start with one) times the unit's factor,
// rounded ties to even. Nothing when the figure is beyond the signed 32-bit range.
std::optional<qint32> ConvertedKbs(const QString& amount, int unitIndex);
// The text of the conversion label: the figure + " KB/s", 0 for a figure beyond range.
QString ConvertedKbsText(const QString& amount, int unitIndex);
// The limit that saving the amount gives: the figure x 512, or previousLimit when that
// product does not fit in signed 32 bits (or the figure itself is beyond range).
qint32 LimitForAmount(const QString& amount, int unitIndex, qint32 previousLimit);

// The limit in whole KB/s, cut towards zero.
constexpr qint32 LimitInKbs(qint32 speedLimit) {
    return speedLimit / kLimitBytesPerKbs;
}

// The menu after the speed-limit dialog has closed.
struct SpeedLimitCaptions {
    QString indicator;   // mnuIndicSL: "Лимит: n KB/s"
    QString menu;        // mnuSL
    bool hideIndicator;  // a limit of 0 hides mnuIndicSL
};
SpeedLimitCaptions CaptionsForLimit(qint32 speedLimit);
