// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The rescue map: its areas as a copy marks them, its counts, its text as GNU ddrescue's
// own tools read it, and the maps it refuses to take.
#include "engine/rescue_map.h"

#include "mounts.h"
#include "test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <sys/stat.h>

using Area = RescueMap::Area;
using Status = RescueMap::Status;
using Areas = QList<Area>;
// Each table column stores its cells through Qt's meta types, so Area has to be declared before
// QList<Area> can be a column type. Marks and Areas are both that same list type.
Q_DECLARE_METATYPE(Area)

namespace {

// Short names for the statuses the marks in the tables use. NonTrimmed and NonScraped appear only
// where a map text written by hand is parsed.
constexpr Status kCopied = Status::Copied;
constexpr Status kBad = Status::Bad;
constexpr Status kUntried = Status::NonTried;

// One mark: the area and the status it gets.
using Marks = QList<Area>;

// Applies the marks in list order to a map that starts out wholly untried, so a later mark
// overrides an earlier one. That is why many rows first mark the whole file as copied and then put
// bad areas on top: {0, 5000, copied} followed by {512, 512, bad} leaves copied, bad, copied.
RescueMap MapOf(qint64 size, const Marks& marks) {
    RescueMap map(size);
    for (const Area& m : marks) map.Mark(m.position, m.size, m.status);
    return map;
}

// Copies the areas, in the map's own order, into the list type the rows hold, so QCOMPARE can
// compare the two. The two calls to Areas() must refer to the same container, or the iterators
// would not form a range.
Areas AreasOf(const RescueMap& map) {
    return Areas(map.Areas().begin(), map.Areas().end());
}

// The command line handed to Save and ToText, which ends up in the heading of the map. A test
// comparing a saved file with ToText has to pass the same list to both.
const QStringList kCommand = {"ferrymax", "/media/disc/film.avi", "/home/me/film.avi"};

// Runs a tool of GNU ddrescue; its standard output, and its exit code in *code.
QByteArray RunTool(const QString& program, const QStringList& arguments, int* code) {
    // Runs the tool to its end and blocks meanwhile. A code of -1 stands for a run that gave no
    // exit code of its own: a timeout, a failed start or a crash. Callers that expect 0 thus fail
    // on each of these.
    QProcess tool;
    tool.start(program, arguments);
    // False both when the 30 seconds run out and when the program could not be started.
    if (!tool.waitForFinished(30000)) {
        tool.kill();
        // Waits again after the kill so that the process has ended before the QProcess object is
        // destroyed.
        tool.waitForFinished(5000);
        *code = -1;
        return {};
    }
    *code = tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    return tool.readAllStandardOutput();
}

// The block numbers ddrescuelog lists, one a line.
QList<qint64> ListedBlocks(const QByteArray& output) {
    // The output ends with a line break, so split() yields an empty last piece. It has to be
    // skipped, since toLongLong() would turn it into 0 and add a block 0 that was never listed.
    // Empty output gives an empty list.
    QList<qint64> blocks;
    for (const QByteArray& line : output.split('\n')) {
        if (!line.trimmed().isEmpty()) blocks << line.trimmed().toLongLong();
    }
    return blocks;
}

}  // namespace

// Qt Test runs the private slots as tests, and a slot whose name ends in _data fills the table for
// the test of the same name, which then runs once per row. Tests that need files make their own
// TestEnv, so none depends on what another left behind.
class RescueMapTest : public QObject {
    Q_OBJECT

  private slots:
    void marksMergeWithNeighbours_data();
    void marksMergeWithNeighbours();
    void badCounts_data();
    void badCounts();
    void ddrescuelogReadsTheMap_data();
    void ddrescuelogReadsTheMap();
    void ddrescueCarriesOnFromTheMap();
    void savedMapReadsBackEqual_data();
    void savedMapReadsBackEqual();
    void fileNameCannotBreakTheMap();
    void ddrescueMapsAreTaken();
    void malformedMapsAreRefused_data();
    void malformedMapsAreRefused();
    void onlyARegularFileIsRead_data();
    void onlyARegularFileIsRead();
    void saveNeverWritesThroughALink();
    void saveOnAFullDiskKeepsTheOldMap();
};

