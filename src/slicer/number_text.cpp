// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "number_text.h"

#include <charconv>
#include <cmath>

namespace slicer {
namespace {

struct Scan {
    bool found = false;
    Number value = 0;
    qsizetype end = 0;  // index just after the number
};

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

qsizetype SkipBlanks(const QByteArray& s, qsizetype pos) {
    while (pos < s.size() && IsBlank(s[pos])) ++pos;
    return pos;
}

// A number out of range of long double: an exponent towards zero made it vanish,
// anything else made it too large to hold.
Number OutOfRangeValue(const char* begin, const char* end) {
    const std::string_view text(begin, std::size_t(end - begin));
    const bool towardsZero = text.find("e-") != text.npos || text.find("E-") != text.npos;
    return towardsZero ? 0 : std::numeric_limits<Number>::infinity();
}

// Reads a decimal number at pos: [sign] digits [. digits] [exponent], or [sign] . digits.
// Names such as "inf" or "nan" are not numbers here.
Scan ScanNumber(const QByteArray& s, qsizetype pos) {
    Scan scan;
    bool negative = false;
    if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) {
        negative = s[pos] == '-';
        ++pos;
    }
    const bool digitFirst = pos < s.size() && IsDigit(s[pos]);
    const bool pointFirst = pos + 1 < s.size() && s[pos] == '.' && IsDigit(s[pos + 1]);
    if (!digitFirst && !pointFirst) return scan;
    const char* begin = s.constData() + pos;
    const char* end = s.constData() + s.size();
    Number value = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, value, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        value = OutOfRangeValue(begin, ptr);
    } else if (ec != std::errc()) {
        return scan;
    }
    scan.found = true;
    scan.value = negative ? -value : value;
    scan.end = ptr - s.constData();
    return scan;
}

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

Number NumberAtStart(const QString& text) {
    const QByteArray s = text.toLatin1();
    const Scan scan = ScanNumber(s, SkipBlanks(s, 0));
    return scan.found ? scan.value : 0;
}

std::optional<Number> CompleteNumber(const QString& text) {
    const QByteArray s = text.toLatin1();
    const Scan scan = ScanNumber(s, SkipBlanks(s, 0));
    if (!scan.found || SkipBlanks(s, scan.end) != s.size()) return std::nullopt;
    return scan.value;
}

std::optional<std::int64_t> WholeNumber(Number value) {
    if (!std::isfinite(value)) return std::nullopt;
    // The default rounding mode rounds to nearest with ties to even.
    const Number whole = std::nearbyint(value);
    constexpr Number kLimit = 9223372036854775808.0L;  // 2^63
    if (whole < -kLimit || whole >= kLimit) return std::nullopt;
    return std::int64_t(whole);
}

std::int64_t HexAtStart(const QString& text) {
    const QByteArray s = text.toLatin1();
    std::uint64_t value = 0;
    int written = 0;
    int significant = 0;
    for (qsizetype pos = SkipBlanks(s, 0); pos < s.size(); ++pos) {
        const int digit = HexDigitValue(s[pos]);
        if (digit < 0) break;
        ++written;
        if (value == 0 && digit == 0) continue;  // a leading zero adds width, not value
        if (++significant > 16) return 0;
        value = (value << 4) | std::uint64_t(digit);
    }
    if (written <= 8) return std::int32_t(std::uint32_t(value));
    if (written <= 16) return std::int64_t(value);
    return value <= std::uint64_t(std::numeric_limits<std::int64_t>::max()) ? std::int64_t(value)
                                                                            : 0;
}

}  // namespace slicer
