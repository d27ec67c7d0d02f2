// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The "TOP 5 FILES!" window: what it shows and how it looks.
#include "window/frm_top5.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QtTest>

namespace {

// Checks the FrmTop5 window against the table it is built from: label texts, row stripes,
// shortening of long names, window flags and modal behaviour. Labels are found by object names
// that carry the row number, such as lblname0 and spd0, so row i of the table is compared with the
// widgets ending in i. Colours are read from a rendered image of the window, not just from its
// palette. Most tests construct the window directly, while the last one goes through the blocking
// ShowTop5() and closes the window from a timer.
QLabel* Label(QWidget* window, const QString& name) {
    QLabel* label = window->findChild<QLabel*>(name);
    if (!label) qFatal("no label %s", qPrintable(name));
    return label;
}

// The colour actually painted at the middle of a child, left of its text.
QColor PaintedColor(QWidget* window, QWidget* child) {
    // grab() renders the window with its children into a pixmap, so the result does not depend on
    // other windows covering it.
    const QImage image = window->grab().toImage();
    const QPoint at = child->mapTo(window, QPoint(2, child->height() / 2));
    // The image is in device pixels while the point is in logical ones; at a ratio of 2, the point
    // (2, 10) is read at (4, 20).
    return image.pixelColor(at * image.devicePixelRatio());
}

}  // namespace

class TestTop5Window : public QObject {
    Q_OBJECT
  private slots:
    void labelsShowTheTable();
    void defaultRowsAreShown();
    void longNameIsShortenedWithItsTooltip();
    void stripesAndColours();
    void windowLooks();
    void showTop5IsModalAndClosesByItsCloseBox();
};

void TestTop5Window::labelsShowTheTable() {
    // Awkward rows on purpose: a non-Latin name, an empty name, a space, a zero and a negative
    // speed. All must appear unchanged and in the given order.
    const TopTable table = {
        {{"Фильм.avi", 9000}, {"b.iso", 4000}, {"", 3000}, {"d d.txt", 0}, {"e", -1}}};
    FrmTop5 window(table);
    window.show();
    for (int i = 0; i < kTopRows; ++i) {
        QCOMPARE(Label(&window, QString("lblname%1").arg(i))->text(), table[i].name);
        QCOMPARE(Label(&window, QString("spd%1").arg(i))->text(), QString::number(table[i].speed));
        QVERIFY(Label(&window, QString("lblname%1").arg(i))->alignment() & Qt::AlignHCenter);
        QVERIFY(Label(&window, QString("spd%1").arg(i))->alignment() & Qt::AlignHCenter);
    }
    // Rows from top to bottom.
    for (int i = 1; i < kTopRows; ++i)
        QVERIFY(Label(&window, QString("lblname%1").arg(i))->mapTo(&window, QPoint()).y() >
                Label(&window, QString("lblname%1").arg(i - 1))->mapTo(&window, QPoint()).y());
}

void TestTop5Window::defaultRowsAreShown() {
    FrmTop5 window(DefaultTopTable());
    // The first and last rows are checked, which also catches a table shown in reverse.
    QCOMPARE(Label(&window, "lblname0")->text(), QString("user.dat"));
    QCOMPARE(Label(&window, "spd0")->text(), QString("5000"));
    QCOMPARE(Label(&window, "lblname4")->text(), QString("autoexec.bat"));
    QCOMPARE(Label(&window, "spd4")->text(), QString("200"));
}

void TestTop5Window::longNameIsShortenedWithItsTooltip() {
    TopTable table = DefaultTopTable();
    // 304 characters, far too wide for the label. The window is never shown here, so the
    // shortening must already be done when the constructor returns.
    table[1].name = QString(300, u'x') + ".bin";
    FrmTop5 window(table);
    QLabel* name = Label(&window, "lblname1");
    QVERIFY(name->text() != table[1].name);
    QVERIFY(name->fontMetrics().horizontalAdvance(name->text()) <= name->width());
    QCOMPARE(name->toolTip(), table[1].name);
    // A name that fits gets no tooltip; the full text is offered just where it was cut.
    QVERIFY(Label(&window, "lblname0")->toolTip().isEmpty());
}