// Each row gives a file size, the marks in order and the areas expected afterwards. The expected
// lists cover the file from 0 to its size without gaps, and no two neighbours in them share a
// status.
void RescueMapTest::marksMergeWithNeighbours_data() {
    QTest::addColumn<qint64>("size");
    QTest::addColumn<Marks>("marks");
    QTest::addColumn<Areas>("areas");
    QTest::newRow("a new map: nothing tried")
        << qint64(5000) << Marks{} << Areas{{0, 5000, kUntried}};
    QTest::newRow("a map of an empty file has no areas") << qint64(0) << Marks{} << Areas{};
    // Three marks of 512 bytes join into one area of 1536, and the untried rest is 5000 - 1536 =
    // 3464 bytes.
    QTest::newRow("blocks copied one after another make one area")
        << qint64(5000) << Marks{{0, 512, kCopied}, {512, 512, kCopied}, {1024, 512, kCopied}}
        << Areas{{0, 1536, kCopied}, {1536, 3464, kUntried}};
    QTest::newRow("a bad block between copied ones")
        << qint64(2000)
        << Marks{{0, 512, kCopied}, {512, 512, kBad}, {1024, 512, kCopied}, {1536, 464, kCopied}}
        << Areas{{0, 512, kCopied}, {512, 512, kBad}, {1024, 976, kCopied}};
    QTest::newRow("neighbouring bad blocks are one area")
        << qint64(2048) << Marks{{0, 2048, kCopied}, {512, 512, kBad}, {1024, 512, kBad}}
        << Areas{{0, 512, kCopied}, {512, 1024, kBad}, {1536, 512, kCopied}};
    // The second mark on 512 to 1023 turns the bad area back to copied. It must then merge on both
    // sides, leaving one area instead of three touching ones.
    QTest::newRow("a recovered bad area joins both neighbours")
        << qint64(2048) << Marks{{0, 2048, kCopied}, {512, 512, kBad}, {512, 512, kCopied}}
        << Areas{{0, 2048, kCopied}};
    // The copied piece ends at 1536, so the bad area behind it keeps 4096 - 1536 = 2560 bytes.
    QTest::newRow("a piece recovered inside a bad block splits it")
        << qint64(4096) << Marks{{0, 4096, kCopied}, {0, 4096, kBad}, {1024, 512, kCopied}}
        << Areas{{0, 1024, kBad}, {1024, 512, kCopied}, {1536, 2560, kBad}};
    // The last mark covers 150 to 949. The bad area at 100 is cut to its first 50 bytes, the one
    // at 500 disappears, and the one at 900 keeps only 950 to 999.
    QTest::newRow("one mark across several areas replaces them") << qint64(3000)
                                                                 << Marks{{0, 3000, kCopied},
                                                                          {100, 100, kBad},
                                                                          {500, 100, kBad},
                                                                          {900, 100, kBad},
                                                                          {150, 800, kCopied}}
                                                                 << Areas{{0, 100, kCopied},
                                                                          {100, 50, kBad},
                                                                          {150, 800, kCopied},
                                                                          {950, 50, kBad},
                                                                          {1000, 2000, kCopied}};
    // The mark would end at 900 + 512 = 1412, and cutting it at the file's end of 1000 leaves 100
    // bytes.
    QTest::newRow("the part beyond the file is left out")
        << qint64(1000) << Marks{{0, 1000, kCopied}, {900, 512, kBad}}
        << Areas{{0, 900, kCopied}, {900, 100, kBad}};
    // The first mark starts exactly at the end of the file, the second ends at -600 + 512 = -88,
    // before its start, and the third has no bytes.
    QTest::newRow("marks outside the file or of no size change nothing")
        << qint64(1000) << Marks{{1000, 512, kBad}, {-600, 512, kBad}, {10, 0, kBad}}
        << Areas{{0, 1000, kUntried}};
    // The mark runs from -100 to 200, so cutting it at 0 must shorten its size from 300 to 200 as
    // well as move its position.
    QTest::newRow("a mark from before the start keeps its part inside")
        << qint64(1000) << Marks{{-100, 300, kBad}} << Areas{{0, 200, kBad}, {200, 800, kUntried}};
}

