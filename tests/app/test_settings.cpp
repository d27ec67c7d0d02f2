// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/settings.h"
#include "app/settings_store.h"
#include "test_env.h"

#include <QTest>

// Checks how settings travel between the Fmx.ini file, reached through SettingsStore, and the
// values in SettingsValues. ReadSettings has to cope with missing, odd and broken entries,
// WriteSettings has to put back what it is given and leave other keys alone, and the block size
// has functions of its own beside them. Tests that use a store create the TestEnv before it, since
// the path of the store lies in the configuration folder of that environment.
class TestSettings : public QObject {
    Q_OBJECT
  private slots:
    void firstStartUsesDefaultsAndWritesGame();
    void gameInvitations_data();
    void gameInvitations();
    void settingBoolean_data();
    void settingBoolean();
    void booleanKeyLoads_data();
    void booleanKeyLoads();
    void defaultAction_data();
    void defaultAction();
    void writeSettingsRoundTripsAndLeavesOtherKeys();
    void garbageFileLoads();
    void blockSizePosition_data();
    void blockSizePosition();
    void startBlockSizeTextPrefersDirective();
    void saveBlockSizeCaptionAndSetting();
};

namespace {
QString IniPath(const TestEnv& env) {
    return env.configHome() + "Fmx.ini";
}
}  // namespace

void TestSettings::firstStartUsesDefaultsAndWritesGame() {
    TestEnv env;
    SettingsStore store;
    QCOMPARE(store.Path(), IniPath(env));
    const SettingsValues v = ReadSettings(store);
    // The second argument of Read is what comes back for a missing key. Getting "no" and not
    // "absent" proves that ReadSettings has stored the key.
    QCOMPARE(store.Read("Game", "absent"), QString("no"));
    QVERIFY(!v.options.GameInvitations);
    QCOMPARE(v.Outpath, env.home() + "/newfiles");
    QCOMPARE(v.Drive, QString("/"));
    QCOMPARE(v.Dir, env.home());
    // Hidden is the one switch that is on by default; the others checked here start off.
    QVERIFY(v.options.Hidden);
    QCOMPARE(v.options.DA, qint16(0));
    QVERIFY(!v.options.ToTray && !v.options.Autostart && !v.options.OnTop);
    QVERIFY(!v.options.Autoclose && !v.options.LockDock && !v.options.DEE && !v.options.Verify);
}

void TestSettings::gameInvitations_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("invitations");
    // Only the exact text "no" turns invitations off. Case and blanks count, so "No" and "no "
    // both leave them on.
    QTest::newRow("no") << "no" << false;
    QTest::newRow("No, capital") << "No" << true;
    QTest::newRow("yes") << "yes" << true;
    QTest::newRow("no with blank") << "no " << true;
}

void TestSettings::gameInvitations() {
    QFETCH(QString, stored);
    QFETCH(bool, invitations);
    TestEnv env;
    SettingsStore store;
    store.Write("Game", stored);
    QCOMPARE(ReadSettings(store).options.GameInvitations, invitations);
    // ReadSettings fills in Game only when it is missing; a stored value stays as it was, even an
    // unusual one.
    QCOMPARE(store.Read("Game", ""), stored);
}

void TestSettings::settingBoolean_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");  // -1: no value
    QTest::newRow("True") << "True" << 1;
    QTest::newRow("false") << "false" << 0;
    QTest::newRow("TRUE") << "TRUE" << 1;
    QTest::newRow("zero") << "0" << 0;
    // Any number other than zero is true, negative numbers and fractions included.
    QTest::newRow("minus one") << "-1" << 1;
    QTest::newRow("fraction") << "2.5" << 1;
    QTest::newRow("blanks around") << " 1 " << 1;
    // Text that is neither a number nor true or false gives no value at all, which lets the caller
    // tell it from a stored false.
    QTest::newRow("maybe") << "maybe" << -1;
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("yes") << "yes" << -1;
}

void TestSettings::settingBoolean() {
    QFETCH(QString, text);
    QFETCH(int, expected);
    const std::optional<bool> value = SettingBoolean(text);
    QCOMPARE(value.has_value(), expected >= 0);
    // The value is read only when there is one; for the rows with -1 the check above is the whole
    // test.
    if (value) QCOMPARE(int(*value), expected);
}

