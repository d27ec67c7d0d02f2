// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/app_context.h"
#include "test_env.h"

#include <QtTest>

// Checks how a version is turned into text and how MakeAppContext derives the data folder, the
// program folder and the paths of the program's own files. The path tests create a TestEnv first,
// because the data folder depends on the environment at the moment of the call.
class TestAppContext : public QObject {
    Q_OBJECT
  private slots:
    void versionText_data();
    void versionText();
    void dataFilesGoIntoTheDataFolder();
    void noDataFolderFallsBackToTheProgramFolder();
};

void TestAppContext::versionText_data() {
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<QString>("text");
    QTest::newRow("1.99") << 1 << 99 << "1.99";
    // The minor number is padded to two digits, so 5 becomes "05", while 100 is wider than that
    // and stays whole.
    QTest::newRow("1.5") << 1 << 5 << "1.05";
    QTest::newRow("2.0") << 2 << 0 << "2.00";
    QTest::newRow("1.10") << 1 << 10 << "1.10";
    QTest::newRow("three digits") << 3 << 100 << "3.100";
}

void TestAppContext::versionText() {
    QFETCH(int, major);
    QFETCH(int, minor);
    QTEST(MakeVersionText(major, minor), "text");
}

void TestAppContext::dataFilesGoIntoTheDataFolder() {
    TestEnv env;
    const AppContext c = MakeAppContext("ferrymax", env.root() + "/bin");
    QCOMPARE(c.ExeFileName, QString("ferrymax"));
    QCOMPARE(c.VersionText, VersionText());
    QCOMPARE(c.DataFolder, env.dataHome());
    QCOMPARE(c.PendingStorePath, env.dataHome() + "transact.fmdspec");
    QCOMPARE(c.TopFilePath, env.dataHome() + "top.fmd");
    // The folder is passed without a slash at its end and comes back with one.
    QCOMPARE(c.ProgramFolder, env.root() + "/bin/");
    QVERIFY(c.AppPathSetting.isEmpty());
}

void TestAppContext::noDataFolderFallsBackToTheProgramFolder() {
    // The data folder would lie below a plain file, so it can be neither found nor made.
    TestEnv env;
    WriteTestFile(env.root() + "/plain-file", "x");
    // This has to be set before MakeAppContext runs, or the data folder would be found as usual
    // and the fallback to the program folder would not be reached.
    qputenv("XDG_DATA_HOME", QFile::encodeName(env.root() + "/plain-file/data"));
    const AppContext c = MakeAppContext("ferrymax", env.root() + "/bin");
    QCOMPARE(c.DataFolder, env.root() + "/bin/");
    QCOMPARE(c.PendingStorePath, env.root() + "/bin/transact.fmdspec");
    QCOMPARE(c.TopFilePath, env.root() + "/bin/top.fmd");
}

QTEST_GUILESS_MAIN(TestAppContext)
#include "test_app_context.moc"
