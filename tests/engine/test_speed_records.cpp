// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The speed records: the top speed in the settings and the Top 5 table in "top.fmd".
#include "engine/speed_records.h"

#include "app/settings_store.h"
#include "mounts.h"
#include "test_env.h"

#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

// Runs SpeedRecords against a settings store and a table file that each test sets up for itself.
// Expected files are put together by hand from the small byte helpers, so the encoder is held to a
// fixed layout and not just to its own decoder. The usual path is to create a TestEnv, load,
// record, then compare the table in memory with the bytes on disk; several tests also load through
// a second SpeedRecords to show that the state came from storage. The macro lets TopTable serve as
// a test column and has to stand outside any namespace.
Q_DECLARE_METATYPE(TopTable)

namespace {

// The arguments of one RecordTopFile call. In a list the order matters, because each accepted
// entry pushes the last row out.
struct Entry {
    QString name;
    qint32 speed;
};
using Entries = QList<Entry>;

// The copy has no length check, so the list must not hold more rows than a TopTable has, which is
// five. With fewer, the remaining rows stay as constructed.
TopTable Table(std::initializer_list<TopRow> rows) {
    TopTable table;
    std::copy(rows.begin(), rows.end(), table.begin());
    return table;
}

QByteArray Le16(quint16 v) {
    // The low byte comes first. Starting from a QByteArray makes the plus append; adding two chars
    // would produce an int.
    return QByteArray(1, char(v & 0xff)) + char(v >> 8);
}
QByteArray Le32(qint32 v) {
    QByteArray out;
    // The cast to quint32 makes negative speeds shift as plain bits, so -1 gives ff ff ff ff. 5000
    // is 0x1388 and gives 88 13 00 00.
    for (int i = 0; i < 4; ++i) out += char((quint32(v) >> (8 * i)) & 0xff);
    return out;
}
QByteArray Name(const QByteArray& bytes) {
    // The count is in bytes, not characters, and must stay within 65535 or the cast to 16 bits
    // would wrap.
    return Le16(quint16(bytes.size())) + bytes;
}

// The file of the default rows, as the program writes it.
QByteArray DefaultFileBytes() {
    // All five names come first, then all five speeds in the same order. That is 58 bytes of names
    // with their counts plus 20 bytes of speeds, 78 in all; the tests that cut this file rely on
    // these sizes.
    return Name("user.dat") + Name("user.pwl") + Name("report.doc") + Name("config.sys") +
           Name("autoexec.bat") + Le32(5000) + Le32(2000) + Le32(1000) + Le32(500) + Le32(200);
}

// Makes the tmpfs at folder read-only; true when it worked.
bool RemountReadOnly(const QString& folder) {
    QProcess mount;
    mount.start("mount", {"-o", "remount,ro", folder});
    // False also covers a mount program that cannot start, runs longer than 30 seconds or ends by
    // a crash, where the exit code alone would mean nothing.
    return mount.waitForFinished(30000) && mount.exitStatus() == QProcess::NormalExit &&
           mount.exitCode() == 0;
}

// Fills the file system of folder until a write fails.
void FillUp(const QString& folder) {
    // The filler file stays in the folder to keep it full, so the caller has to leave it out when
    // it lists what remains. A failed QVERIFY here leaves only this helper, not the calling test.
    QFile filler(folder + "/filler");
    QVERIFY(filler.open(QIODevice::WriteOnly));
    const QByteArray chunk(4096, 'x');
    // The flush after each chunk is needed because QFile buffers: without it a write could succeed
    // while the disk is already full.
    while (filler.write(chunk) == chunk.size() && filler.flush()) {
    }
}

}  // namespace

class TestSpeedRecords : public QObject {
    Q_OBJECT
  private slots:
    void recordTopFile_data();
    void recordTopFile();
    void peakEqualToLastRowIsNotOffered();
    void fileBytesAreExact();
    void namesAreWrittenAsUtf8();
    void longNameIsCutAtACharacter_data();
    void longNameIsCutAtACharacter();
    void firstLoadCreatesAnEmptyFile();
    void loadTopFiles_data();
    void loadTopFiles();
    void loadReadsWhatTheFileHolds();
    void cp1251NameIsRead();
    void failedSaveLeavesOldFileWhole_data();
    void failedSaveLeavesOldFileWhole();
    void loadTopSpeed_data();
    void loadTopSpeed();
    void saveTopSpeedWritesTheThreeKeys();
    void checkText();
};

