// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The part copier's window: its controls, the path box, the range boxes with their hex
// entry and size label, and the part list commands.

#include "look/images.h"
#include "slicer/frm_rs.h"
#include "slicer_window_driver.h"

#include <QScreen>
#include <QScrollBar>

class TestFrmRs : public QObject {
    Q_OBJECT
  private slots:
    void windowAndCaptions();
    void opensCentred();
    void entriesShownWhole_data();
    void entriesShownWhole();
    void pathBox_data();
    void pathBox();
    void hexEntry_data();
    void hexEntry();
    void partSizeLabel_data();
    void partSizeLabel();
    void addRange_data();
    void addRange();
    void noFileFoundStillAdds();
    void removeSelectedAndAll();
    void tabInReadingOrder();
    void escapeCloses();
};

void TestFrmRs::windowAndCaptions() {
    FrmRs window(QString{});
    window.show();
    QCOMPARE(window.objectName(), QString("frmRs"));
    QCOMPARE(window.windowTitle(), QString("Copy Part of file"));
    // The program's own icon, not the window system's generic one.
    QCOMPARE(window.windowIcon().pixmap(32).toImage(), FerrymaxIcon().pixmap(32).toImage());
    QCOMPARE(window.minimumSize(), window.maximumSize());
    QVERIFY(!(window.windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(window.windowFlags() & Qt::WindowMaximizeButtonHint));
    QCOMPARE(Control<QLineEdit>(window, "Text1")->text(), QString());
    QCOMPARE(Control<QLineEdit>(window, "tent0")->text(), QString("1"));
    QCOMPARE(Control<QLineEdit>(window, "tent1")->text(), QString("1"));
    QCOMPARE(LabelText(window, "Label2"), QString("Файл начинается с 1"));
    QCOMPARE(LabelText(window, "Label3"), QString("Для ввода в HEX буква H"));
    QCOMPARE(LabelText(window, "Label4"), QString(" Делать часть с"));
    QCOMPARE(LabelText(window, "Label5"), QString(" по"));
    QCOMPARE(LabelText(window, "Label6"), QString());
    QCOMPARE(Status(window), QString());
    QCOMPARE(Control<QPushButton>(window, "Command3")->text(), QString("Ok"));
    QCOMPARE(Control<QPushButton>(window, "Command1")->text(), QString("Очистить часть"));
    QCOMPARE(Control<QPushButton>(window, "Command4")->text(), QString("Очистить все части"));
    QCOMPARE(Control<QPushButton>(window, "Command2")->text(), QString("Начать деление"));
    QVERIFY(Control<QPushButton>(window, "Command2")->font().bold());
    QVERIFY(!Control<QLabel>(window, "Label2")->isEnabled());
    QVERIFY(!Control<QLabel>(window, "Label3")->isEnabled());
}

// The window opens with its centre on the screen's centre, at the size its layout gives it
// and with the frame the window system puts around it.
void TestFrmRs::opensCentred() {
    TestEnv env;
    WriteTestFile(env.root() + "/data.bin", PatternBytes(10));
    FrmRs window(env.root() + "/data.bin");
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.frameGeometry().center(), window.screen()->availableGeometry().center());
}

// Every entry shows whole, its last digit included, also beside the vertical scroll bar
// of a long list: nothing is left to scroll sideways.
void TestFrmRs::entriesShownWhole_data() {
    QTest::addColumn<qint64>("first");
    QTest::addColumn<qint64>("last");
    QTest::newRow("one byte") << qint64(1) << qint64(1);
    QTest::newRow("above 4 GiB") << qint64(4294967296) << qint64(4294967300);
    QTest::newRow("5 GB at 1 TiB") << qint64(1099511627776) << qint64(1104511627776);
    QTest::newRow("from 1 to the last 64-bit byte") << qint64(1) << qint64(9223372036854775807);
    QTest::newRow("every number of 19 digits")
        << qint64(4611686018427387904) << qint64(9223372036854775807);
}

