// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The speed-limit rules: the dialog's conversion to KB/s, the limit that saving gives, and
// the two menu captions afterwards.
#include "engine/speed_limit.h"

#include <QtTest>

// Qt Test keeps each column's values as a QVariant, so this type has to be registered before
// addColumn and QFETCH can carry it.
Q_DECLARE_METATYPE(std::optional<qint32>)

class TestSpeedLimit : public QObject {
    Q_OBJECT
  private slots:
    void convertedKbs_data();
    void convertedKbs();
    void limitForAmount_data();
    void limitForAmount();
    void captions_data();
    void captions();
};

// The factors behind the rows are 1 for KB/s, 150 for a CD speed and 1350 for a DVD speed.
void TestSpeedLimit::convertedKbs_data() {
    QTest::addColumn<QString>("amount");
    QTest::addColumn<int>("unit");
    QTest::addColumn<std::optional<qint32>>("kbs");
    QTest::addColumn<QString>("label");
    // An empty optional marks a figure that does not fit in qint32; the label for it falls back to
    // "0 KB/s".
    const std::optional<qint32> beyond;
    QTest::newRow("KB/s") << "64" << int(kUnitKbs) << std::optional<qint32>(64) << "64 KB/s";
    QTest::newRow("CD speed") << "1" << int(kUnitCdSpeed) << std::optional<qint32>(150)
                              << "150 KB/s";
    QTest::newRow("DVD speed") << "1" << int(kUnitDvdSpeed) << std::optional<qint32>(1350)
                               << "1350 KB/s";
    // The fraction must survive until after the multiplication: 0.5 * 150 = 75, while rounding 0.5
    // first would give 0.
    QTest::newRow("half a CD") << "0.5" << int(kUnitCdSpeed) << std::optional<qint32>(75)
                               << "75 KB/s";
    // This row and the next belong together: 2.5 gives 2 and 3.5 gives 4, which neither plain
    // cutting (2 and 3) nor rounding halves up (3 and 4) would produce.
    QTest::newRow("tie to even down")
        << "2.5" << int(kUnitKbs) << std::optional<qint32>(2) << "2 KB/s";
    QTest::newRow("tie to even up")
        << "3.5" << int(kUnitKbs) << std::optional<qint32>(4) << "4 KB/s";
    QTest::newRow("negative") << "-5" << int(kUnitKbs) << std::optional<qint32>(-5) << "-5 KB/s";
    QTest::newRow("number then text")
        << "12kb" << int(kUnitKbs) << std::optional<qint32>(12) << "12 KB/s";
    // Text without a number converts to a real 0, unlike a figure out of range, which converts to
    // no value at all.
    QTest::newRow("not a number") << "abc" << int(kUnitKbs) << std::optional<qint32>(0) << "0 KB/s";
    QTest::newRow("empty") << "" << int(kUnitDvdSpeed) << std::optional<qint32>(0) << "0 KB/s";
    QTest::newRow("largest figure")
        << "2147483647" << int(kUnitKbs) << std::optional<qint32>(2147483647) << "2147483647 KB/s";
    QTest::newRow("figure beyond 32 bits") << "2147483648" << int(kUnitKbs) << beyond << "0 KB/s";
    // The amount itself fits in 32 bits; the product 15000000 * 150 = 2250000000 does not.
    QTest::newRow("CD figure beyond 32 bits")
        << "15000000" << int(kUnitCdSpeed) << beyond << "0 KB/s";
    QTest::newRow("exponent beyond") << "1e10" << int(kUnitKbs) << beyond << "0 KB/s";
    QTest::newRow("beyond a double") << "1e400" << int(kUnitKbs) << beyond << "0 KB/s";
}

void TestSpeedLimit::convertedKbs() {
    QFETCH(QString, amount);
    QFETCH(int, unit);
    QFETCH(std::optional<qint32>, kbs);
    QFETCH(QString, label);
    QCOMPARE(ConvertedKbs(amount, unit), kbs);
    QCOMPARE(ConvertedKbsText(amount, unit), label);
}