void TestTop5Window::stripesAndColours() {
    FrmTop5 window(DefaultTopTable());
    window.show();
    QCOMPARE(FrmTop5::StripeColor(0), QColor(224, 224, 224));
    QCOMPARE(FrmTop5::StripeColor(1), QColor(255, 255, 255));
    for (int i = 0; i < kTopRows; ++i) {
        QWidget* stripe = window.findChild<QWidget*>(QString("stripe%1").arg(i));
        QVERIFY(stripe);
        // Rows 0, 2 and 4 are grey, rows 1 and 3 white. The colours are written out instead of
        // taken from StripeColor(), so the painting is checked independently of it.
        const QColor expected = i % 2 == 0 ? QColor(224, 224, 224) : QColor(Qt::white);
        QCOMPARE(PaintedColor(&window, stripe), expected);
        // The name label must be a child of its stripe, which keeps the two together when the
        // stripe moves.
        QVERIFY(Label(&window, QString("lblname%1").arg(i))->parentWidget() == stripe);
    }
    QCOMPARE(PaintedColor(&window, Label(&window, "lblFilename")), QColor(Qt::black));
    const QImage image = window.grab().toImage();
    // The corner pixel lies outside the stripes and shows the window's own background.
    QCOMPARE(image.pixelColor(0, 0), QColor(Qt::black));
    QCOMPARE(Label(&window, "lblFilename")->text(), QString("Filename"));
    QCOMPARE(Label(&window, "lblTopSpeed")->text(), QString("Top Speed"));
    QCOMPARE(Label(&window, "lblFilename")->palette().color(QPalette::WindowText),
             QColor(Qt::white));
    QCOMPARE(Label(&window, "lblTopSpeed")->palette().color(QPalette::WindowText),
             QColor(Qt::white));
    // The headings stand over their columns.
    QVERIFY(qAbs(Label(&window, "lblFilename")->geometry().center().x() -
                 Label(&window, "lblname0")
                     ->mapTo(&window, Label(&window, "lblname0")->rect().center())
                     .x()) <= 1);
}

void TestTop5Window::windowLooks() {
    FrmTop5 window(DefaultTopTable());
    window.show();
    QCOMPARE(window.objectName(), QString("frmTOP5"));
    QCOMPARE(window.windowTitle(), QString("TOP 5 FILES!"));
    QCOMPARE(window.windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    QVERIFY(
        !(window.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    // Equal minimum and maximum sizes mean the user cannot resize the window.
    QCOMPARE(window.minimumSize(), window.maximumSize());
    const QRect screen = window.screen()->availableGeometry();
    QVERIFY(qAbs(window.frameGeometry().center().x() - screen.center().x()) <= 1);
    // With no button inside the window, closing is left to the window itself, as the next test
    // does.
    QVERIFY(window.findChildren<QAbstractButton*>().isEmpty());
}

void TestTop5Window::showTop5IsModalAndClosesByItsCloseBox() {
    QWidget owner;
    owner.show();
    QString shownName;
    bool modal = false;
    // Must be queued before ShowTop5(), which does not return until the window closes; the lambda
    // runs inside its event loop. The results are stored in outer variables and checked
    // afterwards.
    QTimer::singleShot(0, [&] {
        FrmTop5* window = owner.findChild<FrmTop5*>();
        modal = window && QApplication::activeModalWidget() == window;
        shownName = Label(window, "lblname0")->text();
        // Without this call ShowTop5() would keep waiting and the test would hang.
        window->close();  // what the close box does
    });
    FrmTop5::ShowTop5(&owner, DefaultTopTable());
    QVERIFY(modal);
    QCOMPARE(shownName, QString("user.dat"));
}

// Supplies main() with a QApplication, which widgets need. The moc file is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestTop5Window)
#include "test_top5_window.moc"