void TestFrmRs::entriesShownWhole() {
    QFETCH(qint64, first);
    QFETCH(qint64, last);
    FrmRs window(QString{});
    for (int i = 0; i < 40; ++i) AddRange(window, 1, 1);
    AddRange(window, first, last);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* list = Control<QListWidget>(window, "List1");
    QListWidgetItem* entry = list->item(list->count() - 1);
    QCOMPARE(entry->text(), "from " + QString::number(first) + " to " + QString::number(last) +
                                " with size " + QString::number(last - first + 1));
    list->scrollToItem(entry);
    QVERIFY(list->verticalScrollBar()->isVisible());
    const QRect shown = list->visualItemRect(entry);
    QVERIFY2(list->viewport()->rect().contains(shown),
             qPrintable(QString("entry %1 wide, list shows %2")
                            .arg(shown.width())
                            .arg(list->viewport()->width())));
    QCOMPARE(list->horizontalScrollBar()->maximum(), 0);
}

// What the status line shows for the text of the path box ("@" stands for the test's folder).
void TestFrmRs::pathBox_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("status");
    QTest::newRow("file") << "@/data.bin"
                          << "1234 байт";
    QTest::newRow("file with blanks") << "@/my data file.bin"
                                      << "77 байт";
    QTest::newRow("empty file") << "@/empty.bin"
                                << "0 байт";
    QTest::newRow("missing") << "@/nothing.bin"
                             << "Файл не найден";
    QTest::newRow("folder") << "@/"
                            << "Файл не найден";
    QTest::newRow("blank") << " "
                           << "Файл не найден";
}

void TestFrmRs::pathBox() {
    QFETCH(QString, path);
    QFETCH(QString, status);
    TestEnv env;
    const QString folder = env.makeFolder("files");
    WriteTestFile(folder + "/data.bin", PatternBytes(1234));
    WriteTestFile(folder + "/my data file.bin", PatternBytes(77));
    WriteTestFile(folder + "/empty.bin", QByteArray());
    FrmRs window(path.replace("@", folder));
    QCOMPARE(Control<QLineEdit>(window, "Text1")->text(), path);
    QCOMPARE(Status(window), status);
    // Typing another path changes it again.
    Control<QLineEdit>(window, "Text1")->setText(folder + "/data.bin");
    QCOMPARE(Status(window), QString("1234 байт"));
}

// Typed into the last-byte box (the first box holds 1): the text the box ends up with and
// the size label.
void TestFrmRs::hexEntry_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("label");
    QTest::newRow("1Fh") << "1Fh"
                         << "31"
                         << "Part size: 31";
    QTest::newRow("1fH") << "1fH"
                         << "31"
                         << "Part size: 31";
    QTest::newRow("lone h") << "h"
                            << "0"
                            << "no part size";
    QTest::newRow("no hex digits") << "xyzh"
                                   << "0"
                                   << "no part size";
    QTest::newRow("digits then others") << "2Gh"
                                        << "2"
                                        << "Part size: 2";
    QTest::newRow("FFFFFFFFh") << "FFFFFFFFh"
                               << "-1"
                               << "no part size";
    QTest::newRow("80000000h") << "80000000h"
                               << "-2147483648"
                               << "no part size";
    QTest::newRow("7FFFFFFFh") << "7FFFFFFFh"
                               << "2147483647"
                               << "Part size: 2147483647";
    QTest::newRow("leading zeros") << "000000001Fh"
                                   << "31"
                                   << "Part size: 31";
    // Digits count as written: a leading zero makes a 9-digit number, read in 64 bits.
    QTest::newRow("0FFFFFFFFh") << "0FFFFFFFFh"
                                << "4294967295"
                                << "Part size: 4294967295";
    QTest::newRow("080000000h") << "080000000h"
                                << "2147483648"
                                << "Part size: 2147483648";
    QTest::newRow("16 digits, zeros first") << "00000000FFFFFFFFh"
                                            << "4294967295"
                                            << "Part size: 4294967295";
    QTest::newRow("17 digits, zero first") << "07FFFFFFFFFFFFFFFh"
                                           << "9223372036854775807"
                                           << "Part size: 9223372036854775807";
    QTest::newRow("17 digits, beyond 64 bits") << "0FFFFFFFFFFFFFFFFh"
                                               << "0"
                                               << "no part size";
    QTest::newRow("22 digits, mostly zeros") << "000000000000000000001Fh"
                                             << "31"
                                             << "Part size: 31";
    QTest::newRow("9 digits read in 64 bits") << "100000000h"
                                              << "4294967296"
                                              << "Part size: 4294967296";
    QTest::newRow("16 digits, top bit set") << "FFFFFFFFFFFFFFFFh"
                                            << "-1"
                                            << "no part size";
    QTest::newRow("16 digits") << "7FFFFFFFFFFFFFFFh"
                               << "9223372036854775807"
                               << "Part size: 9223372036854775807";
    QTest::newRow("17 digits") << "10000000000000000h"
                               << "0"
                               << "no part size";
}

