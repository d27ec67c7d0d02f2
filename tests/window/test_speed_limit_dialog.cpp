// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The speed-limit dialog, typed into and clicked as a user would.
#include "engine/speed_limit.h"
#include "window/frm_lim.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include "window/title_width.h"

namespace {

// Drives a real FrmLim with simulated keys and clicks, then checks its widgets, its result code
// and the limit it reports. Limits are integers counting 512 per KB/s, so 64 KB/s is 32768, while
// the label shows KB/s whatever unit is chosen. The tests find controls by object name, choose a
// unit, type an amount, click a button and read SpeedLimit(). The unit must come before the
// amount, because changing the unit resets the amount to 1. The last test goes through the
// blocking Edit() call and works the dialog from a timer.
template <typename T>
T* Control(QWidget* window, const char* name) {
    T* control = window->findChild<T*>(name);
    // qFatal ends the whole test program, so callers can use the returned pointer without checking
    // it.
    if (!control) qFatal("no control %s", name);
    return control;
}

QLineEdit* Text1(QWidget* w) {
    return Control<QLineEdit>(w, "Text1");
}
QComboBox* Combo1(QWidget* w) {
    return Control<QComboBox>(w, "Combo1");
}
QString Converted(QWidget* w) {
    return Control<QLabel>(w, "lblKBS")->text();
}
void Click(QWidget* w, const char* button) {
    QTest::mouseClick(Control<QPushButton>(w, button), Qt::LeftButton);
}

// Chooses a unit from the list with the keyboard, as a user would.
void ChooseUnit(QWidget* w, int index) {
    // The index must be a row of the list: at either end the arrow key stops moving the selection,
    // and the loop would never finish.
    QComboBox* combo = Combo1(w);
    combo->setFocus();
    while (combo->currentIndex() < index) QTest::keyClick(combo, Qt::Key_Down);
    while (combo->currentIndex() > index) QTest::keyClick(combo, Qt::Key_Up);
}

// Replaces the amount: the dialog selects the whole text, so typing overwrites it.
void Type(QWidget* w, const QString& text) {
    Text1(w)->selectAll();
    QTest::keyClicks(Text1(w), text);
}

}  // namespace

// Qt Test runs the private slots in order and calls a slot once per row of the table built by its
// namesake ending in _data. Every test builds its own dialog, so no state passes between them.
class TestSpeedLimitDialog : public QObject {
    Q_OBJECT
  private slots:
    void loadShowsTheLimit_data();
    void loadShowsTheLimit();
    void windowLooks();
    void typedAmountIsSaved_data();
    void typedAmountIsSaved();
    void choosingAUnitResetsTheAmount_data();
    void choosingAUnitResetsTheAmount();
    void resetRemovesTheLimit();
    void closingWithoutSavingKeepsTheLimit_data();
    void closingWithoutSavingKeepsTheLimit();
    void enterSaves();
    void editRunsModallyAndGivesTheLimit();
};

void TestSpeedLimitDialog::loadShowsTheLimit_data() {
    QTest::addColumn<qint32>("limit");
    QTest::addColumn<QString>("amount");
    QTest::newRow("no limit") << 0 << "0";
    QTest::newRow("64 KB/s") << 64 * 512 << "64";
    // 1000 / 512 is about 1.95, which shows as 1; rounding to the nearest would give 2.
    QTest::newRow("cut towards zero") << 1000 << "1";
    QTest::newRow("negative") << -5 * 512 << "-5";
}

void TestSpeedLimitDialog::loadShowsTheLimit() {
    QFETCH(qint32, limit);
    QFETCH(QString, amount);
    FrmLim dialog(limit);
    dialog.show();
    QCOMPARE(Text1(&dialog)->text(), amount);
    // The whole amount starts out selected, so the first key a user types replaces it.
    QCOMPARE(Text1(&dialog)->selectedText(), amount);
    QCOMPARE(Combo1(&dialog)->currentText(), QString("KB/s"));
    QCOMPARE(Converted(&dialog), amount + " KB/s");
}