void RescueMapTest::marksMergeWithNeighbours() {
    QFETCH(qint64, size);
    QFETCH(Marks, marks);
    QFETCH(Areas, areas);
    const RescueMap map = MapOf(size, marks);
    QCOMPARE(AreasOf(map), areas);
    QCOMPARE(map.FileSize(), size);
}

// BadBlocks depends on the block size asked for, while BadBytes does not. The rows therefore
// choose areas that do not line up with blocks, where the two counts differ.
void RescueMapTest::badCounts_data() {
    QTest::addColumn<qint64>("size");
    QTest::addColumn<Marks>("marks");
    QTest::addColumn<qint64>("blockSize");
    QTest::addColumn<qint64>("badBlocks");
    QTest::addColumn<qint64>("badBytes");
    QTest::addColumn<bool>("complete");
    QTest::newRow("all copied") << qint64(5000) << Marks{{0, 5000, kCopied}} << qint64(512)
                                << qint64(0) << qint64(0) << true;
    // An untried area keeps the map from being complete but adds nothing to the bad counts.
    QTest::newRow("nothing tried is not complete, and not bad")
        << qint64(5000) << Marks{} << qint64(512) << qint64(0) << qint64(0) << false;
    QTest::newRow("two whole blocks")
        << qint64(5000) << Marks{{0, 5000, kCopied}, {512, 512, kBad}, {2048, 512, kBad}}
        << qint64(512) << qint64(2) << qint64(1024) << false;
    // 4608 is 9 * 512, so the last block holds only 5000 - 4608 = 392 bytes. It still counts as
    // one block.
    QTest::newRow("the short last block")
        << qint64(5000) << Marks{{0, 5000, kCopied}, {4608, 392, kBad}} << qint64(512) << qint64(1)
        << qint64(392) << false;
    // All three pieces lie in block 1, bytes 4096 to 8191. Adding up blocks area by area would
    // give 3.
    QTest::newRow("pieces left in one block count it once")
        << qint64(8192)
        << Marks{{0, 8192, kCopied}, {4096, 512, kBad}, {5120, 512, kBad}, {7680, 512, kBad}}
        << qint64(4096) << qint64(1) << qint64(1536) << false;
    // Bytes 4000 to 4199 cross the boundary at 4096, so 200 bad bytes touch blocks 0 and 1.
    QTest::newRow("an area across a block boundary counts both blocks")
        << qint64(8192) << Marks{{0, 8192, kCopied}, {4000, 200, kBad}} << qint64(4096) << qint64(2)
        << qint64(200) << false;
    // With 512-byte blocks the area runs from block 7 (4000 / 512) to block 8 (4199 / 512), which
    // is two again although the blocks are smaller.
    QTest::newRow("the same area counted in 512-byte sectors")
        << qint64(8192) << Marks{{0, 8192, kCopied}, {4000, 200, kBad}} << qint64(512) << qint64(2)
        << qint64(200) << false;
}

void RescueMapTest::badCounts() {
    QFETCH(qint64, size);
    QFETCH(Marks, marks);
    QFETCH(qint64, blockSize);
    QFETCH(qint64, badBlocks);
    QFETCH(qint64, badBytes);
    QFETCH(bool, complete);
    const RescueMap map = MapOf(size, marks);
    QCOMPARE(map.BadBlocks(blockSize), badBlocks);
    QCOMPARE(map.BadBytes(), badBytes);
    QCOMPARE(map.IsComplete(), complete);
    // BadAreas and BadBytes must agree: the sizes of the listed areas add up to the byte count.
    // The status check holds here because the rows use no failed status other than kBad.
    qint64 listed = 0;
    for (const Area& area : map.BadAreas()) {
        QCOMPARE(area.status, kBad);
        listed += area.size;
    }
    QCOMPARE(listed, badBytes);
}

