// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "engine/copy_state.h"

#include <QString>
#include <QtGlobal>

// The numeric rules shared by the speed meter, the speed-limit dialog and the speed
// records. Every conversion of a measured or typed value to a whole number rounds to
// nearest with ties to even.

inline constexpr Fixed4 kFixed4One = 10000;  // 1.0 in ten-thousandths

// value rounded to the nearest ten-thousandth, ties to even. A value beyond the range of
// Fixed4 is held at its nearest end; NaN gives 0.
Fixed4 ToFixed4(double value);
// The fixed-point value as a double.
double FromFixed4(Fixed4 value);
// A whole number as Fixed4.
constexpr Fixed4 WholeToFixed4(qint32 value) {
    return Fixed4(value) * kFixed4One;
}

// value rounded to a whole number, ties to even, held within the signed 32-bit range;
// NaN gives 0.
qint32 RoundToInt32(double value);
// Whether value, rounded ties to even, is a signed 32-bit number.
bool RoundsIntoInt32(double value);

// The decimal number at the start of text after any leading blanks: an optional sign,
// digits with "." as the decimal point, an optional exponent ("1.5e3"). A text that does
// not start with a number gives 0; a number beyond the range of a double gives an infinity.
double LeadingNumber(const QString& text);