void TestSpeedRecords::recordTopFile_data() {
    QTest::addColumn<Entries>("entries");
    QTest::addColumn<TopTable>("table");
    QTest::newRow("film.avi 300 over the defaults") << Entries{{"film.avi", 300}}
                                                    << Table({{"user.dat", 5000},
                                                              {"user.pwl", 2000},
                                                              {"report.doc", 1000},
                                                              {"config.sys", 500},
                                                              {"film.avi", 300}});
    // On a tie the older row keeps its rank: 1000 lands below report.doc, config.sys moves to the
    // last row and autoexec.bat drops out.
    QTest::newRow("equal speed goes after the older row") << Entries{{"new.iso", 1000}}
                                                          << Table({{"user.dat", 5000},
                                                                    {"user.pwl", 2000},
                                                                    {"report.doc", 1000},
                                                                    {"new.iso", 1000},
                                                                    {"config.sys", 500}});
    QTest::newRow("fastest goes first") << Entries{{"fast.bin", 9000}}
                                        << Table({{"fast.bin", 9000},
                                                  {"user.dat", 5000},
                                                  {"user.pwl", 2000},
                                                  {"report.doc", 1000},
                                                  {"config.sys", 500}});
    // Rows are not merged by name. 3000 goes in second, then 2500 goes in below it and pushes
    // config.sys out.
    QTest::newRow("same name twice") << Entries{{"film.avi", 3000}, {"film.avi", 2500}}
                                     << Table({{"user.dat", 5000},
                                               {"film.avi", 3000},
                                               {"film.avi", 2500},
                                               {"user.pwl", 2000},
                                               {"report.doc", 1000}});
    // A speed has to exceed the last row's 200 to get in; equal is not enough.
    QTest::newRow("not above the last row changes nothing")
        << Entries{{"slow.txt", 200}} << DefaultTopTable();
}

void TestSpeedRecords::recordTopFile() {
    QFETCH(Entries, entries);
    QFETCH(TopTable, table);
    TestEnv env;
    SpeedRecords records(SettingsStore(), env.dataHome() + "top.fmd");
    records.LoadTopFiles();
    for (const Entry& e : entries) records.RecordTopFile(e.name, e.speed);
    QCOMPARE(records.Table(), table);
    // RecordTopFile saves by itself, as no save is called here. This holds for the slow.txt row
    // too: the load has left an empty file, yet the full default table is expected on disk
    // afterwards.
    QCOMPARE(ReadTestFile(records.TopFilePath()), EncodeTopFile(table));

    SpeedRecords reread(SettingsStore(), records.TopFilePath());
    reread.LoadTopFiles();
    QCOMPARE(reread.Table(), table);
}

// The same strict limit as in recording, asked beforehand: with the default last row at 200, 201
// is the smallest peak offered.
void TestSpeedRecords::peakEqualToLastRowIsNotOffered() {
    TestEnv env;
    SpeedRecords records(SettingsStore(), env.dataHome() + "top.fmd");
    records.LoadTopFiles();
    QVERIFY(!records.OffersTopFile(200));
    QVERIFY(!records.OffersTopFile(0));
    QVERIFY(records.OffersTopFile(201));
}

void TestSpeedRecords::fileBytesAreExact() {
    TestEnv env;
    SpeedRecords records(SettingsStore(), env.dataHome() + "top.fmd");
    records.LoadTopFiles();
    records.RecordTopFile("film.avi", 300);
    // The speeds are given as literal bytes so that they do not depend on Le32: 2c 01 00 00 is
    // 0x12c, the 300 of film.avi.
    const QByteArray expected = Name("user.dat") + Name("user.pwl") + Name("report.doc") +
                                Name("config.sys") + Name("film.avi") +
                                QByteArray::fromHex("88130000d0070000e8030000f40100002c010000");
    QCOMPARE(ReadTestFile(records.TopFilePath()), expected);
    // 30 is five two-byte counts plus five four-byte speeds; the other terms are the name lengths,
    // which makes 74 bytes.
    QCOMPARE(expected.size(), 30 + 8 + 8 + 10 + 10 + 8);

    // An empty name is a count of 0 and no bytes; speeds are signed.
    const TopTable odd = Table({{"", -1}, {"a", 0}, {"", 0}, {"", 0}, {"", 0}});
    QCOMPARE(EncodeTopFile(odd), QByteArray::fromHex("0000"
                                                     "010061"
                                                     "0000"
                                                     "0000"
                                                     "0000"
                                                     "ffffffff"
                                                     "00000000"
                                                     "00000000"
                                                     "00000000"
                                                     "00000000"));
}