// The types column holds the status characters ddrescuelog is asked to list, and the listed column
// the block numbers, counted from 0 in units of blockSize.
void RescueMapTest::ddrescuelogReadsTheMap_data() {
    QTest::addColumn<qint64>("size");
    QTest::addColumn<Marks>("marks");
    QTest::addColumn<int>("blockSize");
    QTest::addColumn<QString>("types");
    QTest::addColumn<QList<qint64>>("listed");
    // 512 / 512 is block 1, and the 1024 bytes from 2048 on are blocks 4 and 5.
    QTest::newRow("bad 512-byte blocks")
        << qint64(5000) << Marks{{0, 5000, kCopied}, {512, 512, kBad}, {2048, 1024, kBad}} << 512
        << "-" << QList<qint64>{1, 4, 5};
    // 4 GiB / 32 KiB is block 131072, and the last 100 bytes of 5 GiB lie in block 163840 - 1. The
    // casts to qint64 come before the shifts because these values do not fit in an int.
    QTest::newRow("bad 32 KiB blocks beyond 4 GiB")
        << (qint64(5) << 30)
        << Marks{{0, qint64(5) << 30, kCopied},
                 {qint64(4) << 30, 32768, kBad},
                 {(qint64(5) << 30) - 100, 100, kBad}}
        << 32768 << "-" << QList<qint64>{131072, 163839};
    QTest::newRow("pieces of a block")
        << qint64(8192) << Marks{{0, 8192, kCopied}, {4096, 512, kBad}, {5120, 512, kBad}} << 4096
        << "-" << QList<qint64>{1};
    // Only untried blocks are asked for, so the bad block 1 is left out. The untried part starts
    // at 1536 / 512 = 3 and ends with the short block 9.
    QTest::newRow("a stopped copy: the rest is not tried yet")
        << qint64(5000) << Marks{{0, 1536, kCopied}, {512, 512, kBad}} << 512 << "?"
        << QList<qint64>{3, 4, 5, 6, 7, 8, 9};
    QTest::newRow("no bad block") << qint64(5000) << Marks{{0, 5000, kCopied}} << 512 << "-"
                                  << QList<qint64>{};
}

// ddrescuelog accepts the written map and lists exactly its bad blocks.
void RescueMapTest::ddrescuelogReadsTheMap() {
    QFETCH(qint64, size);
    QFETCH(Marks, marks);
    QFETCH(int, blockSize);
    QFETCH(QString, types);
    QFETCH(QList<qint64>, listed);
    const QString ddrescuelog = QStandardPaths::findExecutable("ddrescuelog");
    if (ddrescuelog.isEmpty()) QSKIP("ddrescuelog is not installed (package gddrescue)");
    TestEnv env;
    const QString path = env.makeFolder("maps") + "/film.avi.map";
    QVERIFY(MapOf(size, marks).Save(path, kCommand));

    int code = 0;
    // Asking for the status makes the tool parse the whole map, so a map it cannot read shows up
    // here, before any listing is compared.
    RunTool(ddrescuelog, {"-t", path}, &code);
    QCOMPARE(code, 0);
    const QByteArray output =
        RunTool(ddrescuelog, {"-l" + types, "-b" + QString::number(blockSize), path}, &code);
    QCOMPARE(code, 0);
    QCOMPARE(ListedBlocks(output), listed);
}

// ddrescue itself takes the map and re-reads only its bad area.
void RescueMapTest::ddrescueCarriesOnFromTheMap() {
    const QString ddrescue = QStandardPaths::findExecutable("ddrescue");
    if (ddrescue.isEmpty()) QSKIP("ddrescue is not installed (package gddrescue)");
    TestEnv env;
    const QString folder = env.makeFolder("files");
    const QByteArray data = PatternBytes(5000, 3);
    WriteTestFile(folder + "/source", data);
    QByteArray damaged = data;
    // The zeroed bytes 1024 to 1535 are exactly the area marked bad in the map, so ddrescue has to
    // fill them from the source.
    damaged.replace(1024, 512, QByteArray(512, '\0'));
    WriteTestFile(folder + "/target", damaged);
    QVERIFY(MapOf(5000, {{0, 5000, kCopied}, {1024, 512, kBad}})
                .Save(folder + "/target.map", kCommand));

    int code = 0;
    // A bad area counts as already tried, and ddrescue goes back to it only in a retry pass, which
    // -r1 asks for. The map is passed last and is updated by the run.
    RunTool(ddrescue, {"-q", "-r1", folder + "/source", folder + "/target", folder + "/target.map"},
            &code);
    QCOMPARE(code, 0);
    QCOMPARE(ReadTestFile(folder + "/target"), data);
    // This now reads the map as ddrescue wrote it, so the test covers both directions: our text
    // read by ddrescue, and its text read here.
    const MapReadResult after = LoadRescueMap(folder + "/target.map", 5000);
    QVERIFY2(after.ok(), qPrintable(after.Reason()));
    QVERIFY(after.map.IsComplete());
}

