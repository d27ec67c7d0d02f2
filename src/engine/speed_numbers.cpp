// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "speed_numbers.h"

#include <cmath>
#include <limits>

namespace {

// The longest run of the characters of a decimal number that starts at position at:
// digits with at most one "." among them. Returns the position after the run and tells
// whether it held a digit.
qsizetype SkipDigits(const QString& text, qsizetype at, bool allowPoint, bool& sawDigit) {
    bool sawPoint = false;
    for (; at < text.size(); ++at) {
        const QChar c = text[at];
        if (c >= u'0' && c <= u'9') {
            sawDigit = true;
        } else if (allowPoint && c == u'.' && !sawPoint) {
            sawPoint = true;
        } else {
            break;
        }
    }
    return at;
}

qsizetype SkipSign(const QString& text, qsizetype at) {
    return at < text.size() && (text[at] == u'+' || text[at] == u'-') ? at + 1 : at;
}

// The end of the exponent that starts at position at, or at itself when there is no
// complete exponent there ("e" must be followed by digits).
qsizetype SkipExponent(const QString& text, qsizetype at) {
    if (at >= text.size() || (text[at] != u'e' && text[at] != u'E')) return at;
    bool sawDigit = false;
    const qsizetype end = SkipDigits(text, SkipSign(text, at + 1), false, sawDigit);
    return sawDigit ? end : at;
}

}  // namespace

Fixed4 ToFixed4(double value) {
    if (std::isnan(value)) return 0;
    const double scaled = std::nearbyint(value * double(kFixed4One));
    // 2^63 is the first double beyond the range; the largest double below it fits.
    constexpr double kLimit = 9223372036854775808.0;
    if (scaled >= kLimit) return std::numeric_limits<Fixed4>::max();
    if (scaled < -kLimit) return std::numeric_limits<Fixed4>::min();
    return Fixed4(scaled);
}

double FromFixed4(Fixed4 value) {
    return double(value) / double(kFixed4One);
}

bool RoundsIntoInt32(double value) {
    if (!std::isfinite(value)) return false;
    const double rounded = std::nearbyint(value);
    return rounded >= double(std::numeric_limits<qint32>::min()) &&
           rounded <= double(std::numeric_limits<qint32>::max());
}

qint32 RoundToInt32(double value) {
    if (std::isnan(value)) return 0;
    if (RoundsIntoInt32(value)) return qint32(std::nearbyint(value));
    return value > 0 ? std::numeric_limits<qint32>::max() : std::numeric_limits<qint32>::min();
}

double LeadingNumber(const QString& text) {
    qsizetype start = 0;
    while (start < text.size() && (text[start] == u' ' || text[start] == u'\t')) ++start;
    bool sawDigit = false;
    qsizetype end = SkipDigits(text, SkipSign(text, start), true, sawDigit);
    if (!sawDigit) return 0;
    end = SkipExponent(text, end);
    // The text is a well-formed number by now: a conversion that reports failure has
    // overflowed (an infinity) or underflowed (0), and that is the value.
    return text.mid(start, end - start).toDouble();
}
