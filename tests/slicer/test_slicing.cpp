// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

// "Начать деление": the part files a run makes from real source files, the run's status
// texts and errors, and the window while a run is in progress.

#include "mounts.h"
#include "planted_names.h"
#include "slicer/command_text.h"
#include "slicer/frm_rs.h"
#include "slicer_window_driver.h"

#include <QFile>
#include <QTimer>

#include <optional>

namespace {

const char* const kRunButtons[] = {"Command1", "Command2", "Command3", "Command4"};

}  // namespace

class TestSlicing : public QObject {
    Q_OBJECT
  private slots:
    void partsInListOrder();
    void partLargerThanOnePiece();
    void existingPartReplaced();
    void partNameTaken_data();
    void partNameTaken();
    void sourceNotAFile_data();
    void sourceNotAFile();
    void sourceTurnsSpecialBeforeRun_data();
    void sourceTurnsSpecialBeforeRun();
    void nameNotValidUtf8_data();
    void nameNotValidUtf8();
    void emptyList();
    void partBeyondEnd();
    void sparseSourceAboveFourGiB();
    void buttonsDisabledDuringRun();
    void partThatCannotBeMadeStopsRun();
    void sourceGoneBeforeRun();
    void unreadableBytesStopRun();
    void fullDiskKeepsOldPart();
    void closingStopsRun();
};

// Range 1 to 1 gives a one-byte part holding the first byte; each entry's part is numbered
// by its place in the list, and the same range may appear twice.
void TestSlicing::partsInListOrder() {
    SourceFixture source(1000, "film.avi");
    FrmRs window(source.path);
    AddRange(window, 1, 1);
    AddRange(window, 500, 1000);
    AddRange(window, 1, 1);
    Press(window, "Command2");
    QCOMPARE(ReadTestFile(source.part(1)), source.bytes.left(1));
    QCOMPARE(ReadTestFile(source.part(2)), source.bytes.mid(499));
    QCOMPARE(ReadTestFile(source.part(3)), source.bytes.left(1));
    QCOMPARE(ReadTestFile(source.path), source.bytes);
    QCOMPARE(Status(window), QString("Копировать блок с 3 по 3"));
    QCOMPARE(Entries(source.env.root()),
             QStringList({"config", "data", "film.avi", "film.avi.block1", "film.avi.block2",
                          "film.avi.block3", "home"}));
}

// A part of a few MB moves in pieces; the pieces join into exactly the range's bytes.
void TestSlicing::partLargerThanOnePiece() {
    SourceFixture source(3 * 1024 * 1024 + 777);
    FrmRs window(source.path);
    AddRange(window, 3, source.bytes.size() - 2);
    Press(window, "Command2");
    QCOMPARE(ReadTestFile(source.part(1)), source.bytes.mid(2, source.bytes.size() - 4));
}

// A part file left by an earlier run is replaced whole: nothing of its longer old
// content remains.
void TestSlicing::existingPartReplaced() {
    SourceFixture source(100);
    WriteTestFile(source.part(1), PatternBytes(5000, 9));
    FrmRs window(source.path);
    AddRange(window, 3, 5);
    Press(window, "Command2");
    QCOMPARE(ReadTestFile(source.part(1)), source.bytes.mid(2, 3));
}

// The second part's name is taken before the run. A link there is replaced by the part
// itself, and whatever it points at stays as it was (nothing is created at a dangling
// link's destination). A pipe, socket or device is no file to replace: the run stops there
// with the error and leaves it alone, without opening it (a pipe would block the window).
void TestSlicing::partNameTaken_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("replaced");
    for (const QString& kind : kLinkKinds + QStringList{"link to a device"})
        QTest::newRow(qPrintable(kind)) << kind << true;
    for (const char* kind : {"pipe", "socket", "device"})
        QTest::newRow(qPrintable(kind)) << kind << false;
}