// The rows put areas at the places where a round trip can lose something: at the first byte, at
// the very end, past 32 bits, with an untried rest, and with no areas at all.
void RescueMapTest::savedMapReadsBackEqual_data() {
    QTest::addColumn<qint64>("size");
    QTest::addColumn<Marks>("marks");
    QTest::newRow("a finished copy with bad areas")
        << qint64(100000) << Marks{{0, 100000, kCopied}, {512, 512, kBad}, {99000, 1000, kBad}};
    QTest::newRow("a stopped copy")
        << qint64(100000) << Marks{{0, 4096, kCopied}, {1024, 512, kBad}};
    QTest::newRow("the first byte bad") << qint64(10) << Marks{{0, 10, kCopied}, {0, 1, kBad}};
    QTest::newRow("beyond 4 GiB") << (qint64(6) << 30)
                                  << Marks{{0, qint64(6) << 30, kCopied},
                                           {qint64(5) << 30, 4096, kBad}};
    // No area lines are written, and their total of 0 bytes matches the size 0 passed to
    // LoadRescueMap.
    QTest::newRow("an empty file") << qint64(0) << Marks{};
}

void RescueMapTest::savedMapReadsBackEqual() {
    QFETCH(qint64, size);
    QFETCH(Marks, marks);
    TestEnv env;
    const QString path = env.makeFolder("maps") + "/file.map";
    const RescueMap map = MapOf(size, marks);
    QVERIFY(map.Save(path, kCommand));
    const MapReadResult read = LoadRescueMap(path, size);
    QVERIFY2(read.ok(), qPrintable(read.Reason()));
    QCOMPARE(read.map, map);
    // Beyond equal areas, the text must be the same byte for byte, so writing a map out again
    // after loading it changes nothing for the same command.
    QCOMPARE(read.map.ToText(kCommand), ReadTestFile(path));
}

// A file name may hold a line break; in the heading it must not become a line of the map.
void RescueMapTest::fileNameCannotBreakTheMap() {
    TestEnv env;
    const QString path = env.makeFolder("maps") + "/file.map";
    const RescueMap map = MapOf(4096, {{0, 4096, kCopied}});
    QVERIFY(map.Save(path, {"ferrymax", "/media/a\n0x0 0x200 -\nb", "/home/me/b c"}));
    const QByteArray text = ReadTestFile(path);
    // Each line break becomes one '?', and the arguments with spaces are put in quotes while the
    // plain first word is not.
    QVERIFY(
        text.contains("# Command line: ferrymax \"/media/a?0x0 0x200 -?b\" \"/home/me/b c\"\n"));
    const MapReadResult read = LoadRescueMap(path, 4096);
    QVERIFY2(read.ok(), qPrintable(read.Reason()));
    QCOMPARE(read.map, map);
}

// The maps ddrescue writes: any number syntax of C++, comments after the data, blank lines,
// all its status characters, an old map without the pass number, neighbours of the same
// status.
void RescueMapTest::ddrescueMapsAreTaken() {
    // The numbers only fit together if each is read in its own base: 01000 is octal for 512, where
    // the next area starts, and 0x600 is 1536. The status line has no pass number and ends in a
    // carriage return, and one line is separated by tabs.
    const QByteArray text =
        "# Mapfile. Created by GNU ddrescue version 1.27\n"
        "# Command line: ddrescue -d -c18 /dev/fd0 fdimage mapfile\n"
        "0x00000400     ?     # current position\r\n"
        "\n"
        "0  01000  +\n"
        "512 0x200 + # the same status again\n"
        "1024\t0x200\t-\n"
        "0x600 0x200 *\n"
        "2048 512 /\n"
        "2560 1440 ?\n";
    const MapReadResult read = ParseRescueMap(text, 4000);
    QVERIFY2(read.ok(), qPrintable(read.Reason()));
    // The two copied areas of 512 bytes in the text come back as one of 1024, just as marks merge.
    QCOMPARE(AreasOf(read.map), (Areas{{0, 1024, kCopied},
                                       {1024, 512, kBad},
                                       {1536, 512, Status::NonTrimmed},
                                       {2048, 512, Status::NonScraped},
                                       {2560, 1440, kUntried}}));
    // Bad, non-trimmed and non-scraped areas all count as bad here: 3 * 512 = 1536 bytes. The
    // unfinished areas are these three and the untried one, that is, all but the copied area.
    QCOMPARE(read.map.BadBytes(), qint64(1536));
    QCOMPARE(read.map.BadAreas().size(), 3);
    QCOMPARE(read.map.UnfinishedAreas().size(), 4);
}

