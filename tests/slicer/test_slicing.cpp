// "Начать деление": the part files a run makes from real source files, the run's status
// texts and errors, and the window while a run is in progress.

#include "mounts.h"
#include "slicer/frm_rs.h"
#include "slicer_window_driver.h"

#include <QFile>
#include <QTimer>

namespace {

const char* const kRunButtons[] = {"Command1", "Command2", "Command3", "Command4"};

}  // namespace

class TestSlicing : public QObject {
    Q_OBJECT
  private slots:
    void partsInListOrder();
    void partLargerThanOnePiece();
    void existingPartReplaced();
    void linkAtPartNameReplacedNotFollowed();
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

// A link sitting at a part's name is replaced by the part; the file it pointed at is not
// written through it.
void TestSlicing::linkAtPartNameReplacedNotFollowed() {
    SourceFixture source(100);
    const QString other = source.env.root() + "/other.txt";
    WriteTestFile(other, "keep me");
    QVERIFY(QFile::link(other, source.part(1)));
    FrmRs window(source.path);
    AddRange(window, 1, 10);
    Press(window, "Command2");
    QCOMPARE(ReadTestFile(other), QByteArray("keep me"));
    QVERIFY(!QFileInfo(source.part(1)).isSymLink());
    QCOMPARE(ReadTestFile(source.part(1)), source.bytes.left(10));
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
