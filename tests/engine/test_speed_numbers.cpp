// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The numeric rules of the speed meter, the limit dialog and the speed records: fixed
// point with 4 decimals, rounding ties to even, the number at the start of a text.
#include "engine/speed_numbers.h"

#include <QtTest>
#include <cmath>
#include <limits>

// Checks the numeric helpers mostly through tables of cases: a slot ending in _data fills rows,
// and Qt Test then runs the slot of the same name once per row, which fetches its columns by name.
// The expected values carry the rules: ties go to the even neighbour, numbers out of range stop at
// the nearest limit, and text without a leading number counts as 0. The class has no fields, so no
// case depends on another.
class TestSpeedNumbers : public QObject {
    Q_OBJECT
  private slots:
    void toFixed4_data();
    void toFixed4();
    void toFixed4HoldsAtItsRange();
    void roundToInt32_data();
    void roundToInt32();
    void leadingNumber_data();
    void leadingNumber();
};

void TestSpeedNumbers::toFixed4_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<qint64>("fixed");
    QTest::newRow("whole") << 37.0 << qint64(370000);
    QTest::newRow("four decimals") << 0.0606 << qint64(606);
    QTest::newRow("fifth decimal rounds up") << 0.06067 << qint64(607);
    QTest::newRow("fifth decimal rounds down") << 0.06063 << qint64(606);
    // Exact halves of a ten-thousandth go to the even neighbour.
    QTest::newRow("tie 0.5 to 0") << 0.00005 << qint64(0);
    QTest::newRow("tie 2.5 to 2") << 0.00025 << qint64(2);
    QTest::newRow("tie 4.5 to 4") << 0.00045 << qint64(4);
    QTest::newRow("tie 12.5 to 12") << 0.00125 << qint64(12);
    // 0.00135 has no exact double, yet the decimal tie is expected: 13.5 lies between 13 and 14,
    // and 14 is even. Plain truncation would pass the 12.5 row but give 13 here.
    QTest::newRow("tie 13.5 to 14") << 0.00135 << qint64(14);
    QTest::newRow("tie 1234.5 to 1234") << 0.12345 << qint64(1234);
    QTest::newRow("tie 20001.5 to 20002") << 2.00015 << qint64(20002);
    QTest::newRow("tie 375000.5 to 375000") << 37.50005 << qint64(375000);
    // -2.5 also goes to the even neighbour, -2; rounding halves away from zero would give -3.
    QTest::newRow("negative tie") << -0.00025 << qint64(-2);
}

void TestSpeedNumbers::toFixed4() {
    QFETCH(double, value);
    QFETCH(qint64, fixed);
    QCOMPARE(ToFixed4(value), fixed);
}

// Out-of-range input must clamp instead of wrapping, infinity counts as too large, and NaN, which
// has no nearest limit, becomes 0.
void TestSpeedNumbers::toFixed4HoldsAtItsRange() {
    QCOMPARE(ToFixed4(1e300), std::numeric_limits<Fixed4>::max());
    QCOMPARE(ToFixed4(-1e300), std::numeric_limits<Fixed4>::min());
    QCOMPARE(ToFixed4(std::numeric_limits<double>::infinity()), std::numeric_limits<Fixed4>::max());
    QCOMPARE(ToFixed4(std::nan("")), Fixed4(0));
    QCOMPARE(FromFixed4(375000), 37.5);
}

void TestSpeedNumbers::roundToInt32_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<qint32>("rounded");
    QTest::addColumn<bool>("fits");
    QTest::newRow("0.5 to 0") << 0.5 << 0 << true;
    QTest::newRow("1.5 to 2") << 1.5 << 2 << true;
    QTest::newRow("2.5 to 2") << 2.5 << 2 << true;
    QTest::newRow("37.5 to 38") << 37.5 << 38 << true;
    QTest::newRow("38.5 to 38") << 38.5 << 38 << true;
    QTest::newRow("99.99 to 100") << 99.99 << 100 << true;
    QTest::newRow("-2.5 to -2") << -2.5 << -2 << true;
    QTest::newRow("largest") << 2147483647.0 << 2147483647 << true;
    QTest::newRow("rounds to the largest") << 2147483647.4 << 2147483647 << true;
    // The tie between 2147483647 and 2147483648 goes to the even 2147483648, which no longer fits.
    // The result is therefore clamped and fits is false, while 2147483647.4 above still rounds
    // into range.
    QTest::newRow("rounds beyond") << 2147483647.5 << 2147483647 << false;
    // Written as -2147483647 - 1 because the literal 2147483648 does not fit an int; the value
    // must have the column's type, qint32.
    QTest::newRow("smallest") << -2147483648.0 << qint32(-2147483647 - 1) << true;
    QTest::newRow("below") << -2147483649.0 << qint32(-2147483647 - 1) << false;
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << 2147483647 << false;
}

void TestSpeedNumbers::roundToInt32() {
    QFETCH(double, value);
    QFETCH(qint32, rounded);
    QFETCH(bool, fits);
    QCOMPARE(RoundToInt32(value), rounded);
    QCOMPARE(RoundsIntoInt32(value), fits);
}

void TestSpeedNumbers::leadingNumber_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("number");
    QTest::newRow("whole") << "64" << 64.0;
    QTest::newRow("decimal point") << "2.75" << 2.75;
    QTest::newRow("followed by text") << "12kb" << 12.0;
    QTest::newRow("followed by a unit") << "77 KB/s" << 77.0;
    QTest::newRow("leading blanks") << "  \t7.5" << 7.5;
    QTest::newRow("negative") << "-5" << -5.0;
    QTest::newRow("plus sign") << "+3" << 3.0;
    QTest::newRow("no leading digit") << ".5" << 0.5;
    QTest::newRow("trailing point") << "5." << 5.0;
    QTest::newRow("second point ends it") << "1.2.3" << 1.2;
    // The point is the only decimal separator, whatever the locale, so the comma stops the number
    // at 1.
    QTest::newRow("comma ends it") << "1,5" << 1.0;
    QTest::newRow("exponent") << "1.5e3" << 1500.0;
    // An exponent without digits is not part of the number: the parser falls back to the 4 before
    // it.
    QTest::newRow("incomplete exponent") << "4e" << 4.0;
    QTest::newRow("incomplete signed exponent") << "4e-x" << 4.0;
    QTest::newRow("letters") << "abc" << 0.0;
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("sign alone") << "-" << 0.0;
    QTest::newRow("point alone") << "." << 0.0;
    QTest::newRow("letter first") << "x12" << 0.0;
    QTest::newRow("other digits") << QString::fromUtf8("\u0663") << 0.0;
    QTest::newRow("beyond a double") << "1e400" << std::numeric_limits<double>::infinity();
    QTest::newRow("below a double") << "-1e400" << -std::numeric_limits<double>::infinity();
    QTest::newRow("too small") << "1e-400" << 0.0;
}

void TestSpeedNumbers::leadingNumber() {
    QFETCH(QString, text);
    QFETCH(double, number);
    // QCOMPARE allows doubles a tiny relative difference, but an expected 0.0 is matched by zero
    // only.
    QCOMPARE(LeadingNumber(text), number);
}

QTEST_GUILESS_MAIN(TestSpeedNumbers)
#include "test_speed_numbers.moc"