// A line of 0 means that the fault belongs to the map as a whole, and the reason then names no
// line. Where it can, a row gives a size that would suit the text, so that the refusal comes from
// the fault named and not from a size mismatch.
void RescueMapTest::malformedMapsAreRefused_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<int>("problem");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("reason");
    const QByteArray head = "# Mapfile\n0 + 1\n";
    // Size 0 would suit a map without areas, so what is refused here is the lack of a status line.
    QTest::newRow("an empty file")
        << QByteArray() << qint64(0) << int(MapProblem::NotAMap) << 0 << "это не карта ddrescue";
    QTest::newRow("comments only") << QByteArray("# nothing\n# more\n") << qint64(0)
                                   << int(MapProblem::NotAMap) << 0 << "это не карта ddrescue";
    QTest::newRow("a text file") << QByteArray("root:x:0:0:root:/root:/bin/bash\n") << qint64(10)
                                 << int(MapProblem::NotAMap) << 1
                                 << "это не карта ddrescue (строка 1)";
    QTest::newRow("an unknown phase")
        << QByteArray("0 X 1\n0 10 +\n") << qint64(10) << int(MapProblem::NotAMap) << 1
        << "это не карта ddrescue (строка 1)";
    QTest::newRow("pass 0") << QByteArray("0 + 0\n0 10 +\n") << qint64(10)
                            << int(MapProblem::NotAMap) << 1 << "это не карта ddrescue (строка 1)";
    // Positions and sizes may be hexadecimal, but the pass number may not.
    QTest::newRow("a hexadecimal pass")
        << QByteArray("0 + 0x1\n0 10 +\n") << qint64(10) << int(MapProblem::NotAMap) << 1
        << "это не карта ddrescue (строка 1)";
    QTest::newRow("an area line of two words")
        << head + "0 10\n"
        << qint64(10) << int(MapProblem::NotAMap) << 3 << "это не карта ddrescue (строка 3)";
    QTest::newRow("a negative size")
        << head + "0 -10 +\n"
        << qint64(10) << int(MapProblem::BadNumber) << 3 << "неверное число (строка 3)";
    // The leading 0 makes the number octal, where 9 is no digit. The file size of 9 would let a
    // decimal reading pass unnoticed.
    QTest::newRow("a bad octal digit")
        << head + "0 09 +\n"
        << qint64(9) << int(MapProblem::BadNumber) << 3 << "неверное число (строка 3)";
    // The file size is 10000, so reading "10k" as ten thousand would also fit and has to be
    // refused at the number itself.
    QTest::newRow("letters after the number")
        << head + "0 10k +\n"
        << qint64(10000) << int(MapProblem::BadNumber) << 3 << "неверное число (строка 3)";
    QTest::newRow("a number too large")
        << head + "0 99999999999999999999 +\n"
        << qint64(10) << int(MapProblem::BadNumber) << 3 << "неверное число (строка 3)";
    // Each number fits in 63 bits by itself, but 10 + 0x7fffffffffffffff does not. The sum has to
    // be checked before it is formed, as signed overflow is undefined.
    QTest::newRow("an end beyond 63 bits")
        << head + "0 10 +\n10 0x7fffffffffffffff +\n"
        << qint64(10) << int(MapProblem::BadNumber) << 4 << "неверное число (строка 4)";
    QTest::newRow("an unknown status")
        << head + "0 10 x\n"
        << qint64(10) << int(MapProblem::BadStatus) << 3 << "неверное состояние области (строка 3)";
    QTest::newRow("a status of two characters")
        << head + "0 10 ++\n"
        << qint64(10) << int(MapProblem::BadStatus) << 3 << "неверное состояние области (строка 3)";
    QTest::newRow("an area of size 0")
        << head + "0 10 +\n10 0 -\n"
        << qint64(10) << int(MapProblem::EmptyArea) << 4 << "область нулевого размера (строка 4)";
    // The second area starts at 512, inside the one before it, which ends at 1024.
    QTest::newRow("overlapping areas")
        << head + "0 1024 +\n512 1024 -\n"
        << qint64(1536) << int(MapProblem::Overlapping) << 4 << "области перекрываются (строка 4)";
    QTest::newRow("the first area not at the start")
        << head + "512 512 +\n0 512 -\n"
        << qint64(1024) << int(MapProblem::Gap) << 3 << "между областями пропуск (строка 3)";
    // The third area starts below the start of the one before it, which is reported as wrong order
    // and not as an overlap. The sizes still add up to 1536, so a check of the total alone would
    // miss it.
    QTest::newRow("an area above an earlier one")
        << head + "0 512 +\n512 512 -\n0 512 +\n"
        << qint64(1536) << int(MapProblem::Unordered) << 5 << "области не по порядку (строка 5)";
    QTest::newRow("a gap between areas")
        << head + "0 512 +\n1024 512 -\n"
        << qint64(1536) << int(MapProblem::Gap) << 4 << "между областями пропуск (строка 4)";
    QTest::newRow("a map of a smaller file") << head + "0 512 +\n512 512 -\n"
                                             << qint64(5000) << int(MapProblem::OtherSize) << 0
                                             << "карта для другого размера: 1024 байт вместо 5000";
    QTest::newRow("a map of a larger file") << head + "0 8192 +\n"
                                            << qint64(5000) << int(MapProblem::OtherSize) << 0
                                            << "карта для другого размера: 8192 байт вместо 5000";
    QTest::newRow("a map without areas for a file that has bytes")
        << head << qint64(5000) << int(MapProblem::OtherSize) << 0
        << "карта для другого размера: 0 байт вместо 5000";
    // A '#' starts a comment only at the beginning of a word. Were it one here, the line would be
    // left with two words and be refused as NotAMap instead of BadNumber.
    QTest::newRow("a '#' inside a word is no comment")
        << head + "0 10#x +\n"
        << qint64(10) << int(MapProblem::BadNumber) << 3 << "неверное число (строка 3)";
}

