// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "speed_limit.h"

#include "engine/speed_numbers.h"

#include <array>

namespace {

// Turns an amount typed in a chosen unit into KB/s, then into the stored limit, and a stored limit
// back into menu captions; label and saving share one conversion, so they round alike.
constexpr std::array<qint32, 3> kUnitFactors = {1, 150, 1350};

// The figures whose product with 512 is a signed 32-bit number.
constexpr qint32 kMaxLimitKbs = 4194303;
// One step further from zero than the maximum: -4194304 x 512 is exactly -2^31, while 4194304 x
// 512 is 2^31 and overflows.
constexpr qint32 kMinLimitKbs = -4194304;

}  // namespace

qint32 UnitFactor(int unitIndex) {
    // An index outside the table counts as plain KB/s.
    return unitIndex >= 0 && unitIndex < int(kUnitFactors.size()) ? kUnitFactors[unitIndex] : 1;
}

std::optional<qint32> ConvertedKbs(const QString& amount, int unitIndex) {
    const double kbs = LeadingNumber(amount) * UnitFactor(unitIndex);
    if (!RoundsIntoInt32(kbs)) return std::nullopt;
    return RoundToInt32(kbs);
}

QString ConvertedKbsText(const QString& amount, int unitIndex) {
    return QString::number(ConvertedKbs(amount, unitIndex).value_or(0)) + " KB/s";
}

qint32 LimitForAmount(const QString& amount, int unitIndex, qint32 previousLimit) {
    const std::optional<qint32> kbs = ConvertedKbs(amount, unitIndex);
    // Checked before multiplying, as signed overflow is undefined: 3107 DVD speeds give 4194450
    // and keep previousLimit.
    if (!kbs || *kbs > kMaxLimitKbs || *kbs < kMinLimitKbs) return previousLimit;
    return *kbs * kLimitBytesPerKbs;
}

SpeedLimitCaptions CaptionsForLimit(qint32 speedLimit) {
    const QString kbs = QString::number(LimitInKbs(speedLimit));
    SpeedLimitCaptions captions;
    captions.indicator = QStringLiteral("Лимит:") + " " + kbs + " KB/s";
    // Tests the raw limit, so 300 stays visible as 0 KB/s.
    captions.hideIndicator = speedLimit == 0;
    captions.menu = captions.hideIndicator
                        ? "&" + QStringLiteral("Установить лимит скорости") + "..."
                        : "&" + QStringLiteral("Лимит скорости") + ": " + kbs + " KB/s...";
    return captions;
}