void TestSpeedLimitDialog::windowLooks() {
    FrmLim dialog(0);
    dialog.show();
    QCOMPARE(dialog.objectName(), QString("frmLim"));
    QCOMPARE(dialog.windowTitle(), QString("Установить лимит скорости"));
    // Wide enough for the window manager to show the title whole, still of a fixed size.
    QVERIFY2(dialog.width() >= TitleBarWidth(dialog), qPrintable(QString::number(dialog.width())));
    const Qt::WindowFlags flags = dialog.windowFlags();
    // Qt::Tool is made of several bits shared with other window types, so the type is masked out
    // and compared whole rather than tested as a flag.
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);
    QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    QStringList units;
    for (int i = 0; i < Combo1(&dialog)->count(); ++i) units << Combo1(&dialog)->itemText(i);
    // The order matters as well as the texts: the other tests choose units by index, 0 to 2.
    QCOMPARE(units, QStringList({"KB/s", "x CD-speed", "x DVD-speed"}));
    QCOMPARE(Control<QLabel>(&dialog, "lblSp")->text(),
             QString("Точность лимитатора зависит от размера блока."));
    QCOMPARE(Control<QPushButton>(&dialog, "Command1")->text(), QString("Сохранить"));
    QCOMPARE(Control<QPushButton>(&dialog, "Command2")->text(), QString("Сбросить"));
    QCOMPARE(Control<QPushButton>(&dialog, "Command3")->text(), QString("Отмена"));
    // Being the default button is what lets Enter in the amount field save, as enterSaves expects.
    QVERIFY(Control<QPushButton>(&dialog, "Command1")->isDefault());
    QVERIFY(Text1(&dialog)->alignment() & Qt::AlignHCenter);
    const QRect screen = dialog.screen()->availableGeometry();
    // One pixel of slack, since the centre of a rectangle with an even side is rounded to a whole
    // pixel.
    QVERIFY(qAbs(dialog.frameGeometry().center().x() - screen.center().x()) <= 1);
    QVERIFY(qAbs(dialog.frameGeometry().center().y() - screen.center().y()) <= 1);
}

void TestSpeedLimitDialog::typedAmountIsSaved_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("unit");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<qint32>("limit");
    // Must equal the limit typedAmountIsSaved opens the dialog with, or the rows that keep the old
    // limit fail.
    const qint32 previous = 9 * 512;
    QTest::newRow("KB/s") << "64" << 0 << "64 KB/s" << 64 * 512;
    // A half goes to the even neighbour, so 2.5 becomes 2 and not 3.
    QTest::newRow("tie to even") << "2.5" << 0 << "2 KB/s" << 2 * 512;
    QTest::newRow("CD speeds") << "2" << 1 << "300 KB/s" << 300 * 512;
    QTest::newRow("DVD speeds") << "3" << 2 << "4050 KB/s" << 4050 * 512;
    QTest::newRow("negative amount") << "-5" << 0 << "-5 KB/s" << -5 * 512;
    // Text that is no number counts as 0 and is saved as such, unlike the figures too large below,
    // which leave the old limit alone.
    QTest::newRow("not a number") << "abc" << 0 << "0 KB/s" << 0;
    QTest::newRow("number then text") << "12 KB" << 0 << "12 KB/s" << 12 * 512;
    // 4194303 * 512 is 2147483136, the last whole KB/s whose limit fits in a qint32.
    QTest::newRow("largest limit") << "4194303" << 0 << "4194303 KB/s" << 4194303 * 512;
    QTest::newRow("limit beyond 32 bits keeps the old")
        << "4194304" << 0 << "4194304 KB/s" << previous;
    // Here the KB/s figure itself does not fit, so the label falls back to 0, yet saving must not
    // store that 0. In the row above the figure fits and is shown; just its product with 512,
    // 2147483648, is one too large.
    QTest::newRow("figure beyond 32 bits keeps the old")
        << "99999999999" << 0 << "0 KB/s" << previous;
    // 2000000 * 1350 is 2700000000, above 2147483647, so the overflow comes from the unit and not
    // from the typed number.
    QTest::newRow("DVD figure beyond 32 bits") << "2000000" << 2 << "0 KB/s" << previous;
}

void TestSpeedLimitDialog::typedAmountIsSaved() {
    QFETCH(QString, typed);
    QFETCH(int, unit);
    QFETCH(QString, shown);
    QFETCH(qint32, limit);
    FrmLim dialog(9 * 512);
    dialog.show();
    // Done before typing, because a change of unit would replace the typed amount with 1.
    if (unit != 0) ChooseUnit(&dialog, unit);
    Type(&dialog, typed);
    QCOMPARE(Text1(&dialog)->text(), typed);
    QCOMPARE(Converted(&dialog), shown);
    Click(&dialog, "Command1");
    // Accepted is expected for the overflowing rows too: the dialog closes as saved but reports
    // the limit it was opened with.
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.SpeedLimit(), limit);
}