void RescueMapTest::malformedMapsAreRefused() {
    QFETCH(QByteArray, text);
    QFETCH(qint64, size);
    QFETCH(int, problem);
    QFETCH(int, line);
    QFETCH(QString, reason);
    // Parsing the text directly checks the problem, the line and the full wording of the reason.
    // The wording is compared literally, so a changed message needs a changed row.
    const MapReadResult read = ParseRescueMap(text, size);
    QVERIFY(!read.ok());
    QCOMPARE(int(read.problem), problem);
    QCOMPARE(read.line, line);
    QCOMPARE(read.Reason(), reason);

    // The same text as a file is refused the same way.
    TestEnv env;
    const QString path = env.makeFolder("maps") + "/file.map";
    WriteTestFile(path, text);
    QCOMPARE(int(LoadRescueMap(path, size).problem), problem);
}

// Missing is kept apart from Unreadable: nothing at the path, or no folder for it, is one case,
// while something there that is not a regular file is the other.
void RescueMapTest::onlyARegularFileIsRead_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("problem");
    QTest::newRow("no file") << "missing" << int(MapProblem::Missing);
    QTest::newRow("its folder is missing") << "no folder" << int(MapProblem::Missing);
    QTest::newRow("a link to a good map") << "link" << int(MapProblem::Unreadable);
    QTest::newRow("a pipe (never opened: it would wait for a writer)")
        << "pipe" << int(MapProblem::Unreadable);
    QTest::newRow("a folder") << "folder" << int(MapProblem::Unreadable);
    QTest::newRow("a file too large to be a map") << "large" << int(MapProblem::TooLarge);
}