void TestSpeedRecords::namesAreWrittenAsUtf8() {
    TestEnv env;
    SpeedRecords records(SettingsStore(), env.dataHome() + "top.fmd");
    records.LoadTopFiles();
    // 9000 beats every default row, so the name lands first, where startsWith can check it. Its 11
    // characters take 16 bytes in UTF-8, and the count must say 16.
    records.RecordTopFile("Фильм 1.avi", 9000);
    const QByteArray bytes = ReadTestFile(records.TopFilePath());
    QVERIFY(bytes.startsWith(Name(QString("Фильм 1.avi").toUtf8())));
    SpeedRecords reread(SettingsStore(), records.TopFilePath());
    reread.LoadTopFiles();
    QCOMPARE(reread.Table()[0].name, QString("Фильм 1.avi"));
}

void TestSpeedRecords::longNameIsCutAtACharacter_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kept");
    // One byte short of the 65535 limit, so a two-byte letter placed after it would straddle the
    // cut and has to go completely.
    const QString a65534(65534, u'a');
    QTest::newRow("fits exactly") << QString(65535, u'a') << QString(65535, u'a');
    QTest::newRow("ASCII cut") << QString(70000, u'a') << QString(65535, u'a');
    QTest::newRow("two-byte letter across the cut") << a65534 + "Жx" << a65534;
    // 40000 letters need 80000 bytes. 32767 of them fill 65534, and the last free byte stays
    // unused because half a letter would not decode.
    QTest::newRow("two-byte letters") << QString(40000, u'Ж') << QString(32767, u'Ж');
    QTest::newRow("four-byte character across the cut")
        << QString(65533, u'a') + QString::fromUcs4(U"\U0001F600") << QString(65533, u'a');
}

void TestSpeedRecords::longNameIsCutAtACharacter() {
    QFETCH(QString, name);
    QFETCH(QString, kept);
    TopTable table = DefaultTopTable();
    table[0] = {name, 7000};
    // The stored count must be that of the shortened name. If it were not, the decoder would look
    // for the following names and speeds at wrong offsets, which the checks on the speed and on
    // the last row would reveal.
    const TopTable read = DecodeTopFile(EncodeTopFile(table));
    QCOMPARE(read[0].name, kept);
    QVERIFY(read[0].name.toUtf8().size() <= 65535);
    // The rest of the file is untouched by the cut.
    QCOMPARE(read[0].speed, 7000);
    QCOMPARE(read[4], table[4]);
}

void TestSpeedRecords::firstLoadCreatesAnEmptyFile() {
    TestEnv env;
    const QString path = env.dataHome() + "top.fmd";
    // Makes sure that the file found after the load was not already part of the environment.
    QVERIFY(!QFile::exists(path));
    SpeedRecords records(SettingsStore(), path);
    records.LoadTopFiles();
    QVERIFY(QFile::exists(path));
    // The defaults live in memory only at this point; loading creates the file but writes no rows
    // into it.
    QCOMPARE(QFileInfo(path).size(), qint64(0));
    QCOMPARE(records.Table(), DefaultTopTable());
}

