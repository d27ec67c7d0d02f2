// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The speed tick: speed measurement and its text, the progress bar, the top and peak
// speeds, and the quota that a speed limit gives the copy loop per tick.
#include "engine/speed_meter.h"

#include "app/settings_store.h"
#include "engine/speed_numbers.h"
#include "engine/speed_records.h"
#include "test_env.h"

#include <QtTest>

namespace {

// Fixed4 seconds.
constexpr Fixed4 Seconds(double s) {
    // Fixed4 counts ten-thousandths, so half a second is 5000 and a millisecond is 10.
    return Fixed4(s * 10000);
}

// The window as the tick sees it. Once it has a meter, its Yield advances a virtual clock
// by a millisecond and, every 500 ms of it, delivers the speed timer, as the event loop
// would.
class TimerHost : public SpeedMeterHost {
  public:
    // SpeedTick itself yields, so this method is entered again from inside the tick it delivers.
    // That is why lastTimer is set before the call: otherwise the inner call would find the timer
    // still due and recurse without end. tickBytes is recorded before the call too, because the
    // tick clears it.
    void Yield() override {
        events << "yield";
        // Without a meter a yield is just logged and the clock stands still, so a tick started by
        // hand measures exactly the elapsed time it was given.
        if (!meter) return;
        now += Seconds(0.001);
        if (now - lastTimer >= Seconds(0.5)) {
            lastTimer = now;
            ticks << state->tickBytes;
            meter->SpeedTick();
        }
    }
    void SetProgressWidth(int pixels) override { events << QString("width %1").arg(pixels); }
    void SetStatusCaption(const QString& text) override {
        events << "caption";
        caption = text;
    }

    Fixed4 now = Seconds(1000);
    // Initialized from now, so it has to be declared after it.
    Fixed4 lastTimer = now;
    // Must be set before meter is, since Yield reads tickBytes through it; Bench does so in its
    // constructor.
    CopyState* state = nullptr;
    SpeedMeter* meter = nullptr;  // set to let Yield deliver the timer
    QStringList events;
    QString caption;
    QList<double> ticks;  // tickBytes as each timer found it
};

// A copy state, the records and a meter over them, in a private home.
struct Bench {
    // Members are built in the order of declaration: the environment comes first because the
    // records take their path from it and open the settings.
    TestEnv env;
    CopyState state;
    SpeedRecords records{SettingsStore(), env.dataHome() + "top.fmd"};
    TimerHost host;
    // The clock reads host.now at each call, so a test moves time by changing that field. The
    // lambda holds this, so a Bench must stay where it was built.
    SpeedMeter meter{state, records, host, [this] { return host.now; }};

    Bench() {
        host.state = &state;
        // Starts the first interval at the virtual clock's present time.
        state.lastTickTime = host.now;
        state.statusText = "film.avi";
        state.currentFileName = "film.avi";
    }
    // One tick elapsed seconds after the last, with bytes written since.
    void TickAfter(double bytes, Fixed4 elapsed) {
        // Replaces the count and does not add to it, so each call states the whole amount of its
        // own tick.
        state.tickBytes = bytes;
        // Counted from the last tick and not from the present time, so zero or a negative value
        // puts the clock at or before that tick.
        host.now = state.lastTickTime + elapsed;
        meter.SpeedTick();
    }
};

// The copy loop's side of the quota: after each block the counters grow, and while a
// limit is set the loop yields at least once, and again as long as the quota is used up.
void WriteBlockUnderLimit(CopyState& state, SpeedMeterHost& host) {
    state.tickBytes += state.blockSize;
    state.bytesDone += state.blockSize;
    // With no positive limit there is no yield, so the virtual clock does not move and no timer
    // comes.
    if (state.speedLimit <= 0) return;
    state.quotaCounter += state.blockSize;
    // Reaching the limit exactly already closes the quota: with a limit of 8192 and 4096-byte
    // blocks, the second block sets the flag.
    if (state.quotaCounter >= state.speedLimit) state.quotaReached = true;
    // The flag is cleared by SpeedTick, which runs inside Yield. With a host that has no meter,
    // this loop would not end once the quota is reached.
    do {
        host.Yield();
    } while (state.quotaReached);
}

}  // namespace

