// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/settings_store.h"
#include "test_env.h"

#include <QtTest>

// Checks that the settings store keeps strings in an ini file and gives them back unchanged, or
// gives the caller's default when a key is absent. Each test makes its TestEnv before the store,
// because a store built without a path takes its file from the environment's config folder. Where
// the file itself must carry the value, one store writes and a newly built one reads. The last
// test names its own path and instead uses a single store for both.
class TestSettingsStore : public QObject {
    Q_OBJECT
  private slots:
    void fileLiesInTheConfigFolder();
    void missingKeyGivesTheDefault();
    void valuesRoundTrip_data();
    void valuesRoundTrip();
    void garbageLinesDoNotHideOtherKeys();
    void everyWriteIsReadBack();
};

void TestSettingsStore::fileLiesInTheConfigFolder() {
    TestEnv env;
    SettingsStore store;
    QCOMPARE(store.Path(), env.configHome() + "Fmx.ini");
    store.Write("App", "/opt/ferrymax");
    const QByteArray ini = ReadTestFile(env.configHome() + "Fmx.ini");
    QVERIFY2(ini.contains("[Russian]"), ini.constData());
    QVERIFY2(ini.contains("App=/opt/ferrymax"), ini.constData());

    // The variable is unset after a store was built and used, so DefaultPath() has to look at the
    // environment on each call; a remembered path would fail here.
    qunsetenv("XDG_CONFIG_HOME");
    QCOMPARE(SettingsStore::DefaultPath(), env.home() + "/.config/Fmx.ini");
}

void TestSettingsStore::missingKeyGivesTheDefault() {
    TestEnv env;
    SettingsStore store;
    QCOMPARE(store.Read("BSize", "0"), QString("0"));  // no file at all
    store.Write("Other", "x");
    QCOMPARE(store.Read("BSize", "0"), QString("0"));
    QCOMPARE(store.Read("BSize", QString()), QString());
}

void TestSettingsStore::valuesRoundTrip_data() {
    QTest::addColumn<QString>("value");
    QTest::newRow("boolean text") << "True";
    // The reader's default is "default", so an empty value that got lost would show as that word.
    QTest::newRow("empty") << "";
    QTest::newRow("Cyrillic") << QString::fromUtf8("Папка «Документы»");
    QTest::newRow("backslashes") << "C:\\dir\\";
    QTest::newRow("comma") << "a, b";
    QTest::newRow("semicolon and hash") << "a;b #c";
    QTest::newRow("equals") << "x=y";
    QTest::newRow("surrounding blanks") << "  lead and trail  ";
    QTest::newRow("quotes") << "\"quoted\"";
}

void TestSettingsStore::valuesRoundTrip() {
    QFETCH(QString, value);
    TestEnv env;
    SettingsStore store;
    store.Write("Key", value);
    // A new store has none of the writer's state, so the value has to come through the file.
    QCOMPARE(SettingsStore().Read("Key", "default"), value);
}

void TestSettingsStore::garbageLinesDoNotHideOtherKeys() {
    TestEnv env;
    // The blank after \xfe ends the escape; the b of "binary" is a hex digit and would otherwise
    // be drawn into it.
    WriteTestFile(env.configHome() + "Fmx.ini",
                  "\x01\x02\xff\xfe binary junk\n"
                  "no equals sign here\n"
                  "[Russian]\n"
                  "Top1=123\n"
                  "=value without key\n"
                  "[[[ broken section\n"
                  "\"unterminated=quote\n");
    // The valid key before the junk is read, and writing still works afterwards.
    SettingsStore store;
    QCOMPARE(store.Read("Top1", "0"), QString("123"));
    QCOMPARE(store.Read("Missing", "d"), QString("d"));
    store.Write("BSize", "4096");
    QCOMPARE(SettingsStore().Read("BSize", "0"), QString("4096"));
    // Top1 stood in the file before the write of BSize, so this shows that the write kept it.
    QCOMPARE(SettingsStore().Read("Top1", "0"), QString("123"));
}

// Writes in quick succession, each of the same length: every one must be read back, also
// when the file is replaced again within the same millisecond. A memory file system (where
// there is one) replaces a file in microseconds.
void TestSettingsStore::everyWriteIsReadBack() {
    TestEnv env;
    QTemporaryDir memory(QFileInfo("/dev/shm").isDir() ? "/dev/shm/fm-settings-XXXXXX"
                                                       : env.root() + "/settings-XXXXXX");
    QVERIFY(memory.isValid());
    SettingsStore store(memory.path() + "/Fmx.ini");
    for (int i = 0; i < 200; ++i) {
        // One digit each time keeps the file size constant, and neighbours always differ (8, 9, 0,
        // 1), so a stale value cannot pass for the new one.
        const QString value = QString::number(i % 10);
        store.Write("DA", value);
        QCOMPARE(store.Read("DA", "none"), value);
    }
}

QTEST_GUILESS_MAIN(TestSettingsStore)
#include "test_settings_store.moc"
