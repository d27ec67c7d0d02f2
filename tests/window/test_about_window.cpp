// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The About window: its texts and looks, Enter and Esc, the links opened through the
// shell, the System Information button with and without such a program, and the main
// window out of the top-most layer while it is open.

#include "test_main_window_fixture.h"

#include "window/frm_new_about.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QtTest>

namespace {

// Builds the About window on its own for most cases and opens it from the main window's menu for
// the last one. Label and Button look children up by object name and end the run when one is
// missing, so the callers use the result unchecked. For the outside programs, FakePath replaces
// PATH with a folder in the test's TestEnv, where small scripts record their arguments for the
// test to read. Where a call blocks until a window closes, whatever acts on that window is set up
// beforehand: a timer, a DialogAnswer or the watchdog.
QLabel* Label(const QWidget& window, const char* name) {
    auto* label = window.findChild<QLabel*>(QString::fromLatin1(name));
    if (!label) qFatal("no label %s", name);
    return label;
}

QPushButton* Button(const QWidget& window, const char* name) {
    auto* button = window.findChild<QPushButton*>(QString::fromLatin1(name));
    if (!button) qFatal("no button %s", name);
    return button;
}

QColor TextColor(const QWidget* widget) {
    return widget->palette().color(QPalette::WindowText);
}

// Closes the window with a result of its own when nothing else has closed it in time, so
// that a window which never closes fails the test instead of hanging it.
constexpr int kWatchdogResult = 77;
// The result 77 differs from QDialog's Accepted (1) and Rejected (0), so a caller of exec can tell
// who closed the window. The window is the timer's context, so a window destroyed earlier cancels
// the call.
void ArmWatchdog(QDialog& window) {
    QTimer::singleShot(10000, &window, [&window] {
        if (window.isVisible()) window.done(kWatchdogResult);
    });
}

// PATH holds only a folder of the test's own while this object lives, so that the
// programs the window starts are the fakes put there.
class FakePath {
  public:
    explicit FakePath(const TestEnv& env)
        : folder_(env.makeFolder("bin")),
          oldPath_(qgetenv("PATH")),
          mv_(QStandardPaths::findExecutable("mv")) {
        // From here on program searches see this folder alone; the scripts get by because they
        // name /bin/sh and mv by full path and use the shell's own echo.
        qputenv("PATH", folder_.toLocal8Bit());
    }
    ~FakePath() { qputenv("PATH", oldPath_); }
    FakePath(const FakePath&) = delete;
    FakePath& operator=(const FakePath&) = delete;

    // A program of that name that writes its arguments, one a line, to the file it
    // returns; the file appears whole once the program has run.
    QString AddRecordingProgram(const QString& name) const {
        // Called with the arguments a and b, the script writes them on two lines to the .part file
        // and then renames it to .args. Both names are in the same folder, so the rename shows the
        // whole record at once. Without arguments the record is an empty file, which still proves
        // that the program ran.
        const QByteArray record = (folder_ + "/" + name + ".args").toUtf8();
        const QString program = folder_ + "/" + name;
        WriteTestFile(program, "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > '" + record +
                                   ".part'\n'" + mv_.toUtf8() + "' '" + record + ".part' '" +
                                   record + "'\n");
        // A file without the execute permission would not be found as a program.
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return QString::fromUtf8(record);
    }

    QString folder() const { return folder_; }

