// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The Help command (F1): the page goes to the desktop's opener without the window waiting
// for it, and an opener that fails (no browser, or no opener at all) is said on the status
// line with the page's path.

#include "app/help_page.h"
#include "app/program_files.h"
#include "fake_programs.h"
#include "test_main_window_fixture.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QProcess>
#include <QtTest>

namespace {

QString HelpPage() {
    return HelpPagePath(QCoreApplication::applicationDirPath());
}

}  // namespace

class TestHelpCommand : public QObject {
    Q_OBJECT
  private slots:
    void statusLineSaysWhatTheOpenerDid_data();
    void statusLineSaysWhatTheOpenerDid();
    void windowGoesOnWhileTheOpenerRuns();
};

void TestHelpCommand::statusLineSaysWhatTheOpenerDid_data() {
    QTest::addColumn<QByteArray>("opener");  // the body of xdg-open; empty: there is none
    QTest::addColumn<bool>("opened");
    QTest::newRow("the browser took the page") << QByteArray("echo \"$1\" > \"$0.page\"") << true;
    QTest::newRow("no browser (xdg-open ends with 3)") << QByteArray("exit 3") << false;
    QTest::newRow("no xdg-open at all") << QByteArray() << false;
}

void TestHelpCommand::statusLineSaysWhatTheOpenerDid() {
    QFETCH(QByteArray, opener);
    QFETCH(bool, opened);
    MainWindowFixture f;
    f.Load();
    const QString bin = f.env.makeFolder("bin");
    FakePrograms fakes(bin, FakePrograms::Path::Only);
    if (!opener.isEmpty()) fakes.Add("xdg-open", opener);
    auto* status = f.Find<QLabel>("Label2");
    const QString before = status->text();

    f.Action("mnuHlp")->trigger();

    const QString failure = HelpPageFailure(HelpPage());
    QVERIFY(failure.contains(QFileInfo(HelpPage()).absoluteFilePath()));
    if (opened) {
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(bin + "/xdg-open.page"), 20000);
        QCOMPARE(
            QUrl(QString::fromUtf8(ReadTestFile(bin + "/xdg-open.page")).trimmed()).toLocalFile(),
            QFileInfo(HelpPage()).absoluteFilePath());
        // Once the opener's end has been taken in (the opener is gone), nothing was said.
        QTRY_VERIFY_WITH_TIMEOUT(f.window->findChildren<QProcess*>().isEmpty(), 20000);
        QCOMPARE(status->text(), before);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(status->text(), failure, 20000);
        QVERIFY(f.window->statusLog().ReportText().contains(failure));
    }
}

// An opener that has not ended (a browser it runs in its own place) holds nothing up: the
// command returns at once, and the failure comes when the opener ends.
void TestHelpCommand::windowGoesOnWhileTheOpenerRuns() {
    MainWindowFixture f;
    f.Load();
    const QString go = f.env.root() + "/go";
    FakePrograms fakes(f.env.makeFolder("bin"));
    fakes.Add("xdg-open", "i=0\nwhile [ ! -e '" + QFile::encodeName(go) +
                              "' ] && [ $i -lt 600 ]; do sleep 0.1; i=$((i+1)); done\nexit 4");
    auto* status = f.Find<QLabel>("Label2");

    f.Action("mnuHlp")->trigger();
    QVERIFY(status->text() != HelpPageFailure(HelpPage()));
    WriteTestFile(go, "");
    QTRY_COMPARE_WITH_TIMEOUT(status->text(), HelpPageFailure(HelpPage()), 20000);
}

QTEST_MAIN(TestHelpCommand)
#include "test_help_command.moc"