void TestSlicing::partNameTaken() {
    QFETCH(QString, kind);
    QFETCH(bool, replaced);
    SourceFixture source(100, "work/data.bin");
    const QString aside = source.env.makeFolder("aside");
    FillAside(aside);
    const QString why = Plant(kind, source.part(2), aside);
    if (!why.isEmpty()) QSKIP(qPrintable(why));
    const QString before = Describe(source.part(2));
    const QStringList asideBefore = Snapshot(aside);
    std::optional<PipeGuard> guard;
    if (kind == "pipe") guard.emplace(source.part(2));

    FrmRs window(source.path);
    AddRange(window, 1, 10);
    AddRange(window, 11, 20);
    Press(window, "Command2");

    QCOMPARE(ReadTestFile(source.part(1)), source.bytes.left(10));
    if (replaced) {
        QCOMPARE(Status(window), QString("Копировать блок с 2 по 2"));
        QCOMPARE(Describe(source.part(2)), "file " + source.bytes.mid(10, 10).toHex());
    } else {
        QCOMPARE(Status(window), QString("Ошибка чтения файла"));
        QCOMPARE(Describe(source.part(2)), before);
    }
    QCOMPARE(Entries(source.env.root() + "/work"),
             QStringList({"data.bin", "data.bin.block1", "data.bin.block2"}));
    QCOMPARE(Snapshot(aside), asideBefore);
    if (guard) QVERIFY(!guard->hadToUnblock());
}

// Only a regular file has bytes to split. What else the path box names counts as no file
// found, without being opened: a pipe would block the window, a device may act on an open.
// A link to a file is the user's choice and is followed; nothing is written through it.
void TestSlicing::sourceNotAFile_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("found");
    for (const QString& kind : kSpecialKinds + kLinkKinds + QStringList{"folder"})
        QTest::newRow(qPrintable(kind)) << kind << (kind == "link to a file");
}

void TestSlicing::sourceNotAFile() {
    QFETCH(QString, kind);
    QFETCH(bool, found);
    TestEnv env;
    const QString work = env.makeFolder("work");
    const QString aside = env.makeFolder("aside");
    FillAside(aside);
    const QString source = work + "/data.bin";
    const QString why = Plant(kind, source, aside);
    if (!why.isEmpty()) QSKIP(qPrintable(why));
    const QString before = Describe(source);
    const QStringList asideBefore = Snapshot(aside);
    std::optional<PipeGuard> guard;
    if (kind == "pipe") guard.emplace(source);

    FrmRs window(source);
    QCOMPARE(Status(window), found ? QString("19 байт") : QString("Файл не найден"));
    AddRange(window, 1, 8);
    Press(window, "Command2");

    if (found) {
        QCOMPARE(ReadTestFile(source + ".block1"), QByteArray("the link"));
        QCOMPARE(Entries(work), QStringList({"data.bin", "data.bin.block1"}));
    } else {
        QCOMPARE(Status(window), QString("Файл не найден"));
        QCOMPARE(Entries(work), QStringList({"data.bin"}));
    }
    QCOMPARE(Describe(source), before);
    QCOMPARE(Snapshot(aside), asideBefore);
    if (guard) QVERIFY(!guard->hadToUnblock());
}

// The path box found a regular file, which something else then took the place of: the
// run refuses it unopened and stops with the error; no part is made.
void TestSlicing::sourceTurnsSpecialBeforeRun_data() {
    QTest::addColumn<QString>("kind");
    for (const QString& kind : kSpecialKinds) QTest::newRow(qPrintable(kind)) << kind;
}

void TestSlicing::sourceTurnsSpecialBeforeRun() {
    QFETCH(QString, kind);
    SourceFixture source(100, "work/data.bin");
    FrmRs window(source.path);
    QCOMPARE(Status(window), QString("100 байт"));
    AddRange(window, 1, 10);
    QVERIFY(QFile::remove(source.path));
    const QString why = Plant(kind, source.path, QString());
    if (!why.isEmpty()) QSKIP(qPrintable(why));
    const QString before = Describe(source.path);
    std::optional<PipeGuard> guard;
    if (kind == "pipe") guard.emplace(source.path);

    Press(window, "Command2");

    QCOMPARE(Status(window), QString("Ошибка чтения файла"));
    QCOMPARE(Entries(source.env.root() + "/work"), QStringList({"data.bin"}));
    QCOMPARE(Describe(source.path), before);
    if (guard) QVERIFY(!guard->hadToUnblock());
}

// A file whose name is no valid UTF-8 (written by another system, unpacked from an old
// archive) is named on the command line by its bytes; slicer finds it, and its parts are
// named after those same bytes.
void TestSlicing::nameNotValidUtf8_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("a stray byte") << QByteArray("data\xff.bin");
    QTest::newRow("a cut sequence") << QByteArray("\xc3(.bin");
    QTest::newRow("Latin-1") << QByteArray("caf\xe9 au lait.bin");
    QTest::newRow("valid UTF-8") << QByteArray("Фильм.avi");
    QTest::newRow("a private-use character") << QByteArray("\xee\xbe\x80.bin");
}