  private:
    QString folder_;
    QByteArray oldPath_;
    QString mv_;  // found before PATH changes
};

bool OnTop(const QWidget& window) {
    return window.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

}  // namespace

// QtTest runs the tests in this order and calls a test once for each row of the slot with its name
// plus _data.
class TestAboutWindow : public QObject {
    Q_OBJECT
  private slots:
    void labelsAndTexts();
    void windowLooks();
    void noticeNeverKeepsTheFocus();
    void keysClose_data();
    void keysClose();
    void linksOpenThroughTheShell_data();
    void linksOpenThroughTheShell();
    void sysInfoStartsTheInstalledProgram_data();
    void sysInfoStartsTheInstalledProgram();
    void sysInfoWithoutAProgram_data();
    void sysInfoWithoutAProgram();
    void aboutCommandLiftsOnTop_data();
    void aboutCommandLiftsOnTop();
};

void TestAboutWindow::labelsAndTexts() {
    // The window is built but not shown; the version goes in through the constructor and comes
    // back between fixed words in lblversion.
    FrmNewAbout about("1.99");
    QCOMPARE(about.objectName(), QString("frmNewAbout"));
    QCOMPARE(about.windowTitle(), QString("О программе \"Ferrymax\""));
    QCOMPARE(Label(about, "lblmainLogo")->text(), QString("Ferrymax"));
    QCOMPARE(Label(about, "lblversion")->text(), QString("версия 1.99 (ru)"));
    QCOMPARE(Label(about, "Label8")->text(), QString("Теперь вы можете и это!"));
    QVERIFY(!Label(about, "Label1")->text().isEmpty());
    QCOMPARE(Label(about, "Label3")->text(), QString("Web-site"));
    QCOMPARE(Label(about, "Label4")->text(), QString("Support email"));
    QCOMPARE(Label(about, "Label5")->text(), QString("https://ferrymax.example.org"));
    QCOMPARE(Label(about, "Label6")->text(), QString("support@ferrymax.example.org"));
    QCOMPARE(Button(about, "cmdOK")->text(), QString("OK"));
    QCOMPARE(Button(about, "cmdSysInfo")->text(), QString("&System Info..."));
    auto* notice = about.findChild<QPlainTextEdit*>("txtWarning");
    QVERIFY(notice && notice->isReadOnly());
    QVERIFY(notice->toPlainText().contains("GPL-3.0-or-later"));
}

void TestAboutWindow::windowLooks() {
    FrmNewAbout about("2.05");
    ArmWatchdog(about);
    // open returns at once, unlike exec, so the checks run while the window is on the screen.
    about.open();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    QCOMPARE(about.size(), QSize(408, 291));
    // Equal limits mean that the user cannot resize the window.
    QCOMPARE(about.minimumSize(), about.maximumSize());
    // A tool window: a title and a close box, no minimise or maximise box, not on the
    // task bar.
    QCOMPARE(about.windowType(), Qt::Tool);
    QVERIFY(!about.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!about.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Centres are whole pixels, so one pixel of rounding is allowed: an offset of (1, 0) passes,
    // while (1, 1) adds up to 2 and fails.
    QVERIFY((about.frameGeometry().center() - screen.center()).manhattanLength() <= 1);

    QCOMPARE(Label(about, "lblmainLogo")->geometry(), QRect(32, 0, 345, 57));
    QVERIFY(Label(about, "lblmainLogo")->alignment() & Qt::AlignHCenter);
    QCOMPARE(Label(about, "lblmainLogo")->font().pointSizeF(), 36.0);
    QCOMPARE(Label(about, "lblversion")->geometry(), QRect(11, 56, 102, 16));
    QCOMPARE(Label(about, "Label8")->geometry(), QRect(136, 49, 233, 24));
    QCOMPARE(Label(about, "Label1")->geometry(), QRect(8, 88, 393, 17));
    QCOMPARE(TextColor(Label(about, "Label1")), QColor(0, 64, 0));
    for (const char* caption : {"Label3", "Label4"}) QVERIFY(Label(about, caption)->font().bold());
    // Texts of a fixed width show whole, whatever face the desktop gives them.
    for (const char* fixed : {"Label1", "Label3", "Label4", "Label8"}) {
        QLabel* label = Label(about, fixed);
        QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->width(), fixed);
    }
    for (const char* link : {"Label5", "Label6"}) {
        QLabel* label = Label(about, link);
        QCOMPARE(TextColor(label), QColor(Qt::blue));
        QCOMPARE(label->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(label->x(), 182);
        // Sized to its text: the whole address shows.
        QVERIFY(label->width() >= label->fontMetrics().horizontalAdvance(label->text()));
    }
    QCOMPARE(Label(about, "Label6")->y(), 134);
    QCOMPARE(about.findChild<QWidget*>("txtWarning")->geometry(), QRect(8, 224, 305, 57));
    QCOMPARE(Button(about, "cmdOK")->geometry(), QRect(320, 224, 84, 23));
    QCOMPARE(Button(about, "cmdSysInfo")->geometry(), QRect(320, 256, 83, 23));
    QVERIFY(Button(about, "cmdOK")->isDefault());
    // Each caption keeps the margins of its button's face: the button is at least as wide
    // as the style asks for that caption.
    for (const char* name : {"cmdOK", "cmdSysInfo"}) {
        const QPushButton* button = Button(about, name);
        QVERIFY2(button->sizeHint().width() <= button->width(),
                 qPrintable(QString("%1: %2 > %3")
                                .arg(name)
                                .arg(button->sizeHint().width())
                                .arg(button->width())));
    }

    // The raised frame round the title area and the sunken one inside it.
    const QImage image = about.grab().toImage();
    // grab gives an image in device pixels: at a ratio of 2, the point (200, 79) of the window is
    // read at (400, 158).
    const qreal ratio = image.devicePixelRatio();
    const auto pixel = [&](int x, int y) { return image.pixelColor(QPoint(x, y) * ratio); };
    // Light above and dark below make the outer frame, at 0 and 79, look raised; the inner one, at
    // 8 and 71, has them the other way round and looks sunken.
    QCOMPARE(pixel(200, 0), QColor(Qt::white));
    QCOMPARE(pixel(200, 79), QColor(Qt::black));
    QCOMPARE(pixel(200, 8), QColor(Qt::black));
    QCOMPARE(pixel(200, 71), QColor(Qt::white));
    about.reject();
}

void TestAboutWindow::noticeNeverKeepsTheFocus() {
    FrmNewAbout about("1.99");
    ArmWatchdog(about);
    about.open();
    // Keyboard focus belongs to the active window, so being exposed is not enough here.
    QVERIFY(QTest::qWaitForWindowActive(&about));
    QPushButton* ok = Button(about, "cmdOK");
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(ok));
    auto* notice = about.findChild<QPlainTextEdit*>("txtWarning");
    // The notice is given the focus first by a call and then by a click; each time it has to come
    // back to OK, and QTRY_COMPARE runs the event loop until it does or time runs out.
    notice->setFocus(Qt::MouseFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(ok));
    QTest::mouseClick(notice->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(ok));
    about.reject();
}

void TestAboutWindow::keysClose_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("focus");  // the button holding the focus
    QTest::newRow("Esc") << int(Qt::Key_Escape) << QString("cmdOK");
    QTest::newRow("Enter") << int(Qt::Key_Return) << QString("cmdOK");
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << QString("cmdOK");
    // The last row checks that Esc works from a button other than the default one.
    QTest::newRow("Esc on System Info") << int(Qt::Key_Escape) << QString("cmdSysInfo");
}

