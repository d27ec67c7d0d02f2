// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The settings as the main window loads, shows and saves them, and its option commands.

#include "test_main_window_fixture.h"

#include "window/source_browser.h"

#include <QLineEdit>
#include <QTest>

// Puts values into a private settings store, loads a main window over them and checks what the
// window then holds, shows and writes back. Every test builds its own MainWindowFixture, so
// nothing stored by one test reaches the next. Values have to be in the store, or window fields
// set between Create and Load, before Load runs, since that is the step under test. After it the
// tests trigger menu actions by object name and read the store again to see what was saved.
// Functions ending in _data supply the rows for the test of the same name.
class TestMainWindowSettings : public QObject {
    Q_OBJECT
  private slots:
    void firstStart();
    void defaultActionLoads_data();
    void defaultActionLoads();
    void hiddenMaybeLoadsOff();
    void hiddenFilesCommand();
    void gameInvitations_data();
    void gameInvitations();
    void blockSizeFromSetting_data();
    void blockSizeFromSetting();
    void directiveBlockSizeWins();
    void choosingSixteenKilobytes();
    void autostartOffKeepsAutoclose();
    void optionCommands_data();
    void optionCommands();
    void defaultActionCommand();
    void garbageSettingsFileLoads();
    void emptyOutpathFallsBack();
    void folderAndDriveFromSettings();
    void unusableFolderAndDriveKeepStart();
};

namespace {

// Gathers every checked item instead of asking about one, so comparing with a one-name list proves
// two things: the expected item is checked and the others are not.
QStringList CheckedDefaultActions(const MainWindowFixture& f) {
    QStringList checked;
    // There is no mnuo5_1 to ask for: the rows of defaultActionLoads call value 1 the separator.
    // The names have to exist in the window, because Action gives null for an unknown one and the
    // result is used at once.
    for (const char* name : {"mnuo5_0", "mnuo5_2", "mnuo5_3", "mnuo5_4"})
        if (f.Action(name)->isChecked()) checked << name;
    return checked;
}

}  // namespace

void TestMainWindowSettings::firstStart() {
    MainWindowFixture f;
    FrmBC& w = f.Load();
    // The key was missing before Load, so reading "no" instead of the default "" shows that the
    // load itself wrote it.
    QCOMPARE(f.settings.Read("Game", ""), QString("no"));
    QVERIFY(!w.options().GameInvitations);
    QCOMPARE(f.Find<QLineEdit>("Text1")->text(), f.env.home() + "/newfiles");
    QVERIFY(w.options().Hidden);
    QVERIFY(f.Action("mnuOp6")->isChecked());
    QCOMPARE(CheckedDefaultActions(f), QStringList({"mnuo5_0"}));
    QCOMPARE(w.copyState().blockSize, 512);
    QCOMPARE(f.Action("mnuSNN")->text(), QString("Save 512 as default"));
    // Loading writes nothing but "Game".
    QCOMPARE(f.settings.Read("Outpath", "absent"), QString("absent"));
}

// Numbers without a menu item of their own fall back to 0: 1 is the separator and 7 lies past the
// last item, 4. Valid numbers such as 3 and 4 load unchanged and check the item with the same
// number.
void TestMainWindowSettings::defaultActionLoads_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("checked");
    QTest::addColumn<int>("action");
    QTest::newRow("1, the separator") << "1"
                                      << "mnuo5_0" << 0;
    QTest::newRow("7") << "7"
                       << "mnuo5_0" << 0;
    QTest::newRow("resume") << "3"
                            << "mnuo5_3" << 3;
    QTest::newRow("skip") << "4"
                          << "mnuo5_4" << 4;
}

void TestMainWindowSettings::defaultActionLoads() {
    QFETCH(QString, stored);
    QFETCH(QString, checked);
    QFETCH(int, action);
    MainWindowFixture f;
    f.settings.Write("DA", stored);
    FrmBC& w = f.Load();
    QCOMPARE(int(w.options().DA), action);
    QCOMPARE(CheckedDefaultActions(f), QStringList({checked}));
}