void RescueMapTest::onlyARegularFileIsRead() {
    QFETCH(QString, kind);
    QFETCH(int, problem);
    TestEnv env;
    const QString folder = env.makeFolder("maps");
    QString path = folder + "/file.map";
    const QString good = folder + "/good.map";
    // A valid map is saved in every row, so in the link row the target would load well and only
    // the link itself can be the reason for the refusal. For "missing" nothing is made at path.
    QVERIFY(MapOf(10, {{0, 10, kCopied}}).Save(good, kCommand));
    if (kind == "no folder") path = folder + "/gone/file.map";
    if (kind == "link") QVERIFY(QFile::link(good, path));
    // mkfifo takes the path as bytes in the file system's encoding, not as a QString.
    if (kind == "pipe") QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    if (kind == "folder") QVERIFY(QDir().mkpath(path));
    if (kind == "large") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 65 MiB has to be above the size limit of LoadRescueMap. If that limit is raised past it,
        // this row must grow too.
        QVERIFY(file.resize(qint64(65) << 20));  // sparse: no disk space needed
    }
    const MapReadResult read = LoadRescueMap(path, 10);
    QCOMPARE(int(read.problem), problem);
    QVERIFY(!read.Reason().isEmpty());
}

// A link planted at the map's name is neither followed nor replaced, and what it points
// at stays as it was.
void RescueMapTest::saveNeverWritesThroughALink() {
    TestEnv env;
    const QString folder = env.makeFolder("maps");
    const QString victim = folder + "/victim.txt";
    WriteTestFile(victim, "precious");
    QVERIFY(QFile::link(victim, folder + "/file.map"));
    // Save must report failure. The checks after it tell the two wrong outcomes apart: a changed
    // victim means the link was followed, and a missing link means it was replaced.
    QVERIFY(!MapOf(10, {{0, 10, kCopied}}).Save(folder + "/file.map", kCommand));
    QCOMPARE(ReadTestFile(victim), QByteArray("precious"));
    QVERIFY(QFileInfo(folder + "/file.map").isSymLink());
}

// A full disk: the new map is not written, and the old one is still whole.
void RescueMapTest::saveOnAFullDiskKeepsTheOldMap() {
    TestEnv env;
    const QString folder = env.root() + "/small";
    // Declared after env and so destroyed before it, which matters because the mount point lies
    // inside env's folder. Where the mount is not possible the test is skipped.
    TmpfsMount disk(folder, "size=64k");
    if (!disk.mounted()) QSKIP(qPrintable(disk.error()));
    const QString path = folder + "/file.map";
    const RescueMap old = MapOf(5000, {{0, 5000, kCopied}, {512, 512, kBad}});
    // The old map is saved while there is still room, before the filler takes the rest.
    QVERIFY(old.Save(path, kCommand));
    {
        // The block closes the filler before the next Save, but the file stays and keeps the disk
        // full.
        QFile filler(folder + "/filler");
        QVERIFY(filler.open(QIODevice::WriteOnly));
        const QByteArray chunk(4096, 'x');
        // QFile buffers writes, so write() alone may succeed on a full disk. flush() passes each
        // chunk on to the system, and its failure ends the loop.
        while (filler.write(chunk) == chunk.size() && filler.flush()) {
        }
    }
    // A map with many areas: more than the few bytes the disk may have left.
    RescueMap large(1 << 20);
    large.MarkCopied(0, 1 << 20);
    // Every 1024 bytes get 512 bad ones followed by 512 copied ones. Neighbours differ in status
    // and cannot merge, so 1 MiB gives 1024 bad and 1024 copied areas, each needing its own line.
    for (qint64 p = 0; p < (1 << 20); p += 1024) large.MarkBad(p, 512);
    QVERIFY(!large.Save(path, kCommand));
    // Loading with the old size of 5000 and comparing with old shows that the failed Save neither
    // truncated the file nor left part of the large map in it.
    const MapReadResult read = LoadRescueMap(path, 5000);
    QVERIFY2(read.ok(), qPrintable(read.Reason()));
    QCOMPARE(read.map, old);
}

// Makes a main() with a QCoreApplication, so the tests need no display. The moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(RescueMapTest)
#include "test_rescue_map.moc"