void TestSpeedRecords::loadTopFiles_data() {
    QTest::addColumn<QByteArray>("bytes");
    // A complete, well-formed file with a usable second row. A first speed of 0 alone is enough to
    // have the whole table replaced by the defaults.
    const QByteArray zeroFirst = Name("a.bin") + Name("b.bin") + Name("") + Name("") + Name("") +
                                 Le32(0) + Le32(900) + Le32(0) + Le32(0) + Le32(0);
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("one byte") << QByteArray("\x05", 1);
    // 20 bytes are exactly the first two names with their counts, so reading stops at the third.
    QTest::newRow("cut inside the names") << DefaultFileBytes().left(20);
    // 60 bytes remain: the 58 of the names and two of the first speed's four. A partial speed does
    // not count, so the first row has none and the defaults apply.
    QTest::newRow("cut inside the first speed") << DefaultFileBytes().chopped(18);
    // Read as a count, the first two bytes announce 65535 bytes, but only 20 follow.
    QTest::newRow("garbage") << QByteArray("\xff\xff\x13\x37garbage bytes here", 22);
    QTest::newRow("first speed 0") << zeroFirst;
}

void TestSpeedRecords::loadTopFiles() {
    QFETCH(QByteArray, bytes);
    TestEnv env;
    const QString path = env.dataHome() + "top.fmd";
    WriteTestFile(path, bytes);
    SpeedRecords records(SettingsStore(), path);
    records.LoadTopFiles();
    QCOMPARE(records.Table(), DefaultTopTable());
    // The defaults are not written back.
    QCOMPARE(ReadTestFile(path), bytes);
}

void TestSpeedRecords::loadReadsWhatTheFileHolds() {
    TestEnv env;
    const QString path = env.dataHome() + "top.fmd";
    // Cut after two whole speeds and one byte of the third: the rest stays cleared.
    WriteTestFile(path, DefaultFileBytes().chopped(11));
    SpeedRecords records(SettingsStore(), path);
    records.LoadTopFiles();
    // The first speed is whole, so the file is accepted and the defaults do not step in. The
    // single byte left of the third speed is dropped: report.doc gets 0, not the 232 that e8 alone
    // would give.
    QCOMPARE(records.Table(), Table({{"user.dat", 5000},
                                     {"user.pwl", 2000},
                                     {"report.doc", 0},
                                     {"config.sys", 0},
                                     {"autoexec.bat", 0}}));

    // Bytes after the layout are not read.
    WriteTestFile(path, DefaultFileBytes() + "tail");
    // Loading again on the same object must replace the earlier table, or the zeros from the cut
    // file would remain.
    records.LoadTopFiles();
    QCOMPARE(records.Table(), DefaultTopTable());
}

void TestSpeedRecords::cp1251NameIsRead() {
    TestEnv env;
    const QString path = env.dataHome() + "top.fmd";
    // "Фильм.avi" in code page 1251, as the Windows edition wrote it.
    const QByteArray cp1251("\xd4\xe8\xeb\xfc\xec.avi");
    // The name is not valid UTF-8, since d4 must be followed by a continuation byte and e8 is
    // none. This is what tells the old encoding apart; the count is again in bytes, here 9.
    WriteTestFile(path, Name(cp1251) + Name("b") + Name("c") + Name("d") + Name("e") + Le32(800) +
                            Le32(700) + Le32(600) + Le32(500) + Le32(400));
    SpeedRecords records(SettingsStore(), path);
    records.LoadTopFiles();
    QCOMPARE(records.Table()[0], (TopRow{"Фильм.avi", 800}));
    QCOMPARE(records.Table()[4], (TopRow{"e", 400}));
}

void TestSpeedRecords::failedSaveLeavesOldFileWhole_data() {
    QTest::addColumn<bool>("readOnly");
    // The two rows fail differently: in a read-only folder no new file can be created, while on a
    // full disk the data finds no room.
    QTest::newRow("read-only folder") << true;
    QTest::newRow("full disk") << false;
}

