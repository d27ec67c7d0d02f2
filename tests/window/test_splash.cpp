// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "window/frm_spl.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QtTest>

namespace {

// Closes the splash with a result of its own when nothing else has closed it in time, so
// that a splash which never closes fails the test instead of hanging it.
constexpr int kWatchdogResult = 77;
void ArmWatchdog(FrmSpl& splash, int milliseconds) {
    QTimer::singleShot(milliseconds, &splash, [&splash] {
        if (splash.isVisible()) splash.done(kWatchdogResult);
    });
}

}  // namespace

class TestSplash : public QObject {
    Q_OBJECT
  private slots:
    void labelsAndSize();
    void closesOnItsTimer();
    void clickClosesAtOnce_data();
    void clickClosesAtOnce();
};

void TestSplash::labelsAndSize() {
    FrmSpl splash("1.99");
    QCOMPARE(splash.objectName(), QString("frmSpl"));
    QCOMPARE(splash.size(), QSize(401, 249));
    QVERIFY(splash.windowFlags().testFlag(Qt::FramelessWindowHint));
    // A splash-screen window is kept off the task bar by the window manager.
    QCOMPARE(splash.windowType(), Qt::SplashScreen);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY((splash.geometry().center() - screen.center()).manhattanLength() <= 1);

    auto* slogan = splash.findChild<QLabel*>("Label8");
    auto* version = splash.findChild<QLabel*>("lblversion");
    QVERIFY(slogan && version);
    QCOMPARE(slogan->text(), QString("Теперь вы можете и это!"));
    QCOMPARE(version->text(), QString("версия 1.99 (ru)"));
    QCOMPARE(slogan->geometry(), QRect(128, 72, 233, 24));
    QCOMPARE(version->geometry(), QRect(11, 226, 110, 16));
    QCOMPARE(slogan->font().pointSizeF(), 14.25);
    QCOMPARE(version->font().pointSizeF(), 9.75);
    QCOMPARE(slogan->palette().color(QPalette::WindowText), QColor(Qt::black));
    QVERIFY(!slogan->autoFillBackground());

    auto* timer = splash.findChild<QTimer*>("Timer1");
    QVERIFY(timer);
    QCOMPARE(timer->interval(), 3000);
}

void TestSplash::closesOnItsTimer() {
    FrmSpl splash("1.00");
    ArmWatchdog(splash, 10000);
    QTimer::singleShot(0, &splash, [&splash] {
        QVERIFY(splash.isVisible());
        QVERIFY(splash.findChild<QTimer*>("Timer1")->isActive());
    });
    QCOMPARE(splash.exec(), int(QDialog::Accepted));  // Timer1 closed it, not the watchdog
    QVERIFY(!splash.isVisible());
    QVERIFY(!splash.findChild<QTimer*>("Timer1")->isActive());
}

void TestSplash::clickClosesAtOnce_data() {
    QTest::addColumn<QString>("target");  // object name of the widget clicked; "" = window
    QTest::addColumn<QPoint>("at");
    QTest::newRow("window") << QString() << QPoint(60, 140);
    QTest::newRow("Label8") << QString("Label8") << QPoint(10, 10);
    QTest::newRow("lblversion") << QString("lblversion") << QPoint(5, 5);
}

void TestSplash::clickClosesAtOnce() {
    QFETCH(QString, target);
    QFETCH(QPoint, at);
    FrmSpl splash("1.00");
    QSignalSpy accepted(&splash, &QDialog::accepted);
    splash.open();
    QVERIFY(QTest::qWaitForWindowExposed(&splash));
    QVERIFY(splash.findChild<QTimer*>("Timer1")->isActive());

    QWidget* clicked = target.isEmpty() ? &splash : splash.findChild<QWidget*>(target);
    QTest::mouseClick(clicked, Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(accepted.count(), 1);  // at once, without waiting for Timer1
    QVERIFY(!splash.isVisible());
    QVERIFY(!splash.findChild<QTimer*>("Timer1")->isActive());
}

QTEST_MAIN(TestSplash)
#include "test_splash.moc"