// A limit is held as KB/s times 512, the bytes allowed in half a second, so the range is checked
// on that product and not just on the KB/s figure.
void TestSpeedLimit::limitForAmount_data() {
    QTest::addColumn<QString>("amount");
    QTest::addColumn<int>("unit");
    QTest::addColumn<qint32>("limit");
    // 3584 is the result of no amount in the table, so a row that expects it proves that the old
    // limit was kept.
    const qint32 previous = 7 * 512;
    QTest::newRow("64 KB/s") << "64" << int(kUnitKbs) << 64 * 512;
    QTest::newRow("two CD speeds") << "2" << int(kUnitCdSpeed) << 300 * 512;
    QTest::newRow("not a number removes the limit") << "abc" << int(kUnitKbs) << 0;
    QTest::newRow("negative") << "-5" << int(kUnitKbs) << -5 * 512;
    // 4194303 * 512 = 2147483136, which is 511 below the qint32 maximum; one KB/s more gives
    // 2147483648 and overflows.
    QTest::newRow("largest that fits") << "4194303" << int(kUnitKbs) << 4194303 * 512;
    QTest::newRow("one above keeps the old") << "4194304" << int(kUnitKbs) << previous;
    QTest::newRow("smallest that fits") << "-4194304" << int(kUnitKbs) << qint32(-2147483648LL);
    QTest::newRow("one below keeps the old") << "-4194305" << int(kUnitKbs) << previous;
    // 3107 * 1350 = 4194450 KB/s is still a valid qint32, but it is above 4194303, so the
    // multiplication by 512 no longer fits.
    QTest::newRow("DVD product beyond") << "3107" << int(kUnitDvdSpeed) << previous;
    QTest::newRow("figure beyond 32 bits") << "2147483648" << int(kUnitKbs) << previous;
    QTest::newRow("beyond a double") << "-1e400" << int(kUnitKbs) << previous;
}

void TestSpeedLimit::limitForAmount() {
    QFETCH(QString, amount);
    QFETCH(int, unit);
    QFETCH(qint32, limit);
    // The third argument is the limit in force and must equal "previous" in the data function.
    QCOMPARE(LimitForAmount(amount, unit, 7 * 512), limit);
}

void TestSpeedLimit::captions_data() {
    QTest::addColumn<qint32>("limit");
    QTest::addColumn<QString>("indicator");
    QTest::addColumn<QString>("menu");
    QTest::addColumn<bool>("hidden");
    QTest::newRow("no limit") << 0 << QString("Лимит: 0 KB/s")
                              << QString("&Установить лимит скорости...") << true;
    QTest::newRow("64 KB/s") << 64 * 512 << QString("Лимит: 64 KB/s")
                             << QString("&Лимит скорости: 64 KB/s...") << false;
    QTest::newRow("negative") << -5 * 512 << QString("Лимит: -5 KB/s")
                              << QString("&Лимит скорости: -5 KB/s...") << false;
    // 1000 / 512 is 1.95, shown as 1. The negative row below tells cutting from flooring, which
    // would show -2.
    QTest::newRow("cut towards zero")
        << 1000 << QString("Лимит: 1 KB/s") << QString("&Лимит скорости: 1 KB/s...") << false;
    QTest::newRow("negative cut towards zero")
        << -1000 << QString("Лимит: -1 KB/s") << QString("&Лимит скорости: -1 KB/s...") << false;
    // Hiding depends on the limit itself and not on the figure shown: 100 / 512 is cut to 0, yet a
    // limit is set, so the indicator stays.
    QTest::newRow("below one KB/s")
        << 100 << QString("Лимит: 0 KB/s") << QString("&Лимит скорости: 0 KB/s...") << false;
}

void TestSpeedLimit::captions() {
    QFETCH(qint32, limit);
    QFETCH(QString, indicator);
    QFETCH(QString, menu);
    QFETCH(bool, hidden);
    const SpeedLimitCaptions captions = CaptionsForLimit(limit);
    QCOMPARE(captions.indicator, indicator);
    QCOMPARE(captions.menu, menu);
    QCOMPARE(captions.hideIndicator, hidden);
}

QTEST_GUILESS_MAIN(TestSpeedLimit)
#include "test_speed_limit.moc"
