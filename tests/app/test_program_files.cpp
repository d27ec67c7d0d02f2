// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Where the program finds its help page and its helper programs: beside itself (the build
// tree), in the installed layout relative to its folder, and the help page of the current
// folder first.

#include "app/install_layout.h"
#include "app/program_files.h"
#include "test_env.h"

#include <QDir>
#include <QtTest>

namespace {

// A program folder bin/ with its installed neighbours, below a prefix of the test.
struct InstalledLayout {
    TestEnv env;
    QString prefix = env.makeFolder("prefix with blank");
    QString programFolder = env.makeFolder("prefix with blank/bin");
    QString helpers = QDir::cleanPath(programFolder + "/" + kHelpersFromProgramFolder);
    QString data = QDir::cleanPath(programFolder + "/" + kDataFromProgramFolder);
    QString startFolder = env.makeFolder("started here");

    void AddProgram(const QString& path, bool executable = true) const {
        WriteTestFile(path, "#!/bin/sh\n");
        if (executable) QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
    }
};

// Runs in a current folder of its own and goes back after.
class CurrentFolder {
  public:
    explicit CurrentFolder(const QString& folder) : before_(QDir::currentPath()) {
        QDir::setCurrent(folder);
    }
    ~CurrentFolder() { QDir::setCurrent(before_); }

  private:
    QString before_;
};

}  // namespace

class TestProgramFiles : public QObject {
    Q_OBJECT
  private slots:
    void helpPage_data();
    void helpPage();
    void helperProgram_data();
    void helperProgram();
};

void TestProgramFiles::helpPage_data() {
    QTest::addColumn<bool>("inCurrentFolder");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QString>("found");  // "current", "installed" or "none"
    QTest::newRow("only installed") << false << true << "installed";
    QTest::newRow("current folder first") << true << true << "current";
    QTest::newRow("only in the current folder") << true << false << "current";
    QTest::newRow("nowhere: the relative name") << false << false << "none";
}

void TestProgramFiles::helpPage() {
    QFETCH(bool, inCurrentFolder);
    QFETCH(bool, installed);
    QFETCH(QString, found);
    InstalledLayout layout;
    if (inCurrentFolder) WriteTestFile(layout.startFolder + "/manual/ru.htm", "<html>");
    if (installed) WriteTestFile(layout.data + "/manual/ru.htm", "<html>");
    const CurrentFolder current(layout.startFolder);
    const QString page = HelpPagePath(layout.programFolder);
    QCOMPARE(page,
             found == "installed" ? layout.data + "/manual/ru.htm" : QString("manual/ru.htm"));
    QCOMPARE(QFileInfo::exists(page), found != "none");
}

void TestProgramFiles::helperProgram_data() {
    QTest::addColumn<bool>("beside");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<bool>("besideExecutable");
    QTest::addColumn<QString>("found");  // "beside" or "installed"
    QTest::newRow("build tree: beside the program") << true << false << true << "beside";
    QTest::newRow("installed: in the helpers folder") << false << true << true << "installed";
    QTest::newRow("both: beside first") << true << true << true << "beside";
    QTest::newRow("a plain file beside is no program") << true << true << false << "installed";
    QTest::newRow("nowhere: beside, which fails to start") << false << false << true << "beside";
}

void TestProgramFiles::helperProgram() {
    QFETCH(bool, beside);
    QFETCH(bool, installed);
    QFETCH(bool, besideExecutable);
    QFETCH(QString, found);
    InstalledLayout layout;
    if (beside) layout.AddProgram(layout.programFolder + "/slicer", besideExecutable);
    if (installed) layout.AddProgram(layout.helpers + "/slicer");
    QCOMPARE(HelperProgramPath(layout.programFolder, "slicer"),
             found == "beside" ? layout.programFolder + "/slicer" : layout.helpers + "/slicer");
}

QTEST_GUILESS_MAIN(TestProgramFiles)
#include "test_program_files.moc"