// The text, trimming and bar-width tests call plain functions directly. The tick tests build a
// fresh Bench and start each tick by hand with TickAfter, while the quota test gives the host its
// meter and lets yields drive the timer.
class TestSpeedMeter : public QObject {
    Q_OBJECT
  private slots:
    void speedText_data();
    void speedText();
    void speedTextUsesTheLocalesDecimalPoint();
    void trimmedSpeed_data();
    void trimmedSpeed();
    void barWidth_data();
    void barWidth();
    void tickMeasures_data();
    void tickMeasures();
    void tickYieldsFirstAndClearsCounters();
    void nonPositiveElapsedMeasuresNothing_data();
    void nonPositiveElapsedMeasuresNothing();
    void topSpeedRaisedOnlyAbove();
    void progressWithoutBytesPerPixelKeepsWidth();
    void limitLetsWholeBlocksThroughPerTick_data();
    void limitLetsWholeBlocksThroughPerTick();
};

void TestSpeedMeter::speedText_data() {
    QTest::addColumn<qint64>("speed");
    QTest::addColumn<QString>("text");
    QTest::newRow("37.5") << qint64(375000) << "37.5";
    QTest::newRow("0.06") << qint64(600) << "0.06";
    QTest::newRow("1184") << qint64(11840000) << "1184";
    // The fixed-point value is beyond 32 bits, so the text must be made from the full qint64.
    QTest::newRow("no thousands separator") << qint64(12345670000) << "1234567";
    QTest::newRow("99.999 kept as 99.99") << TrimmedSpeed(ToFixed4(99.999)) << "99.99";
    QTest::newRow("exactly 100") << TrimmedSpeed(ToFixed4(100.0)) << "100";
    QTest::newRow("0") << qint64(0) << "0";
    // SpeedText shows all four decimals it is given; cutting to two is the work of TrimmedSpeed,
    // which the 99.999 row calls first.
    QTest::newRow("four decimals") << qint64(1) << "0.0001";
}

void TestSpeedMeter::speedText() {
    QFETCH(qint64, speed);
    QFETCH(QString, text);
    QCOMPARE(SpeedText(speed), text);
}

void TestSpeedMeter::speedTextUsesTheLocalesDecimalPoint() {
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    QCOMPARE(SpeedText(375000, russian), QString("37,5"));
    QCOMPARE(SpeedText(11840000, russian), QString("1184"));
    // The decimal point comes from the locale passed in, not from the language of the status text.
    QCOMPARE(SpeedStatusText("Докачиваем film.avi", 375000, QLocale::c()),
             QString("Докачиваем film.avi... [37.5 KB/s]"));
}

void TestSpeedMeter::trimmedSpeed_data() {
    QTest::addColumn<double>("measured");
    QTest::addColumn<qint64>("kept");
    // In ten-thousandths 375699 becomes 375600; rounding would give 375700.
    QTest::newRow("cut, not rounded, to two decimals") << 37.5699 << qint64(375600);
    QTest::newRow("99.999") << 99.999 << qint64(999900);
    // Cutting keeps this at 99.99, so a speed below 100 cannot show as 100.
    QTest::newRow("just below 100") << 99.9999 << qint64(999900);
    QTest::newRow("exactly 100") << 100.0 << qint64(1000000);
    QTest::newRow("from 100 up, the whole part") << 100.9999 << qint64(1000000);
    QTest::newRow("1184.7") << 1184.7 << qint64(11840000);
    QTest::newRow("0.069") << 0.069 << qint64(600);
    QTest::newRow("below a hundredth") << 0.0099 << qint64(0);
}

void TestSpeedMeter::trimmedSpeed() {
    QFETCH(double, measured);
    QFETCH(qint64, kept);
    QCOMPARE(TrimmedSpeed(ToFixed4(measured)), kept);
}