// A text that is neither "True" nor "False" turns the option off, although a missing key leaves it
// on, as firstStart checks. The file list has to follow the option from the start, so .profile is
// left out.
void TestMainWindowSettings::hiddenMaybeLoadsOff() {
    MainWindowFixture f;
    const QString folder = f.env.makeFolder("src");
    WriteTestFile(folder + "/.profile", "x");
    WriteTestFile(folder + "/seen.txt", "x");
    f.settings.Write("Dir", folder);
    f.settings.Write("Hidden", "maybe");
    FrmBC& w = f.Load();
    QVERIFY(!w.options().Hidden);
    QVERIFY(!f.Action("mnuOp6")->isChecked());
    QCOMPARE(f.Find<FileList>("File1")->fileNames(), QStringList({"seen.txt"}));
}

void TestMainWindowSettings::hiddenFilesCommand() {
    MainWindowFixture f;
    const QString folder = f.env.makeFolder("src");
    WriteTestFile(folder + "/.hidden", "x");
    WriteTestFile(folder + "/plain", "x");
    f.settings.Write("Dir", folder);
    FrmBC& w = f.Load();
    auto* files = f.Find<FileList>("File1");
    // Nothing is stored under "Hidden" here, so the option starts on and the dot file is listed.
    QCOMPARE(files->fileNames(), QStringList({".hidden", "plain"}));
    // One trigger has to change the option, the check mark, the file list and the stored word
    // together; the second trigger below brings the dot file back.
    f.Action("mnuOp6")->trigger();
    QVERIFY(!w.options().Hidden);
    QVERIFY(!f.Action("mnuOp6")->isChecked());
    QCOMPARE(files->fileNames(), QStringList({"plain"}));
    QCOMPARE(f.settings.Read("Hidden", ""), QString("False"));
    f.Action("mnuOp6")->trigger();
    QCOMPARE(files->fileNames(), QStringList({".hidden", "plain"}));
    QCOMPARE(f.settings.Read("Hidden", ""), QString("True"));
}

// Only the exact lower-case "no" turns the invitations off. "No" counts as on, so the comparison
// must stay case-sensitive.
void TestMainWindowSettings::gameInvitations_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("invitations");
    QTest::newRow("no") << "no" << false;
    QTest::newRow("No") << "No" << true;
}

void TestMainWindowSettings::gameInvitations() {
    QFETCH(QString, stored);
    QFETCH(bool, invitations);
    MainWindowFixture f;
    f.settings.Write("Game", stored);
    QCOMPARE(f.Load().options().GameInvitations, invitations);
    // A stored value survives the load as it was; the load fills in "Game" only when the key is
    // missing.
    QCOMPARE(f.settings.Read("Game", ""), stored);
}

// From 1024 up, block size times refresh interval is constant: 1024 * 256, 4096 * 64 and 32768 * 8
// all give 262144. 512 keeps the interval 256 as well. A size that is not offered, like 2048, and
// text that is no number both leave the 512 of a first start.
void TestMainWindowSettings::blockSizeFromSetting_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("blockSize");
    QTest::addColumn<int>("refreshInterval");
    QTest::newRow("2048 keeps 512") << "2048" << 512 << 256;
    QTest::newRow("1024") << "1024" << 1024 << 256;
    QTest::newRow("4096") << "4096" << 4096 << 64;
    QTest::newRow("32768") << "32768" << 32768 << 8;
    QTest::newRow("garbage") << "big" << 512 << 256;
}

void TestMainWindowSettings::blockSizeFromSetting() {
    QFETCH(QString, stored);
    QFETCH(int, blockSize);
    QFETCH(int, refreshInterval);
    MainWindowFixture f;
    f.settings.Write("BSize", stored);
    FrmBC& w = f.Load();
    QCOMPARE(w.copyState().blockSize, blockSize);
    QCOMPARE(w.copyState().refreshInterval, refreshInterval);
    // The label names the size in use, not the stored text, so the row "2048" expects "Save 512 as
    // default".
    QCOMPARE(f.Action("mnuSNN")->text(), "Save " + QString::number(blockSize) + " as default");
}

void TestMainWindowSettings::directiveBlockSizeWins() {
    MainWindowFixture f;
    f.settings.Write("BSize", "16384");
    FrmBC& w = f.Create();
    // The field belongs to the window, so it can be set only after Create, and it must be set
    // before Load, where it takes precedence over the stored 16384.
    w.NewBlock = "4096";
    // Load on the fixture creates a window only when there is none, so this one keeps its
    // NewBlock.
    f.Load();
    QCOMPARE(w.copyState().blockSize, 4096);
}