void TestSpeedRecords::failedSaveLeavesOldFileWhole() {
    QFETCH(bool, readOnly);
    TestEnv env;
    const QString folder = env.root() + "/small";
    TmpfsMount mount(folder, "size=64k");
    if (!mount.mounted()) QSKIP(qPrintable(mount.error()));
    const QString path = folder + "/top.fmd";
    // The old file has to be written before the folder is made read-only or filled, as neither
    // state would accept it afterwards.
    WriteTestFile(path, DefaultFileBytes());
    if (readOnly && !RemountReadOnly(folder)) QSKIP("remounting the tmpfs read-only was refused");
    if (!readOnly) FillUp(folder);

    SpeedRecords records(SettingsStore(), path);
    records.LoadTopFiles();
    records.RecordTopFile("film.avi", 300);
    QCOMPARE(ReadTestFile(path), DefaultFileBytes());
    // The table in memory keeps the new row; a later save may still succeed.
    QCOMPARE(records.Table()[4], (TopRow{"film.avi", 300}));
    // The failure is reported through the return value; the earlier RecordTopFile call went
    // through the same failure and still kept its row.
    QVERIFY(!records.SaveTopFiles());
    QCOMPARE(ReadTestFile(path), DefaultFileBytes());
    // No temporary file is left behind.
    QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    // Only FillUp creates this file, so in the read-only case there is nothing to remove. Hidden
    // files are listed as well, because a temporary file may have a name that starts with a dot.
    left.removeAll("filler");
    QCOMPARE(left, QStringList{"top.fmd"});
}

void TestSpeedRecords::loadTopSpeed_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<qint32>("speed");
    QTest::newRow("whole") << "1184" << 1184;
    QTest::newRow("tie to even down") << "1234.5" << 1234;
    QTest::newRow("tie to even up") << "1235.5" << 1236;
    QTest::newRow("number then text") << "77 KB/s" << 77;
    QTest::newRow("not a number") << "abc" << 0;
    QTest::newRow("empty") << "" << 0;
    // A stored number that does not fit counts as no record, 0, and is not clamped to 2147483647.
    QTest::newRow("beyond 32 bits") << "99999999999" << 0;
}

void TestSpeedRecords::loadTopSpeed() {
    QFETCH(QString, stored);
    QFETCH(qint32, speed);
    TestEnv env;
    // Written through a separate store object, so the value has to travel through the stored
    // settings. No other key is written, so loading the speed must work without them.
    SettingsStore().Write("Top2", stored);
    SpeedRecords records(SettingsStore(), env.dataHome() + "top.fmd");
    records.LoadTopSpeed();
    QCOMPARE(records.TopSpeed(), speed);
}

void TestSpeedRecords::saveTopSpeedWritesTheThreeKeys() {
    TestEnv env;
    SpeedRecords records(SettingsStore(), env.dataHome() + "top.fmd");
    records.LoadTopSpeed();
    QCOMPARE(records.TopSpeed(), 0);  // nothing stored
    records.SaveTopSpeed("Фильм.avi", 12345);
    QCOMPARE(records.TopSpeed(), 12345);

    SettingsStore settings;
    QCOMPARE(settings.Read("Top1", ""), QString("Фильм.avi"));
    QCOMPARE(settings.Read("Top2", ""), QString("12345"));
    const QString check = settings.Read("Top3", "");
    QVERIFY2(QRegularExpression("^01[0-9]+$").match(check).hasMatch(), qPrintable(check));
    // The digits are a factor from 1 to the bound times the speed's remainder.
    const qint64 product = check.mid(2).toLongLong();
    // 12345 leaves a remainder other than 0, which the division below needs. The factor used by
    // the save is not known here, so the test accepts any whole factor within the bound.
    const qint64 remainder = 12345 % kCheckModulus;
    QCOMPARE(product % remainder, qint64(0));
    QVERIFY(product / remainder >= 1 && product / remainder <= kCheckFactorBound);

    SpeedRecords reloaded(SettingsStore(), records.TopFilePath());
    reloaded.LoadTopSpeed();
    QCOMPARE(reloaded.TopSpeed(), 12345);
}

void TestSpeedRecords::checkText() {
    // The remainder is 12345 - 9973 = 2372, and 7 times that gives the text 0116604.
    QCOMPARE(TopSpeedCheckText(12345, 7), QString("01") + QString::number(7 * (12345 - 9973)));
    // A speed equal to the modulus has remainder 0, so the factor no longer matters and a single 0
    // follows the prefix.
    QCOMPARE(TopSpeedCheckText(kCheckModulus, 5), QString("010"));
    QCOMPARE(TopSpeedCheckText(38, 1), QString("0138"));
}

QTEST_GUILESS_MAIN(TestSpeedRecords)
#include "test_speed_records.moc"