void TestSpeedMeter::barWidth_data() {
    QTest::addColumn<double>("bytesDone");
    QTest::addColumn<qint32>("bytesPerPixel");
    QTest::addColumn<qint32>("width");
    const double gib = 1024.0 * 1024 * 1024;
    const qint32 sixGibPerPixel = qint32(std::nearbyint(6 * gib / 300));  // 21474836
    QTest::newRow("nothing yet") << 0.0 << 1000 << 0;
    // Together with the tie rows this fixes the order of steps: the byte count is rounded to a
    // whole number first, then divided with the remainder dropped. Rounding the quotient would
    // give 3 here, and dropping the fraction of 3.5 would give 3 there.
    QTest::newRow("remainder dropped") << 2999.0 << 1000 << 2;
    QTest::newRow("tie rounds to even, down") << 2.5 << 1 << 2;
    QTest::newRow("tie rounds to even, up") << 3.5 << 1 << 4;
    // From here on the byte counts exceed qint32, so they cannot pass through 32 bits on the way
    // to the division.
    QTest::newRow("2 GiB of 6") << 2 * gib << sixGibPerPixel << 100;
    QTest::newRow("4 GiB of 6") << 4 * gib << sixGibPerPixel << 200;
    QTest::newRow("4 GiB + 1 block of 6") << 4 * gib + 32768 << sixGibPerPixel << 200;
    QTest::newRow("5.99 GiB of 6") << 5.99 * gib << sixGibPerPixel << 299;
    QTest::newRow("all of 6 GiB") << 6 * gib << sixGibPerPixel << 300;
    const qint32 fiveHundredGibPerPixel = qint32(std::nearbyint(500 * gib / 300));
    // 500 GiB / 300 is rounded up to 1789569707 bytes per pixel. 150 pixels would need
    // 268435456050 bytes, 50 more than 250 GiB holds, so the bar shows 149.
    QTest::newRow("250 GiB of 500") << 250 * gib << fiveHundredGibPerPixel << 149;
    QTest::newRow("499 GiB of 500") << 499 * gib << fiveHundredGibPerPixel << 299;
    // The quotient is 512, held at the bar's 300 pixels.
    QTest::newRow("2^40 bytes, largest bytes per pixel") << 1099511627776.0 << 2147483647 << 300;
    // 449 bytes give 1 byte per pixel: the bar stops at its full width.
    QTest::newRow("small file held at full width") << 449.0 << 1 << 300;
}

void TestSpeedMeter::barWidth() {
    QFETCH(double, bytesDone);
    QFETCH(qint32, bytesPerPixel);
    QFETCH(qint32, width);
    QCOMPARE(BarWidthFor(bytesDone, bytesPerPixel), width);
}