// Choosing a size changes the running copy state at once but not the store; only the separate save
// command makes it the default for the next start.
void TestMainWindowSettings::choosingSixteenKilobytes() {
    MainWindowFixture f;
    FrmBC& w = f.Load();
    f.Action("mnuNN5")->trigger();
    QCOMPARE(w.copyState().blockSize, 16384);
    // The same product as in the settings rows: 16384 * 16 = 262144.
    QCOMPARE(w.copyState().refreshInterval, 16);
    QCOMPARE(f.Action("mnuSNN")->text(), QString("Save 16384 as default"));
    QVERIFY(!f.Action("mnuNN5")->isCheckable());
    QCOMPARE(f.settings.Read("BSize", "absent"), QString("absent"));
    f.Action("mnuSNN")->trigger();
    QCOMPARE(f.settings.Read("BSize", ""), QString("16384"));

    // The next start uses it.
    f.window.reset();
    // The pointer is empty after the reset, so Load creates a second window over the same
    // settings, and the size can only come from the saved "BSize".
    QCOMPARE(f.Load().copyState().blockSize, 16384);
}

// Autoclose can be chosen only while Autostart is on. Switching Autostart off greys the item out
// but keeps its check mark, its option and its stored value, so switching Autostart on again
// brings the earlier choice back.
void TestMainWindowSettings::autostartOffKeepsAutoclose() {
    MainWindowFixture f;
    f.settings.Write("Autostart", "True");
    f.settings.Write("Autoclose", "True");
    FrmBC& w = f.Load();
    QAction* autoclose = f.Action("mnuOp4");
    QVERIFY(autoclose->isEnabled());
    QVERIFY(autoclose->isChecked());
    f.Action("mnuOp2")->trigger();
    QVERIFY(!w.options().Autostart);
    QVERIFY(!f.Action("mnuOp2")->isChecked());
    QVERIFY(!autoclose->isEnabled());
    QVERIFY(autoclose->isChecked());
    QVERIFY(w.options().Autoclose);
    QCOMPARE(f.settings.Read("Autostart", ""), QString("False"));
    QCOMPARE(f.settings.Read("Autoclose", ""), QString("True"));
    f.Action("mnuOp2")->trigger();
    QVERIFY(autoclose->isEnabled());
}

// Item names and settings keys do not resemble each other, so each row ties a menu item to the key
// it must write.
void TestMainWindowSettings::optionCommands_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("key");
    QTest::newRow("Don't ignore errors") << "mnuDEE"
                                         << "DEE";
    QTest::newRow("Verify copies") << "mnuVer"
                                   << "Verify";
    QTest::newRow("Lock Dock Mode") << "mnuLDM"
                                    << "LockDock";
    QTest::newRow("Minimize to tray") << "mnuOp1"
                                      << "ToTray";
    QTest::newRow("Always on top") << "mnuOp3"
                                   << "OnTop";
    QTest::newRow("Autoclose") << "mnuOp4"
                               << "Autoclose";
}

void TestMainWindowSettings::optionCommands() {
    QFETCH(QString, item);
    QFETCH(QString, key);
    MainWindowFixture f;
    f.settings.Write("Autostart", "True");  // so that Autoclose can be chosen
    f.Load();
    // The bytes made by toLatin1 live until the end of this statement, which covers the search
    // that uses the pointer.
    QAction* option = f.Action(item.toLatin1().constData());
    QVERIFY(!option->isChecked());
    option->trigger();
    QVERIFY(option->isChecked());
    QCOMPARE(f.settings.Read(key, ""), QString("True"));
    // All settings are saved at once.
    QCOMPARE(f.settings.Read("Outpath", ""), f.env.home() + "/newfiles");
    // Off is written as "False" rather than by removing the key, so the default "" does not come
    // back.
    option->trigger();
    QVERIFY(!option->isChecked());
    QCOMPARE(f.settings.Read(key, ""), QString("False"));
}