void TestSlicing::nameNotValidUtf8() {
    QFETCH(QByteArray, name);
    TestEnv env;
    const QByteArray folder = QFile::encodeName(env.makeFolder("work"));
    const ByteNamedFiles cleanUp(folder);
    const QByteArray path = folder + "/" + name;
    const QByteArray bytes = PatternBytes(100);
    QVERIFY(WriteBytesAt(path, bytes));
    const char* const argv[] = {"slicer", path.constData()};

    FrmRs window(slicer::JoinArguments(2, argv));
    QCOMPARE(Status(window), QString("100 байт"));
    AddRange(window, 11, 20);
    Press(window, "Command2");

    QCOMPARE(ReadBytesAt(path + ".block1"), bytes.mid(10, 10));
    QCOMPARE(ByteEntries(folder), QList<QByteArray>({name, name + ".block1"}));
}

void TestSlicing::emptyList() {
    SourceFixture source(100);
    FrmRs window(source.path);
    const QStringList before = Entries(source.env.root());
    Press(window, "Command2");
    QCOMPARE(Entries(source.env.root()), before);
    QCOMPARE(Status(window), QString("100 байт"));
}

// Bytes past the source's end do not exist, and none are made up: a range reaching
// beyond the end gives the bytes up to it, a range wholly beyond gives an empty part.
void TestSlicing::partBeyondEnd() {
    SourceFixture source(100);
    FrmRs window(source.path);
    AddRange(window, 95, 120);
    AddRange(window, 200, 300);
    AddRange(window, 101, 101);
    AddRange(window, 9223372036854775000, 9223372036854775807);
    Press(window, "Command2");
    QCOMPARE(ReadTestFile(source.part(1)), source.bytes.mid(94));
    for (const int part : {2, 3, 4}) {
        QVERIFY(QFileInfo::exists(source.part(part)));
        QCOMPARE(QFileInfo(source.part(part)).size(), qint64(0));
    }
    QCOMPARE(Status(window), QString("Копировать блок с 4 по 4"));
}

