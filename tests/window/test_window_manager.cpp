// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The real programs under a virtual X server with a window manager (openbox): what their
// windows ask of it, read back from the properties the window manager reads and sets.

#include "test_env.h"
#include "virtual_display.h"

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

namespace {

// The _MOTIF_WM_HINTS functions word says the window may be maximised.
constexpr unsigned kMotifFunctionsFlag = 1;
constexpr unsigned kMotifFunctionAll = 1;
constexpr unsigned kMotifFunctionMaximize = 16;

}  // namespace

class TestWindowManager : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void cleanupTestCase();
    void fixedWindowsCannotBeMaximised_data();
    void fixedWindowsCannotBeMaximised();

  private:
    QString Property(const QStringList& arguments) const;
    QString WindowNamed(const QString& title) const;

    std::unique_ptr<TestEnv> env_;
    std::unique_ptr<VirtualDisplay> display_;
    QProcessEnvironment environment_;
    QProcess manager_;
    QString xdotool_, xprop_;
};

// One virtual X server and one window manager for every case: the window manager is
// ready once it names itself on the root window, and a window mapped before would be
// taken over while it shows.
void TestWindowManager::initTestCase() {
    const QString openbox = QStandardPaths::findExecutable("openbox");
    xdotool_ = QStandardPaths::findExecutable("xdotool");
    xprop_ = QStandardPaths::findExecutable("xprop");
    if (openbox.isEmpty() || xdotool_.isEmpty() || xprop_.isEmpty())
        QSKIP("openbox, xdotool and xprop are needed to ask a window manager");
    env_ = std::make_unique<TestEnv>();
    display_ = std::make_unique<VirtualDisplay>("1024x768x24");
    if (!display_->started()) QSKIP("no virtual X server (Xvfb) starts here");
    environment_ = display_->environment();
    environment_.remove("DBUS_SESSION_BUS_ADDRESS");
    manager_.setProcessEnvironment(environment_);
    manager_.start(openbox, {});
    QVERIFY(manager_.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(Property({"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id"),
                             30000);
}

void TestWindowManager::cleanupTestCase() {
    { ProcessGuard managerGuard{manager_}; }
    display_.reset();
    env_.reset();
}

QString TestWindowManager::WindowNamed(const QString& title) const {
    QProcess search;
    search.setProcessEnvironment(environment_);
    search.start(xdotool_, {"search", "--onlyvisible", "--name", title});
    search.waitForFinished(10000);
    return QString::fromLatin1(search.readAllStandardOutput()).split('\n').value(0);
}

QString TestWindowManager::Property(const QStringList& arguments) const {
    QProcess properties;
    properties.setProcessEnvironment(environment_);
    properties.start(xprop_, arguments);
    properties.waitForFinished(10000);
    return QString::fromLatin1(properties.readAllStandardOutput());
}

void TestWindowManager::fixedWindowsCannotBeMaximised_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("title");  // a regular expression, as xdotool takes it
    QTest::newRow("main window") << "ferrymax" << QStringList{} << "^Ferrymax [0-9]";
    QTest::newRow("slicer") << "slicer" << QStringList{"/etc/hostname"} << "^Copy Part of file$";
}

// The window is of a fixed size and asks for no maximise function: the window manager
// offers no maximising (its allowed actions), whatever buttons its theme draws.
void TestWindowManager::fixedWindowsCannotBeMaximised() {
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(QString, title);
    const QString path = qEnvironmentVariable("FM_BIN_DIR") + "/" + program;
    QVERIFY2(QFile::exists(path), qPrintable(path));

    QProcess window;
    ProcessGuard windowGuard{window};
    window.setProcessEnvironment(environment_);
    window.setWorkingDirectory(env_->root());
    window.start(path, arguments);
    QVERIFY(window.waitForStarted());

    // Asked again until the window shows: a search that meets a window going away (the
    // splash screen) ends with an X error and finds nothing.
    QString id;
    QTRY_VERIFY2_WITH_TIMEOUT(!(id = WindowNamed(title)).isEmpty(), "the window did not show",
                              30000);

    // The window manager sets its allowed actions once it manages the window.
    QString shown;
    QTRY_VERIFY_WITH_TIMEOUT((shown = Property({"-id", id, "_NET_WM_ALLOWED_ACTIONS",
                                                "_MOTIF_WM_HINTS", "WM_NORMAL_HINTS"}))
                                 .contains("_NET_WM_ACTION_CLOSE"),
                             20000);
    QVERIFY2(!shown.contains("_NET_WM_ACTION_MAXIMIZE"), qPrintable(shown));
    const QRegularExpression sizes("minimum size: (\\d+ by \\d+).*maximum size: (\\d+ by \\d+)",
                                   QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch size = sizes.match(shown);
    QVERIFY2(size.hasMatch(), qPrintable(shown));
    QCOMPARE(size.captured(1), size.captured(2));
    const QRegularExpressionMatch motif =
        QRegularExpression("_MOTIF_WM_HINTS\\(_MOTIF_WM_HINTS\\) = (0x[0-9a-f]+), (0x[0-9a-f]+)")
            .match(shown);
    QVERIFY2(motif.hasMatch(), qPrintable(shown));
    const unsigned flags = motif.captured(1).toUInt(nullptr, 16);
    const unsigned functions = motif.captured(2).toUInt(nullptr, 16);
    QVERIFY(flags & kMotifFunctionsFlag);
    QVERIFY(!(functions & (kMotifFunctionAll | kMotifFunctionMaximize)));
}

QTEST_GUILESS_MAIN(TestWindowManager)
#include "test_window_manager.moc"