// The items act as a group with exactly one checked. Each choice is saved at once under "DA" as
// the number that ends the item's name.
void TestMainWindowSettings::defaultActionCommand() {
    MainWindowFixture f;
    FrmBC& w = f.Load();
    f.Action("mnuo5_4")->trigger();
    QCOMPARE(int(w.options().DA), 4);
    QCOMPARE(CheckedDefaultActions(f), QStringList({"mnuo5_4"}));
    QCOMPARE(f.settings.Read("DA", ""), QString("4"));
    // Choosing the checked item again keeps it checked.
    f.Action("mnuo5_4")->trigger();
    QCOMPARE(CheckedDefaultActions(f), QStringList({"mnuo5_4"}));
    // Moving to another item has to clear the previous mark; otherwise the helper would return two
    // names.
    f.Action("mnuo5_2")->trigger();
    QCOMPARE(CheckedDefaultActions(f), QStringList({"mnuo5_2"}));
    QCOMPARE(f.settings.Read("DA", ""), QString("2"));
}

void TestMainWindowSettings::garbageSettingsFileLoads() {
    MainWindowFixture f;
    // The doubled backslashes put the escapes into the file as text, for the settings reader to
    // deal with. The one real escape, \x01, ends before the "g" because that is no hex digit; a
    // letter from a to f there would become part of it.
    WriteTestFile(f.env.configHome() + "Fmx.ini",
                  "\x01garbage\n[Russian\n[Russian]\nDA=@Variant(\\0\\0\\0\\x7f\\0\\0)\n"
                  "Hidden=@ByteArray(\\xff)\nOnTop=a, b\nBSize=@Size(1 2)\nDrive=\\\\\\\\\n"
                  "Dir=\\0\nToTray\n=x\n");
    FrmBC& w = f.Load();
    // The load has to run through to showing the window, with unreadable values replaced by
    // defaults instead of stopping it.
    QVERIFY(w.isVisible());
    QCOMPARE(int(w.options().DA), 0);
    QVERIFY(!w.options().OnTop);
    QCOMPARE(w.copyState().blockSize, 512);
}

void TestMainWindowSettings::emptyOutpathFallsBack() {
    MainWindowFixture f;
    // An empty stored text is treated like a missing key, so the box never starts blank because of
    // it.
    f.settings.Write("Outpath", "");
    f.Load();
    QCOMPARE(f.Find<QLineEdit>("Text1")->text(), f.env.home() + "/newfiles");
}

void TestMainWindowSettings::folderAndDriveFromSettings() {
    MainWindowFixture f;
    const QString folder = f.env.makeFolder("source");
    // Written in reverse order, so the sorted names checked at the end cannot come from the order
    // of creation.
    WriteTestFile(folder + "/b.bin", "b");
    WriteTestFile(folder + "/a.bin", "a");
    // The test never creates this folder: the target box takes the stored text as it is.
    f.settings.Write("Outpath", "/srv/target");
    f.settings.Write("Drive", "/");
    f.settings.Write("Dir", folder);
    f.Load();
    QCOMPARE(f.Find<QLineEdit>("Text1")->text(), QString("/srv/target"));
    QCOMPARE(f.Find<DriveList>("Drive1")->drive(), QString("/"));
    QCOMPARE(f.Find<FolderList>("Dir1")->path(), folder);
    QCOMPARE(f.Find<FileList>("File1")->path(), folder);
    QCOMPARE(f.Find<FileList>("File1")->fileNames(), QStringList({"a.bin", "b.bin"}));
}

void TestMainWindowSettings::unusableFolderAndDriveKeepStart() {
    MainWindowFixture f;
    f.settings.Write("Drive", "C:");
    f.settings.Write("Dir", "C:\\");
    FrmBC& w = f.Create();
    // Read between Create and Load, because Load is the step that would replace these values if it
    // accepted the stored ones.
    const QString startFolder = f.Find<FolderList>("Dir1")->path();
    const QString startDrive = f.Find<DriveList>("Drive1")->drive();
    f.Load();
    QCOMPARE(f.Find<FolderList>("Dir1")->path(), startFolder);
    QCOMPARE(f.Find<DriveList>("Drive1")->drive(), startDrive);
    // The next save writes what the lists show.
    w.SaveSettings();
    // The unusable "C:\" is gone from the store after the save, replaced by the folder on show.
    QCOMPARE(f.settings.Read("Dir", ""), startFolder);
}

// Supplies the main function that runs the private slots. The moc include after it is needed
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestMainWindowSettings)
#include "test_main_window_settings.moc"