void TestSpeedLimitDialog::choosingAUnitResetsTheAmount_data() {
    QTest::addColumn<int>("unit");
    QTest::addColumn<QString>("shown");
    QTest::newRow("x CD-speed") << 1 << "150 KB/s";
    QTest::newRow("x DVD-speed") << 2 << "1350 KB/s";
}

void TestSpeedLimitDialog::choosingAUnitResetsTheAmount() {
    QFETCH(int, unit);
    QFETCH(QString, shown);
    FrmLim dialog(64 * 512);
    dialog.show();
    ChooseUnit(&dialog, unit);
    QCOMPARE(Text1(&dialog)->text(), QString("1"));
    QCOMPARE(Text1(&dialog)->selectedText(), QString("1"));
    QCOMPARE(Converted(&dialog), shown);
    // Back to KB/s: the amount is reset again and converted in the new unit.
    ChooseUnit(&dialog, 0);
    QCOMPARE(Text1(&dialog)->text(), QString("1"));
    QCOMPARE(Converted(&dialog), QString("1 KB/s"));
}

void TestSpeedLimitDialog::resetRemovesTheLimit() {
    FrmLim dialog(64 * 512);
    dialog.show();
    // Leaves an unsaved amount in the field, to show that the reset button gives 0 and not 100 *
    // 512.
    Type(&dialog, "100");
    Click(&dialog, "Command2");
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.SpeedLimit(), 0);
}

void TestSpeedLimitDialog::closingWithoutSavingKeepsTheLimit_data() {
    QTest::addColumn<bool>("byEscape");
    QTest::newRow("Отмена") << false;
    QTest::newRow("Esc") << true;
}

void TestSpeedLimitDialog::closingWithoutSavingKeepsTheLimit() {
    QFETCH(bool, byEscape);
    FrmLim dialog(64 * 512);
    dialog.show();
    Type(&dialog, "100");
    if (byEscape)
        QTest::keyClick(Text1(&dialog), Qt::Key_Escape);
    else
        Click(&dialog, "Command3");
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    // Rejected is also the result a QDialog starts with, so this check is what proves that the
    // dialog really closed.
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.SpeedLimit(), 64 * 512);
}

void TestSpeedLimitDialog::enterSaves() {
    FrmLim dialog(0);
    dialog.show();
    Type(&dialog, "128");
    QTest::keyClick(Text1(&dialog), Qt::Key_Return);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.SpeedLimit(), 128 * 512);
}

void TestSpeedLimitDialog::editRunsModallyAndGivesTheLimit() {
    QWidget owner;
    owner.show();
    bool wasModal = false;
    // Queued before Edit() is called, because Edit() blocks; the timer fires inside the dialog's
    // own event loop. The dialog is found as a child of the owner.
    QTimer::singleShot(0, [&] {
        FrmLim* dialog = owner.findChild<FrmLim*>();
        wasModal = dialog && QApplication::activeModalWidget() == dialog;
        ChooseUnit(dialog, 1);
        Type(dialog, "3");
        Click(dialog, "Command1");
    });
    qint32 limit = 0;
    QVERIFY(FrmLim::Edit(&owner, limit));
    QVERIFY(wasModal);
    // 3 x CD-speed is 3 * 150 = 450 KB/s, written back through the limit argument.
    QCOMPARE(limit, 450 * 512);
    const SpeedLimitCaptions captions = CaptionsForLimit(limit);
    QCOMPARE(captions.indicator, QString("Лимит: 450 KB/s"));
    QCOMPARE(captions.menu, QString("&Лимит скорости: 450 KB/s..."));

    // A second run that is cancelled must return false and leave the caller's 450 * 512 as it was.
    QTimer::singleShot(0, [&] { Click(owner.findChild<FrmLim*>(), "Command3"); });
    QVERIFY(!FrmLim::Edit(&owner, limit));
    QCOMPARE(limit, 450 * 512);
}

QTEST_MAIN(TestSpeedLimitDialog)
#include "test_speed_limit_dialog.moc"