void TestSettings::booleanKeyLoads_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("loaded");
    // Hidden is on when the key is missing, yet a stored text that cannot be understood turns it
    // off: the default covers absence, not garbage.
    QTest::newRow("Hidden maybe is off") << "Hidden"
                                         << "maybe" << false;
    QTest::newRow("Hidden False") << "Hidden"
                                  << "False" << false;
    QTest::newRow("Hidden true") << "Hidden"
                                 << "true" << true;
    QTest::newRow("OnTop 1") << "OnTop"
                             << "1" << true;
    QTest::newRow("DEE garbage") << "DEE"
                                 << "#!" << false;
    QTest::newRow("ToTray True") << "ToTray"
                                 << "True" << true;
    QTest::newRow("Verify true") << "Verify"
                                 << "true" << true;
}

void TestSettings::booleanKeyLoads() {
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QFETCH(bool, loaded);
    TestEnv env;
    SettingsStore store;
    store.Write(key, stored);
    const Options o = ReadSettings(store).options;
    // A new key in the rows needs an entry here too. For an unknown key value() returns false, so
    // a row that expects false would pass without testing anything.
    const QHash<QString, bool> byKey = {{"Hidden", o.Hidden},
                                        {"OnTop", o.OnTop},
                                        {"DEE", o.DEE},
                                        {"ToTray", o.ToTray},
                                        {"Verify", o.Verify}};
    QCOMPARE(byKey.value(key), loaded);
}

void TestSettings::defaultAction_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("loaded");
    // Only 2, 3 and 4 are actions. Any other number, the separator's position included, loads as
    // 0.
    QTest::newRow("separator position 1") << "1" << 0;
    QTest::newRow("7") << "7" << 0;
    QTest::newRow("rewrite") << "2" << 2;
    QTest::newRow("resume") << "3" << 3;
    QTest::newRow("skip") << "4" << 4;
    // Halves go to the even neighbour, so 2.5 becomes 2 while 3.5 becomes 4.
    QTest::newRow("2.5 rounds to even") << "2.5" << 2;
    QTest::newRow("3.5 rounds to even") << "3.5" << 4;
    QTest::newRow("negative") << "-3" << 0;
    // 65538 is 65536 + 2 and would turn into a valid 2 if it were cut to 16 bits, so the range has
    // to be checked before the value is narrowed.
    QTest::newRow("beyond 16 bits") << "65538" << 0;
    QTest::newRow("no number") << "skip" << 0;
}

void TestSettings::defaultAction() {
    QFETCH(QString, stored);
    QFETCH(int, loaded);
    TestEnv env;
    SettingsStore store;
    store.Write("DA", stored);
    QCOMPARE(int(ReadSettings(store).options.DA), loaded);
}

void TestSettings::writeSettingsRoundTripsAndLeavesOtherKeys() {
    TestEnv env;
    SettingsStore store;
    // These three keys are not part of what WriteSettings writes. They are stored first so that
    // the end of the test can show they survive it.
    store.Write("Game", "yes");
    store.Write("BSize", "4096");
    store.Write("App", "/opt/ferrymax");
    SettingsValues v;
    v.Outpath = "/tmp/out dir";
    v.Drive = "/mnt/data";
    v.Dir = "/mnt/data/фото";
    v.options.ToTray = true;
    v.options.Autoclose = true;
    v.options.DA = kActionResume;
    v.options.Hidden = false;
    v.options.DEE = true;
    v.options.Verify = true;
    WriteSettings(store, v);

    // Booleans are stored as the words True and False with a capital, and the action as its plain
    // number.
    QCOMPARE(store.Read("ToTray", ""), QString("True"));
    QCOMPARE(store.Read("Autostart", ""), QString("False"));
    QCOMPARE(store.Read("DA", ""), QString("3"));
    QCOMPARE(store.Read("Hidden", ""), QString("False"));
    QCOMPARE(store.Read("Verify", ""), QString("True"));
    const SettingsValues back = ReadSettings(store);
    QCOMPARE(back.Outpath, v.Outpath);
    QCOMPARE(back.Drive, v.Drive);
    QCOMPARE(back.Dir, v.Dir);
    // Autostart, OnTop and LockDock were never set above, so they have to come back false, which
    // shows that no value slips into a neighbour's key.
    QVERIFY(back.options.ToTray && !back.options.Autostart && !back.options.OnTop);
    QVERIFY(back.options.Autoclose && !back.options.LockDock && back.options.DEE);
    QVERIFY(!back.options.Hidden && back.options.Verify);
    QCOMPARE(back.options.DA, qint16(kActionResume));
    QCOMPARE(store.Read("Game", ""), QString("yes"));
    QCOMPARE(store.Read("BSize", ""), QString("4096"));
    QCOMPARE(store.Read("App", ""), QString("/opt/ferrymax"));
}