void TestFrmRs::hexEntry() {
    QFETCH(QString, typed);
    QFETCH(QString, text);
    QFETCH(QString, label);
    FrmRs window(QString{});
    auto* box = Control<QLineEdit>(window, "tent1");
    box->clear();
    QTest::keyClicks(box, typed);
    QCOMPARE(box->text(), text);
    QCOMPARE(LabelText(window, "Label6"), label);
}

void TestFrmRs::partSizeLabel_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("label");
    QTest::newRow("1 to 10") << "1"
                             << "10"
                             << "Part size: 10";
    QTest::newRow("5 to 5") << "5"
                            << "5"
                            << "Part size: 1";
    QTest::newRow("reversed") << "5"
                              << "4"
                              << "no part size";
    QTest::newRow("last 0") << "1"
                            << "0"
                            << "no part size";
    QTest::newRow("last empty") << "1"
                                << ""
                                << "no part size";
    QTest::newRow("first not a number") << "abc"
                                        << "10"
                                        << "no part size";
    QTest::newRow("first with trailing text") << "3x"
                                              << "10"
                                              << "no part size";
    QTest::newRow("first empty") << ""
                                 << "10"
                                 << "no part size";
    QTest::newRow("last with trailing text") << "1"
                                             << "10abc"
                                             << "Part size: 10";
    QTest::newRow("fraction, tie to even") << "1.5"
                                           << "3"
                                           << "Part size: 2";
    QTest::newRow("fraction rounds up") << "1.4"
                                        << "3"
                                        << "Part size: 3";
    QTest::newRow("above 4 GiB") << "4294967297"
                                 << "5368709120"
                                 << "Part size: 1073741824";
    QTest::newRow("beyond 64 bits") << "1"
                                    << "1e30"
                                    << "no part size";
}

void TestFrmRs::partSizeLabel() {
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(QString, label);
    FrmRs window(QString{});
    SetRange(window, first, last);
    QCOMPARE(LabelText(window, "Label6"), label);
}