void TestSpeedMeter::tickMeasures_data() {
    QTest::addColumn<double>("bytes");
    QTest::addColumn<qint64>("elapsed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<qint32>("peak");
    // 19200 bytes are 18.75 KB, in half a second 37.5 KB/s. The peak is a whole number with ties
    // to even, hence 38.
    QTest::newRow("37.5 KB/s") << 19200.0 << Seconds(0.5) << "37.5" << 38;
    QTest::newRow("99.999 KB/s") << 51199.488 << Seconds(0.5) << "99.99" << 100;
    QTest::newRow("exactly 100 KB/s") << 51200.0 << Seconds(0.5) << "100" << 100;
    QTest::newRow("1184 KB/s") << 606208.0 << Seconds(0.5) << "1184" << 1184;
    QTest::newRow("0.06 KB/s") << 62.0 << Seconds(1) << "0.06" << 0;
    // The speed uses the time that really passed: 35 KB in 0.7 s is 50 KB/s, while a fixed half
    // second would give 70.
    QTest::newRow("late tick, 0.7 s") << 35840.0 << Seconds(0.7) << "50" << 50;
    QTest::newRow("nothing written") << 0.0 << Seconds(0.5) << "0" << 0;
}

void TestSpeedMeter::tickMeasures() {
    QFETCH(double, bytes);
    QFETCH(qint64, elapsed);
    QFETCH(QString, shown);
    QFETCH(qint32, peak);
    Bench bench;
    const Fixed4 start = bench.state.lastTickTime;
    bench.TickAfter(bytes, elapsed);

    QCOMPARE(bench.host.caption, "film.avi... [" + shown + " KB/s]");
    QCOMPARE(SpeedText(bench.state.currentSpeed), shown);
    QCOMPARE(bench.state.elapsedTime, elapsed);
    QCOMPARE(bench.state.filePeakSpeed, peak);
    QCOMPARE(bench.state.lastTickTime, start + elapsed);
    // The top speed was 0: any speed above it is the new record, in whole KB/s.
    const bool raised = bench.state.currentSpeed > 0;
    QCOMPARE(bench.records.TopSpeed(), raised ? peak : 0);
    SettingsStore settings;
    // The default "none" tells a key that was not written from a record saved as 0: the 0.06 KB/s
    // row beats a top speed of 0 and stores "0".
    QCOMPARE(settings.Read("Top2", "none"), raised ? QString::number(peak) : "none");
    QCOMPARE(settings.Read("Top1", "none"), raised ? "film.avi" : "none");
}

void TestSpeedMeter::tickYieldsFirstAndClearsCounters() {
    Bench bench;
    // The quota starts out overdrawn and flagged, so the checks below show that the tick itself
    // clears it.
    bench.state.speedLimit = 512;
    bench.state.quotaCounter = 32768;
    bench.state.quotaReached = true;
    bench.state.bytesPerBarPixel = 100;
    // 15049 / 100 leaves 150 whole pixels.
    bench.state.bytesDone = 15049;
    bench.TickAfter(19200, Seconds(0.5));

    // The list is compared whole, so an extra call or another order fails as well.
    QCOMPARE(bench.host.events, QStringList({"yield", "width 150", "caption"}));
    QCOMPARE(bench.state.barWidth, 150);
    QCOMPARE(bench.state.quotaCounter, 0);
    QVERIFY(!bench.state.quotaReached);
    QCOMPARE(bench.state.tickBytes, 0.0);
}

void TestSpeedMeter::nonPositiveElapsedMeasuresNothing_data() {
    QTest::addColumn<qint64>("elapsed");
    QTest::newRow("clock did not advance") << qint64(0);
    QTest::newRow("clock went back") << -Seconds(86399);
}

void TestSpeedMeter::nonPositiveElapsedMeasuresNothing() {
    QFETCH(qint64, elapsed);
    Bench bench;
    // A speed from an earlier tick, which must survive a tick that has no valid interval to divide
    // by.
    bench.state.currentSpeed = ToFixed4(12.5);
    bench.state.quotaCounter = 4096;
    bench.state.quotaReached = true;
    bench.TickAfter(65536, elapsed);

    QCOMPARE(bench.state.currentSpeed, ToFixed4(12.5));
    QVERIFY(!bench.host.events.contains("caption"));
    QCOMPARE(bench.records.TopSpeed(), 0);
    QCOMPARE(SettingsStore().Read("Top2", "none"), QString("none"));
    // The counters are cleared even when nothing is measured. If the quota flag stayed set, a copy
    // loop waiting on it would be held for another tick.
    QCOMPARE(bench.state.tickBytes, 0.0);
    QCOMPARE(bench.state.quotaCounter, 0);
    QVERIFY(!bench.state.quotaReached);
    // The new time is taken even when it is earlier. Keeping the old one would leave the following
    // intervals non-positive until the clock had caught up.
    QCOMPARE(bench.state.lastTickTime, bench.host.now);
    // The peak still follows the speed that was last measured.
    QCOMPARE(bench.state.filePeakSpeed, 12);

    // The next tick measures normally from the time taken anew.
    bench.TickAfter(19200, Seconds(0.5));
    QCOMPARE(bench.host.caption, QString("film.avi... [37.5 KB/s]"));
}

void TestSpeedMeter::topSpeedRaisedOnlyAbove() {
    Bench bench;
    bench.records.SaveTopSpeed("old.iso", 50);
    bench.state.currentFileName = "slow.bin";
    bench.TickAfter(19200, Seconds(0.5));  // 37.5 KB/s
    QCOMPARE(bench.records.TopSpeed(), 50);
    QCOMPARE(SettingsStore().Read("Top1", ""), QString("old.iso"));

    bench.state.currentFileName = "fast.bin";
    bench.TickAfter(25856, Seconds(0.5));  // 50.5 KB/s: above 50, saved as 50 (ties to even)
    QCOMPARE(bench.records.TopSpeed(), 50);
    // The stored figure is 50 before and after, so the file name is the only sign that a new
    // record was saved. It also shows that the comparison uses the unrounded 50.5.
    QCOMPARE(SettingsStore().Read("Top1", ""), QString("fast.bin"));
    QCOMPARE(bench.state.filePeakSpeed, 50);
}

void TestSpeedMeter::progressWithoutBytesPerPixelKeepsWidth() {
    Bench bench;
    // 100 / 300 rounds to 0 bytes per pixel, which cannot serve as a divisor; the tick keeps the
    // old width and still sends it to the host.
    bench.state.bytesPerBarPixel = 0;  // a file below 150 bytes
    bench.state.barWidth = 17;
    bench.state.bytesDone = 100;
    bench.TickAfter(100, Seconds(0.5));
    QCOMPARE(bench.state.barWidth, 17);
    QVERIFY(bench.host.events.contains("width 17"));
}

// The expected count is the limit divided by the block size, rounded up, because the quota is
// checked after a block is written: for 5000 and 4096 the first block leaves room and the second
// goes past it.
void TestSpeedMeter::limitLetsWholeBlocksThroughPerTick_data() {
    QTest::addColumn<qint32>("limit");
    QTest::addColumn<qint32>("blockSize");
    QTest::addColumn<int>("blocksPerTick");
    QTest::newRow("1 KB/s, 32 KiB blocks: one block") << 512 << 32768 << 1;
    QTest::newRow("limit below one 512-byte block") << 100 << 512 << 1;
    QTest::newRow("64 KB/s, 4 KiB blocks") << 64 * 512 << 4096 << 8;
    QTest::newRow("limit not a multiple of the block") << 5000 << 4096 << 2;
    QTest::newRow("limit exactly two blocks") << 8192 << 4096 << 2;
    QTest::newRow("512 KB/s, 32 KiB blocks") << 512 * 512 << 32768 << 8;
    // Each block costs one yield of a millisecond, so even these 50 blocks use up the quota well
    // within the 500 ms of a tick.
    QTest::newRow("100 KB/s, 1 KiB blocks") << 100 * 512 << 1024 << 50;
}

void TestSpeedMeter::limitLetsWholeBlocksThroughPerTick() {
    QFETCH(qint32, limit);
    QFETCH(qint32, blockSize);
    QFETCH(int, blocksPerTick);
    Bench bench;
    bench.state.speedLimit = limit;
    bench.state.blockSize = blockSize;
    // Switches the host from logging to delivering the timer; from here on the clock moves with
    // each yield.
    bench.host.meter = &bench.meter;
    while (bench.host.ticks.size() < 6) WriteBlockUnderLimit(bench.state, bench.host);

    for (const double bytes : bench.host.ticks) QCOMPARE(bytes, double(blocksPerTick) * blockSize);
    // Whole blocks per 500 ms is the rate: one 32 KiB block per tick is 64 KB/s.
    const double kbs = 2.0 * blocksPerTick * blockSize / 1024;
    // The rate follows the whole blocks and can exceed the limit: two 4096-byte blocks per tick
    // are 16 KB/s, although 5000 bytes per tick is just under 10.
    QCOMPARE(bench.state.currentSpeed, TrimmedSpeed(ToFixed4(kbs)));
}

QTEST_GUILESS_MAIN(TestSpeedMeter)
#include "test_speed_meter.moc"
