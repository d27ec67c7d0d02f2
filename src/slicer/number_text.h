// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Reading the numbers typed into the part copier's range boxes (and the resize tool's
// size). Values are long double: its 64-bit mantissa holds every 64-bit byte position
// exactly, so a range above 4 GiB is not rounded away.

#include <QString>
#include <cstdint>
#include <limits>
#include <optional>

namespace slicer {

using Number = long double;
static_assert(std::numeric_limits<Number>::digits >= 64,
              "byte positions need a floating type that holds every 64-bit integer");

// The number the text begins with: leading blanks skipped, an optional sign, digits with
// "." as the decimal point, an optional exponent. A text that does not begin with a
// number reads as 0.
Number NumberAtStart(const QString& text);

// The whole text read as one number (blanks around it allowed); nothing when the text is
// empty or anything but the number is in it.
std::optional<Number> CompleteNumber(const QString& text);

// The value rounded to a whole number, ties to even; nothing when the result does not
// fit in a signed 64-bit integer (or the value is not finite).
std::optional<std::int64_t> WholeNumber(Number value);

// The hexadecimal digits the text begins with (leading blanks skipped). How many digits
// are written sets the width, leading zeros included: up to 8 digits are a signed 32-bit
// number (80000000 and above are negative), 9 to 16 digits a signed 64-bit one, so that
// 0FFFFFFFF is 4294967295 where FFFFFFFF is -1. More digits than that can only add leading
// zeros: the value counts when it fits in a signed 64-bit number. A text without leading
// hex digits, or with a value too large, reads as 0.
std::int64_t HexAtStart(const QString& text);

}  // namespace slicer