// Ok with the two boxes: the entry added, or none.
void TestFrmRs::addRange_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("entry");
    QTest::newRow("1 to 1") << "1"
                            << "1"
                            << "from 1 to 1 with size 1";
    QTest::newRow("10 to 20") << "10"
                              << "20"
                              << "from 10 to 20 with size 11";
    QTest::newRow("5 to 4") << "5"
                            << "4"
                            << "";
    QTest::newRow("first 0") << "0"
                             << "4"
                             << "";
    QTest::newRow("negative first") << "-3"
                                    << "4"
                                    << "";
    QTest::newRow("not a number") << "abc"
                                  << "4"
                                  << "";
    QTest::newRow("numbers with trailing text") << " 7 "
                                                << "9z"
                                                << "from 7 to 9 with size 3";
    QTest::newRow("tie to even down") << "2.5"
                                      << "4"
                                      << "from 2 to 4 with size 3";
    QTest::newRow("tie to even up") << "3.5"
                                    << "4"
                                    << "from 4 to 4 with size 1";
    QTest::newRow("exponent") << "1"
                              << "1e3"
                              << "from 1 to 1000 with size 1000";
    QTest::newRow("above 4 GiB") << "4294967296"
                                 << "4294967300"
                                 << "from 4294967296 to 4294967300 with size 5";
    QTest::newRow("largest 64-bit")
        << "1"
        << "9223372036854775807"
        << "from 1 to 9223372036854775807 with size 9223372036854775807";
    QTest::newRow("beyond 64 bits") << "1"
                                    << "9223372036854775808"
                                    << "";
    QTest::newRow("inf is no number") << "1"
                                      << "inf"
                                      << "";
}

void TestFrmRs::addRange() {
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(QString, entry);
    FrmRs window(QString{});
    SetRange(window, first, last);
    Press(window, "Command3");
    QCOMPARE(ListTexts(window), entry.isEmpty() ? QStringList{} : QStringList{entry});
}

void TestFrmRs::noFileFoundStillAdds() {
    TestEnv env;
    FrmRs window(env.root() + "/missing.bin");
    QCOMPARE(Status(window), QString("Файл не найден"));
    AddRange(window, 1, 1);
    QCOMPARE(Status(window), QString("-1 байт   1 частей"));
    Press(window, "Command3");  // the same range may be added twice
    QCOMPARE(ListTexts(window),
             QStringList({"from 1 to 1 with size 1", "from 1 to 1 with size 1"}));
    QCOMPARE(Status(window), QString("-1 байт   2 частей"));
    Press(window, "Command2");
    QCOMPARE(Status(window), QString("Файл не найден"));
}

void TestFrmRs::removeSelectedAndAll() {
    SourceFixture source(500);
    FrmRs window(source.path);
    for (const int last : {10, 20, 30}) AddRange(window, 1, last);
    auto* list = Control<QListWidget>(window, "List1");
    // Nothing selected: nothing removed, the status line refreshed.
    list->setCurrentRow(-1);
    Press(window, "Command1");
    QCOMPARE(list->count(), 3);
    QCOMPARE(Status(window), QString("500 байт   3 частей"));
    list->setCurrentRow(1);
    Press(window, "Command1");
    QCOMPARE(ListTexts(window),
             QStringList({"from 1 to 10 with size 10", "from 1 to 30 with size 30"}));
    QCOMPARE(Status(window), QString("500 байт   2 частей"));
    Press(window, "Command4");
    QCOMPARE(list->count(), 0);
    QCOMPARE(Status(window), QString("500 байт   0 частей"));
}

// Tab walks the controls as the window reads, from the path box round to it again;
// Shift+Tab walks back.
void TestFrmRs::tabInReadingOrder() {
    FrmRs window(QString{});
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QApplication::setActiveWindow(&window);
    const QStringList order = {"Text1",    "List1",    "tent0",    "tent1",
                               "Command3", "Command1", "Command4", "Command2"};
    QStringList walked;
    Control<QLineEdit>(window, "Text1")->setFocus();
    for (int i = 0; i < order.size(); ++i) {
        walked << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(walked, order);
    QCOMPARE(QApplication::focusWidget()->objectName(), QString("Text1"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget()->objectName(), QString("Command2"));
}

void TestFrmRs::escapeCloses() {
    FrmRs window(QString{});
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::keyClick(Control<QPushButton>(window, "Command4"), Qt::Key_Escape);
    QVERIFY(!window.isVisible());
}

QTEST_MAIN(TestFrmRs)
#include "test_frm_rs.moc"