void TestSettings::garbageFileLoads() {
    TestEnv env;
    // The file has to exist before the store is made. It mixes a broken section header, typed
    // values of the wrong kind, a list where a boolean belongs, a key without a value and bytes
    // that are not valid UTF-8. The doubled backslashes put the characters \0 into the file, not
    // zero bytes, so the literal is not cut short.
    WriteTestFile(IniPath(env),
                  "\x01\x02 garbage line\n[Russian\nDA=@Variant(\\0\\0\\0\\x7f\\0\\0)\n"
                  "[Russian]\n=novalue\nHidden=@ByteArray(\\xff\\xfe)\nOnTop=a, b, c\n"
                  "Outpath=\nDA=@Rect(1 2 3 4)\nToTray\n\xff\xfe\xfd=1\n");
    SettingsStore store;
    const SettingsValues v = ReadSettings(store);
    // A rectangle is no number, so the action falls to 0 just as a word does.
    QCOMPARE(v.options.DA, qint16(0));
    QVERIFY(!v.options.OnTop);
    QVERIFY(!v.options.ToTray);
    QCOMPARE(v.Outpath, QString());  // stored empty; the window then falls back
}

void TestSettings::blockSizePosition_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("position");
    // Positions count from 1 in rising order of size; 0 means that the text is not one of the six
    // sizes.
    QTest::newRow("512") << "512" << 1;
    QTest::newRow("1024") << "1024" << 2;
    QTest::newRow("4096") << "4096" << 3;
    QTest::newRow("8192") << "8192" << 4;
    QTest::newRow("16384") << "16384" << 5;
    QTest::newRow("32768") << "32768" << 6;
    // A power of two inside the range is still refused when it is not in the list.
    QTest::newRow("2048") << "2048" << 0;
    QTest::newRow("0, the default") << "0" << 0;
    // The text has to match exactly: a blank in front or a decimal point gives 0 even though the
    // number itself is listed.
    QTest::newRow("blank before") << " 4096" << 0;
    QTest::newRow("decimal point") << "4096.0" << 0;
    QTest::newRow("65536") << "65536" << 0;
}

void TestSettings::blockSizePosition() {
    QFETCH(QString, text);
    QFETCH(int, position);
    QCOMPARE(BlockSizePosition(text), position);
    // BlockSizeAt is the way back from a position to its size, and is asked only for listed ones,
    // since 0 stands for no size.
    if (position > 0) QCOMPARE(QString::number(BlockSizeAt(position)), text);
}

void TestSettings::startBlockSizeTextPrefersDirective() {
    TestEnv env;
    SettingsStore store;
    // With neither a directive nor a stored size the text is "0", which BlockSizePosition maps to
    // position 0.
    QCOMPARE(StartBlockSizeText(store, ""), QString("0"));
    store.Write("BSize", "16384");
    QCOMPARE(StartBlockSizeText(store, ""), QString("16384"));
    // The directive wins although 16384 is still stored from the step before.
    QCOMPARE(StartBlockSizeText(store, "4096"), QString("4096"));
}

void TestSettings::saveBlockSizeCaptionAndSetting() {
    TestEnv env;
    QCOMPARE(SaveBlockSizeCaption(512), QString("Save 512 as default"));
    SettingsStore store;
    WriteDefaultBlockSize(store, 16384);
    QCOMPARE(store.Read("BSize", ""), QString("16384"));
    // The whole way round: 16384 is stored, read back as the start text because no directive is
    // given, and found at position 5.
    QCOMPARE(BlockSizePosition(StartBlockSizeText(store, "")), 5);
}

QTEST_GUILESS_MAIN(TestSettings)
#include "test_settings.moc"