void TestAboutWindow::keysClose() {
    QFETCH(int, key);
    QFETCH(QString, focus);
    FrmNewAbout about("1.99");
    ArmWatchdog(about);
    // exec blocks until the window closes, so the key press is queued first and runs inside the
    // loop of exec.
    QTimer::singleShot(0, &about, [&] {
        QWidget* target = Button(about, qPrintable(focus));
        target->setFocus();
        QTest::keyClick(target, Qt::Key(key));
    });
    const int result = about.exec();
    // Either normal result will do; 77 means that the key did not close the window and the
    // watchdog had to.
    QVERIFY(result != kWatchdogResult);
    QVERIFY(!about.isVisible());
}

void TestAboutWindow::linksOpenThroughTheShell_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("opened");
    QTest::newRow("web site") << "Label5"
                              << "https://ferrymax.example.org";
    QTest::newRow("support mail") << "Label6"
                                  << "mailto:support@ferrymax.example.org";
}

void TestAboutWindow::linksOpenThroughTheShell() {
    QFETCH(QString, link);
    QFETCH(QString, opened);
    TestEnv env;
    FakePath path(env);
    // Set up before the click, so that the fake xdg-open is found instead of the desktop's own.
    const QString record = path.AddRecordingProgram("xdg-open");
    FrmNewAbout about("1.99");
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    QTest::mouseClick(Label(about, qPrintable(link)), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    // The program runs in a process of its own, so its record may appear some time after the
    // click.
    QTRY_VERIFY(QFileInfo::exists(record));
    // One line means one argument: the link reaches the program whole and alone.
    QCOMPARE(QString::fromUtf8(ReadTestFile(record)), opened + "\n");
    QVERIFY(about.isVisible());  // a link leaves the window open
}

void TestAboutWindow::sysInfoStartsTheInstalledProgram_data() {
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("started");
    QTest::newRow("hardinfo") << QStringList{"hardinfo"} << "hardinfo";
    QTest::newRow("kinfocenter") << QStringList{"kinfocenter"} << "kinfocenter";
    QTest::newRow("gnome-system-monitor")
        << QStringList{"gnome-system-monitor"} << "gnome-system-monitor";
    // With both there, hardinfo has to win although it is second in the list.
    QTest::newRow("the more detailed first")
        << QStringList{"gnome-system-monitor", "hardinfo"} << "hardinfo";
}

void TestAboutWindow::sysInfoStartsTheInstalledProgram() {
    QFETCH(QStringList, installed);
    QFETCH(QString, started);
    TestEnv env;
    FakePath path(env);
    QStringList records;
    for (const QString& name : installed) records << path.AddRecordingProgram(name);
    // records follows the order of installed: in the last row hardinfo is at 1, so its record is
    // records[1].
    const QString startedRecord = records.at(installed.indexOf(started));

    FrmNewAbout about("1.99");
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    bool messageShown = false;
    // An unexpected message box is accepted here, so the test fails at the check of messageShown
    // instead of waiting for an answer.
    DialogAnswer<QMessageBox> message([&](QMessageBox* box) {
        messageShown = true;
        box->accept();
    });
    Button(about, "cmdSysInfo")->click();
    QTRY_VERIFY(QFileInfo::exists(startedRecord));
    // ReadTestFile also gives empty bytes for a file that is not there, so the wait above is what
    // proves the start.
    QCOMPARE(ReadTestFile(startedRecord), QByteArray());  // started without arguments
    for (const QString& record : records)
        if (record != startedRecord) QVERIFY(!QFileInfo::exists(record));
    QVERIFY(!messageShown);
    QVERIFY(about.isVisible());
}

void TestAboutWindow::sysInfoWithoutAProgram_data() {
    QTest::addColumn<bool>("unstartable");  // an executable file of the name that is no program
    QTest::newRow("none installed") << false;
    QTest::newRow("cannot be started") << true;
}

void TestAboutWindow::sysInfoWithoutAProgram() {
    QFETCH(bool, unstartable);
    TestEnv env;
    FakePath path(env);
    if (unstartable) {
        const QString program = path.folder() + "/hardinfo";
        // The literal is split because \x takes every hex digit after it and would swallow the E.
        // The 11 bytes are 1 for the escape and 10 for the rest.
        WriteTestFile(program, QByteArray("\x7f"
                                          "ELF broken",
                                          11));
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    FrmNewAbout about("1.99");
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    QString text;
    QMessageBox::StandardButtons buttons;
    DialogAnswer<QMessageBox> message([&](QMessageBox* box) {
        text = box->text();
        buttons = box->standardButtons();
        box->button(QMessageBox::Ok)->click();
    });
    Button(about, "cmdSysInfo")->click();  // returns once the message box is closed
    QVERIFY(message.opened());
    QCOMPARE(text, QString("System Information Is Unavailable At This Time"));
    QCOMPARE(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY(about.isVisible());
}

void TestAboutWindow::aboutCommandLiftsOnTop_data() {
    QTest::addColumn<bool>("onTop");
    QTest::newRow("always on top") << true;
    QTest::newRow("not on top") << false;
}

void TestAboutWindow::aboutCommandLiftsOnTop() {
    QFETCH(bool, onTop);
    MainWindowFixture f;
    FrmBC& w = f.Load();
    if (onTop) f.Action("mnuOp3")->trigger();
    QCOMPARE(OnTop(w), onTop);
    // Starts as true, so the check below fails if the handler never runs.
    bool onTopWhileOpen = true;
    QString title, version;
    DialogAnswer<FrmNewAbout> look([&](FrmNewAbout* about) {
        onTopWhileOpen = OnTop(w);
        title = about->windowTitle();
        version = Label(*about, "lblversion")->text();
        QTest::keyClick(about, Qt::Key_Escape);
    });
    f.Action("mnuAbout")->trigger();
    QVERIFY(look.opened());
    QVERIFY(!onTopWhileOpen);
    QCOMPARE(title, QString("О программе \"Ferrymax\""));
    QCOMPARE(version, "версия " + w.context().VersionText + " (ru)");
    // The flag must be back as it was before the window opened: set in one row, clear in the
    // other.
    QCOMPARE(OnTop(w), onTop);
    QVERIFY(w.isVisible());
}

QTEST_MAIN(TestAboutWindow)
#include "test_about_window.moc"