// A sparse source of 5 GiB: its size shows whole, and a small range near 4.5 GiB is
// copied from the right place.
void TestSlicing::sparseSourceAboveFourGiB() {
    SourceFixture source(0, "huge.bin");
    const qint64 fiveGiB = qint64(5) << 30;
    const qint64 markerAt = (qint64(9) << 29) - 3;  // 4.5 GiB, less 3 bytes
    const QByteArray marker = "marker near 4.5 GiB";
    {
        QFile file(source.path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        if (!file.resize(fiveGiB)) QSKIP("this file system refuses a sparse 5 GiB file");
        QVERIFY(file.seek(markerAt));
        QCOMPARE(file.write(marker), qint64(marker.size()));
    }
    FrmRs window(source.path);
    QCOMPARE(Status(window), QString("5368709120 байт"));
    AddRange(window, markerAt + 1, markerAt + marker.size());
    AddRange(window, markerAt - 1, markerAt + 2);
    Press(window, "Command2");
    QCOMPARE(ReadTestFile(source.part(1)), marker);
    QCOMPARE(ReadTestFile(source.part(2)), QByteArray(2, '\0') + marker.left(2));
}

// While a run is in progress the list commands and the start button are off: pressing
// them changes nothing and starts nothing. They are back on afterwards.
void TestSlicing::buttonsDisabledDuringRun() {
    SourceFixture source(100);
    FrmRs window(source.path);
    AddRange(window, 1, 10);
    AddRange(window, 11, 20);
    QList<bool> enabledDuringRun;
    bool sawRun = false;
    QTimer::singleShot(0, &window, [&] {
        sawRun = window.isRunning();
        for (const char* name : kRunButtons)
            enabledDuringRun << Control<QPushButton>(window, name)->isEnabled();
        Control<QListWidget>(window, "List1")->setCurrentRow(0);
        for (const char* name : kRunButtons) Press(window, name);
    });
    Press(window, "Command2");
    QVERIFY(sawRun);
    QCOMPARE(enabledDuringRun, QList<bool>({false, false, false, false}));
    QVERIFY(!window.isRunning());
    for (const char* name : kRunButtons) QVERIFY(Control<QPushButton>(window, name)->isEnabled());
    QCOMPARE(Control<QListWidget>(window, "List1")->count(), 2);
    QCOMPARE(ReadTestFile(source.part(1)), source.bytes.left(10));
    QCOMPARE(ReadTestFile(source.part(2)), source.bytes.mid(10, 10));
    QCOMPARE(Status(window), QString("Копировать блок с 2 по 2"));
}

// The second part's name is taken by a folder: the run stops there with the error, the
// first part stays, the third is never made, and nothing half-made is left.
void TestSlicing::partThatCannotBeMadeStopsRun() {
    SourceFixture source(100);
    QVERIFY(QDir().mkdir(source.part(2)));
    FrmRs window(source.path);
    AddRange(window, 1, 10);
    AddRange(window, 11, 20);
    AddRange(window, 21, 30);
    Press(window, "Command2");
    QCOMPARE(Status(window), QString("Ошибка чтения файла"));
    QCOMPARE(ReadTestFile(source.part(1)), source.bytes.left(10));
    QCOMPARE(
        Entries(source.env.root()),
        QStringList({"config", "data", "data.bin", "data.bin.block1", "data.bin.block2", "home"}));
    QVERIFY(QFileInfo(source.part(2)).isDir());
    for (const char* name : kRunButtons) QVERIFY(Control<QPushButton>(window, name)->isEnabled());
}

// The file vanished after the path box found it: the run cannot open it.
void TestSlicing::sourceGoneBeforeRun() {
    SourceFixture source(100);
    FrmRs window(source.path);
    AddRange(window, 1, 10);
    QVERIFY(QFile::remove(source.path));
    Press(window, "Command2");
    QCOMPARE(Status(window), QString("Ошибка чтения файла"));
    QVERIFY(!QFileInfo::exists(source.part(1)));
}

// The source's bytes 151 to 161 cannot be read (a damaged disk): the run stops at the part
// that holds them with the error; the part before it stays, no later part is made.
void TestSlicing::unreadableBytesStopRun() {
    TestEnv env;
    const QString backing = env.makeFolder("backing");
    const QByteArray bytes = PatternBytes(300);
    WriteTestFile(backing + "/data.bin", bytes);
    FaultFsMount mount(backing, env.root() + "/damaged", {"--bad-read=150-160"});
    if (!mount.mounted()) QSKIP(qPrintable(mount.error()));
    const QString source = env.root() + "/damaged/data.bin";
    FrmRs window(source);
    AddRange(window, 1, 100);
    AddRange(window, 101, 200);
    AddRange(window, 201, 300);
    Press(window, "Command2");
    QCOMPARE(Status(window), QString("Ошибка чтения файла"));
    // Read beside the mount: its faults hit every file there.
    QCOMPARE(ReadTestFile(backing + "/data.bin.block1"), bytes.left(100));
    QCOMPARE(Entries(backing), QStringList({"data.bin", "data.bin.block1"}));
}

// The disk fills up while a part is written: the run stops with the error, and the part
// file of that name from an earlier run is still there as it was.
void TestSlicing::fullDiskKeepsOldPart() {
    TestEnv env;
    const QString folder = env.root() + "/small";
    TmpfsMount mount(folder, "size=256k");
    if (!mount.mounted()) QSKIP(qPrintable(mount.error()));
    const QString source = folder + "/data.bin";
    WriteTestFile(source, PatternBytes(160 * 1024));
    WriteTestFile(source + ".block1", "old part");
    FrmRs window(source);
    AddRange(window, 1, 160 * 1024);
    Press(window, "Command2");
    QCOMPARE(Status(window), QString("Ошибка чтения файла"));
    QCOMPARE(ReadTestFile(source + ".block1"), QByteArray("old part"));
    QCOMPARE(Entries(folder), QStringList({"data.bin", "data.bin.block1"}));
}

// Closing the window ends the program: the run stops at its next yield and leaves no
// part, nor any temporary file, half-made. The close comes at the second yield, after
// the first piece of the first part was written.
void TestSlicing::closingStopsRun() {
    SourceFixture source(3 * 1024 * 1024);
    FrmRs window(source.path);
    window.show();
    AddRange(window, 1, source.bytes.size());
    AddRange(window, 1, 10);
    const QStringList before = Entries(source.env.root());
    QStringList during;
    QTimer::singleShot(0, &window, [&] {
        QTimer::singleShot(0, &window, [&] {
            during = Entries(source.env.root());
            window.close();
        });
    });
    Press(window, "Command2");
    // The part was being written under a name of its own, not yet under its part name.
    QCOMPARE(during.size(), before.size() + 1);
    QVERIFY(!during.contains("data.bin.block1"));
    QVERIFY(!window.isVisible());
    QVERIFY(!window.isRunning());
    QCOMPARE(Entries(source.env.root()), before);
}

QTEST_MAIN(TestSlicing)
#include "test_slicing.moc"
