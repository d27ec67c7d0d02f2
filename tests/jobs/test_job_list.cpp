// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "jobs/job_list.h"
#include "jobs/pending_job_store.h"
#include "platform/file_names.h"
#include "store_bytes.h"
#include "test_env.h"

#include <QAbstractItemModelTester>
#include <QMimeData>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest>

// A job list over a real store file in a private data folder. Qt's model tester checks
// every signal of the model; it is left out where tens of thousands of rows are added, as
// its own bookkeeping slows down with every row.
struct Fixture {
    // Passed to the constructor to say whether the model tester is attached. ModelChecks is the
    // default, so a test with very many rows has to ask for NoModelChecks.
    enum Checks { ModelChecks, NoModelChecks };
    TestEnv env;
    // Members are built from top to bottom: the folder before the store whose path lies in it, the
    // store before the list that is given it. They are torn down in reverse, so the tester goes
    // before the list it watches. Keep this order.
    PendingJobStore store{env.dataHome() + "transact.fmdspec"};
    JobList list{store};
    std::unique_ptr<QAbstractItemModelTester> tester;

    // The tester is attached while the list is still empty, so it sees every row come in. In the
    // QtTest mode a broken model rule fails the running test instead of ending the program.
    explicit Fixture(Checks checks = ModelChecks) {
        store.LoadPendingJobs();
        if (checks == ModelChecks)
            tester = std::make_unique<QAbstractItemModelTester>(
                &list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    }
    QString StorePath() const { return store.filePath(); }
    QStringList Rows() const {
        QStringList rows;
        for (int i = 0; i < list.count(); ++i) rows << list.textAt(i);
        return rows;
    }
    // One character per row from the top, '1' for ticked: "010" means three rows with only the
    // middle one ticked.
    QString Ticks() const {
        QString ticks;
        for (int i = 0; i < list.count(); ++i) ticks += list.isTicked(i) ? '1' : '0';
        return ticks;
    }
    // Reads the file again through a second store object, so a test sees what really reached the
    // disk and not what f.store holds in memory. mid(1) drops the element at index 0, which is not
    // among the sources the tests expect; on an empty store the result is an empty list.
    QStringList StoredSources() const {
        PendingJobStore reread(StorePath());
        reread.LoadPendingJobs();
        return reread.sources().mid(1);
    }
};

// Tests of the job list, run against a real store file. A slot with a _data partner runs once per
// row of that partner's table. Each test that needs a list builds its own Fixture, so no rows,
// ticks or pending jobs pass from one test to another and their order does not matter. The checks
// mostly compare three views of the same state: the rows, their ticks and the sources read back
// from the file. Signal spies are created after the setup steps, so they count only what follows.
class TestJobList : public QObject {
    Q_OBJECT
  private slots:
    void addJob_data();
    void addJob();
    void threeAddsAtTheTopShowReverseOrder();
    void addLimit();
    void textTooLongForAPathIsRefused_data();
    void textTooLongForAPathIsRefused();
    void fileCountWord_data();
    void fileCountWord();
    void countText_data();
    void countText();
    void breakRequestedMakesAddJobInert();
    void suspendedCountIsNotRefreshed();
    void deleteFromList();
    void removeSelected();
    void removeSelectedLeavesTheStoreOfOneByOne();
    void clearListWritesTheEmptyStore();
    void selectByPattern();
    void restoreJobList_data();
    void restoreJobList();
    void restoreWithARowAlreadyInTheList();
    void restoreReportsJobsTheStoreLeftOut();
    void scannedRows();
    void scannedFoldersWaitForTheNextRun();
    void rowOfFollowsRowsThroughInsertsAndRemovals();
    void dropAddsLocalFilesOnly();
    void modelRolesAndFlags();
};

// The modes are written as bare numbers, so a change in the values of the JobList constants shows
// up here. "rows" is the order on screen, "stored" the order of recording: "/c" added ticked at
// index 0 comes before "/a" and "/b" in the list, but after "/b" in the store.
void TestJobList::addJob_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("ticks");
    QTest::addColumn<QStringList>("stored");

    // Every row starts from the list "/a" unticked, "/b" ticked (and recorded).
    const QStringList ab{"/a", "/b"}, b{"/b"};
    QTest::newRow("unticked, appended")
        << "/c" << -1 << 1 << QStringList{"/a", "/b", "/c"} << "010" << b;
    QTest::newRow("unticked, at the top")
        << "/c" << 0 << 1 << QStringList{"/c", "/a", "/b"} << "001" << b;
    QTest::newRow("ticked, appended")
        << "/c" << -1 << 2 << QStringList{"/a", "/b", "/c"} << "011" << QStringList{"/b", "/c"};
    QTest::newRow("ticked, at the top")
        << "/c" << 0 << 2 << QStringList{"/c", "/a", "/b"} << "101" << QStringList{"/b", "/c"};
    QTest::newRow("ticked, at index 1")
        << "/c" << 1 << 2 << QStringList{"/a", "/c", "/b"} << "011" << QStringList{"/b", "/c"};
    QTest::newRow("ticked, index past the end appends")
        << "/c" << 9 << 2 << QStringList{"/a", "/b", "/c"} << "011" << QStringList{"/b", "/c"};
    // A present text is ticked where it stands: the position 0 moves nothing, and the store still
    // holds "/b" alone. Only a row that is newly added ticked is recorded.
    QTest::newRow("ticked, present: ticked, not recorded") << "/a" << 0 << 2 << ab << "11" << b;
    // Names that differ only in letter case are two files, so two jobs.
    QTest::newRow("ticked, other letter case: a job of its own")
        << "/A" << 0 << 2 << QStringList{"/A", "/a", "/b"} << "101" << QStringList{"/b", "/A"};
    QTest::newRow("unticked, present: nothing") << "/b" << 0 << 1 << ab << "01" << b;
    QTest::newRow("unticked, other letter case: a row of its own")
        << "/B" << -1 << 1 << QStringList{"/a", "/b", "/B"} << "010" << b;
    // Taking the tick away leaves the pending job: "/b" is unticked but still stored.
    QTest::newRow("untick if present") << "/b" << -1 << 3 << ab << "00" << b;
    QTest::newRow("untick if present, other letter case") << "/B" << -1 << 3 << ab << "01" << b;
    QTest::newRow("untick if present, absent") << "/c" << -1 << 3 << ab << "01" << b;
    QTest::newRow("tick if present") << "/a" << -1 << 4 << ab << "11" << b;
    QTest::newRow("tick if present, other letter case") << "/A" << -1 << 4 << ab << "01" << b;
    QTest::newRow("tick if present, absent") << "/c" << -1 << 4 << ab << "01" << b;
    // A mode outside 1 to 4 changes neither rows nor store, though addJob() still expects its one
    // count signal.
    QTest::newRow("unknown mode") << "/c" << -1 << 7 << ab << "01" << b;
    QTest::newRow("blanks are not trimmed")
        << "/a " << -1 << 1 << QStringList{"/a", "/b", "/a "} << "010" << b;
}

void TestJobList::addJob() {
    QFETCH(QString, text);
    QFETCH(int, position);
    QFETCH(int, mode);
    Fixture f;
    f.list.AddJob("/a", -1, JobList::AddUnticked);
    f.list.AddJob("/b", -1, JobList::AddTicked);
    // Created after the two setup calls, so it counts the signals of the one call under test.
    QSignalSpy counts(&f.list, &JobList::countTextChanged);

    f.list.AddJob(text, position, mode);
    QTEST(f.Rows(), "rows");
    QTEST(f.Ticks(), "ticks");
    QTEST(f.StoredSources(), "stored");
    // Exactly one signal is expected for every table row, also for those where the call changes
    // nothing.
    QCOMPARE(counts.size(), 1);
    QCOMPARE(counts.last().at(0).toString(), f.list.CountText());
}

// Each add at index 0 pushes the earlier rows down, while the store appends: the two orders end up
// opposite.
void TestJobList::threeAddsAtTheTopShowReverseOrder() {
    Fixture f;
    for (const char* name : {"/one", "/two", "/three"}) f.list.AddJob(name, 0, JobList::AddTicked);
    QCOMPARE(f.Rows(), (QStringList{"/three", "/two", "/one"}));
    QCOMPARE(f.StoredSources(), (QStringList{"/one", "/two", "/three"}));
}

// The limit is tested against the count before the add. With 32,760 rows one more is taken, which
// makes 32,761; from then on new rows are refused at either end, ticked or not.
void TestJobList::addLimit() {
    Fixture f(Fixture::NoModelChecks);
    f.store.BeginBatch();
    for (int i = 0; i < JobList::kAddLimit; ++i)
        f.list.AddJob("/f" + QString::number(i), -1, JobList::AddTicked);
    // Written out as a number, so that a changed kAddLimit fails here.
    QCOMPARE(f.list.count(), 32760);
    f.list.AddJob("/last fits", 0, JobList::AddTicked);  // 32,760 rows: one more is added
    QCOMPARE(f.list.count(), 32761);
    f.list.AddJob("/refused", 0, JobList::AddTicked);
    f.list.AddJob("/refused too", -1, JobList::AddUnticked);
    f.store.EndBatch();

    QCOMPARE(f.list.count(), 32761);
    QCOMPARE(f.list.textAt(0), QString("/last fits"));
    QCOMPARE(f.list.tickedCount(), 32761);
    // Read after EndBatch, when the file has to hold every accepted job of the batch.
    const QStringList stored = f.StoredSources();
    QCOMPARE(stored.size(), 32761);
    QVERIFY(!stored.contains("/refused"));
    // A present row is still ticked when the list is full.
    f.list.setTicked(5, false);
    // "/last fits" went in at the top and moved each "/fN" to row N + 1, so "/f4" is the row 5
    // unticked just above.
    f.list.AddJob("/f4", 0, JobList::AddTicked);
    QVERIFY(f.list.isTicked(5));
}

// The limit counts bytes of the encoded name, not characters, and 4,095 is the most that fits. "/"
// and 2,047 two-byte letters make 1 + 4,094 = 4,095 bytes and pass; one more "x" makes 4,096 and
// is refused. Source and sub-folder part are measured apart, so a row of over 8,000 characters
// passes when each part is short enough.
void TestJobList::textTooLongForAPathIsRefused_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("added");
    const QString zhe = QString::fromUtf8("ж");  // two bytes
    QTest::newRow("4,095 bytes, the longest path") << "/" + QString(4094, 'x') << true;
    QTest::newRow("4,096 bytes") << "/" + QString(4095, 'x') << false;
    QTest::newRow("2,047 two-byte letters and one more byte")
        << "/" + zhe.repeated(2047) + "x" << false;
    QTest::newRow("2,047 two-byte letters") << "/" + zhe.repeated(2047) << true;
    QTest::newRow("a 1 MiB line") << "/" + QString(1 << 20, 'n') << false;
    QTest::newRow("sub-folder part too long") << "/d/a  \\" + QString(4096, 's') << false;
    QTest::newRow("source and sub-folder part each fit")
        << "/" + QString(4000, 'x') + "  \\" + QString(4000, 's') << true;
    // A byte that is no UTF-8 is one byte of the name, whatever it takes in the text.
    QTest::newRow("4,094 bytes that are no UTF-8")
        << platform::DecodeFileName("/" + QByteArray(4094, '\xE9')) << true;
}

// A text longer than any path is no file: it is refused with a line that names its
// beginning and end, and neither a row nor a pending job is made of it.
void TestJobList::textTooLongForAPathIsRefused() {
    QFETCH(QString, text);
    QFETCH(bool, added);
    Fixture f;
    QSignalSpy reports(&f.list, &JobList::statusReported);
    f.list.AddJob(text, 0, JobList::AddTicked);
    // The same text once more, in the other mode. If it was accepted, this call finds the row
    // present and adds nothing, so one row and one pending job remain; if it was refused, it is
    // refused and reported again, hence two reports.
    f.list.AddJob(text, -1, JobList::AddUnticked);
    QCOMPARE(f.list.count(), added ? 1 : 0);
    QCOMPARE(f.StoredSources(), added ? QStringList{text} : QStringList());
    QCOMPARE(reports.size(), added ? 0 : 2);
    if (added) return;
    const QString line = reports.first().at(0).toString();
    const QString head = QString::fromUtf8("Слишком длинный путь, не добавлен в список: ");
    // The report quotes the first 120 characters, an ellipsis and the last 60, so even the 1 MiB
    // line gives a short message.
    QCOMPARE(line, head + text.left(120) + QChar(0x2026) + text.right(60));
}

// The whole number picks the word, not its last digit: 21 and 22 share the word of 5, while 0 and
// -1 share that of 2.
void TestJobList::fileCountWord_data() {
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("word");
    QTest::newRow("-1") << -1 << QString::fromUtf8("файла");
    QTest::newRow("0") << 0 << QString::fromUtf8("файла");
    QTest::newRow("1") << 1 << QString::fromUtf8("файл");
    QTest::newRow("2") << 2 << QString::fromUtf8("файла");
    QTest::newRow("4") << 4 << QString::fromUtf8("файла");
    QTest::newRow("5") << 5 << QString::fromUtf8("файлов");
    QTest::newRow("21") << 21 << QString::fromUtf8("файлов");
    QTest::newRow("22") << 22 << QString::fromUtf8("файлов");
}

void TestJobList::fileCountWord() {
    QFETCH(int, n);
    QTEST(FileCountWord(n), "word");
}

void TestJobList::countText_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << QString::fromUtf8("0 файла, 0 выбрано");
    QTest::newRow("1") << 1 << QString::fromUtf8("1 файл, 1 выбрано");
    QTest::newRow("2") << 2 << QString::fromUtf8("2 файла, 1 выбрано");
    QTest::newRow("4") << 4 << QString::fromUtf8("4 файла, 2 выбрано");
    QTest::newRow("5") << 5 << QString::fromUtf8("5 файлов, 3 выбрано");
    QTest::newRow("21") << 21 << QString::fromUtf8("21 файлов, 11 выбрано");
}

// Rows with an even index are added ticked, so half of them, rounded up, count as selected: with 5
// rows these are 0, 2 and 4, which gives 3.
void TestJobList::countText() {
    QFETCH(int, rows);
    Fixture f;
    QSignalSpy counts(&f.list, &JobList::countTextChanged);
    for (int i = 0; i < rows; ++i)
        f.list.AddJob("/f" + QString::number(i), -1,
                      i % 2 ? JobList::AddUnticked : JobList::AddTicked);
    // With 0 rows the loop sends no signal at all. This call sends one, without which
    // counts.last() would read from an empty spy.
    f.list.UpdateJobCount();
    QTEST(f.list.CountText(), "text");
    QTEST(counts.last().at(0).toString(), "text");
}

void TestJobList::breakRequestedMakesAddJobInert() {
    Fixture f;
    f.list.AddJob("/a", -1, JobList::AddUnticked);
    // The three calls below try a new row, a present row in an adding mode, and a present row in a
    // mode that only ticks. All must return early, before even the count signal, which an unknown
    // mode still sends.
    f.list.breakRequested = true;
    QSignalSpy counts(&f.list, &JobList::countTextChanged);
    f.list.AddJob("/b", 0, JobList::AddTicked);
    f.list.AddJob("/a", 0, JobList::AddTicked);
    f.list.AddJob("/a", 0, JobList::TickIfPresent);
    QCOMPARE(f.Rows(), QStringList{"/a"});
    QCOMPARE(f.Ticks(), QString("0"));
    QCOMPARE(counts.size(), 0);
    QCOMPARE(f.StoredSources(), QStringList());
}

void TestJobList::suspendedCountIsNotRefreshed() {
    Fixture f;
    f.list.countUpdatesSuspended = true;
    QSignalSpy counts(&f.list, &JobList::countTextChanged);
    // Suspension silences only the signal: the row is added and its tick changed all the same.
    f.list.AddJob("/a", -1, JobList::AddTicked);
    f.list.setTicked(0, false);
    QCOMPARE(counts.size(), 0);
    f.list.countUpdatesSuspended = false;
    // Clearing the flag announces nothing by itself; the next change does, with the text for the
    // list as it now stands.
    f.list.setTicked(0, true);
    QCOMPARE(counts.size(), 1);
    QCOMPARE(counts.last().at(0).toString(), QString::fromUtf8("1 файл, 1 выбрано"));
}

void TestJobList::deleteFromList() {
    Fixture f;
    for (const char* name : {"/a", "/b  \\Sub\\", "/c"})
        f.list.AddJob(name, -1, JobList::AddTicked);
    // Added unticked, so it has a row but no pending job.
    f.list.AddJob("/unrecorded", -1, JobList::AddUnticked);
    QSignalSpy counts(&f.list, &JobList::countTextChanged);

    // The row with a sub-folder part: its pending job has to be found by the whole text of the
    // row, "\Sub\" included.
    f.list.DeleteFromList(1);
    QCOMPARE(f.Rows(), (QStringList{"/a", "/c", "/unrecorded"}));
    QCOMPARE(f.StoredSources(), (QStringList{"/a", "/c"}));
    QCOMPARE(counts.size(), 1);

    // Whole files are compared, so a call that has no row to delete may not alter a single byte of
    // the store. With three rows left, index 3 is the first one past the end.
    const QByteArray before = ReadTestFile(f.StorePath());
    f.list.DeleteFromList(-1);  // nothing highlighted
    f.list.DeleteFromList(3);
    QCOMPARE(f.list.count(), 3);
    QCOMPARE(ReadTestFile(f.StorePath()), before);

    f.list.DeleteFromList(2);  // a row that was never recorded leaves the store alone
    QCOMPARE(f.StoredSources(), (QStringList{"/a", "/c"}));
}

// A tick decides what is removed, not what is pending. Unticking "/b" and "/d" leaves their
// records in place, so after the removal of rows 0, 2 and 4 both are still in the list and in the
// store.
void TestJobList::removeSelected() {
    Fixture f;
    for (const char* name : {"/a", "/b", "/c", "/d", "/e"})
        f.list.AddJob(name, -1, JobList::AddTicked);
    f.list.setTicked(1, false);
    f.list.setTicked(3, false);
    f.list.RemoveSelected();
    QCOMPARE(f.Rows(), (QStringList{"/b", "/d"}));
    QCOMPARE(f.StoredSources(), (QStringList{"/b", "/d"}));

    // No ticked row: nothing changes.
    f.list.RemoveSelected();
    QCOMPARE(f.Rows(), (QStringList{"/b", "/d"}));

    // All ticked: the list and the store end up empty.
    f.list.setTicked(0, true);
    f.list.setTicked(1, true);
    f.list.RemoveSelected();
    QCOMPARE(f.list.count(), 0);
    QCOMPARE(ReadTestFile(f.StorePath()), EmptyStoreBytes());
}

// Many ticked rows at once: the pending jobs left are byte for byte those that removing
// the rows one at a time from the top leaves, rows that were never recorded, texts held
// twice and names differing in case included; the rows left keep their refs.
void TestJobList::removeSelectedLeavesTheStoreOfOneByOne() {
    Fixture f;
    const QStringList texts{"/d/a",        "/d/A",     "/d/b  \\B\\", "/d/b", "/d/c",
                            "/d/a  \\X\\", "/d/never", "/d/e",        "/d/f", "/d/g"};
    f.store.RecordPendingJob("/d/b", "/t/b");  // recorded before its row, with a target
    for (const QString& text : texts)
        f.list.AddJob(text, -1, text == "/d/never" ? JobList::AddUnticked : JobList::AddTicked);
    f.list.AppendScannedRow("/d/b  \\B\\");  // a second row of the same text, not recorded
    // One digit for each of the 11 rows: the ten texts and the second "/d/b  \B\" at the end. Both
    // rows of that text go. "/d/a" goes too, while "/d/A" and "/d/a  \X\" stay, so a comparison
    // that ignored letter case or the sub-folder part would show. Four rows are kept: these two,
    // "/d/e" and "/d/f".
    const QString ticks = "10111010011";
    for (int row = 0; row < f.list.count(); ++row) f.list.setTicked(row, ticks[row] == '1');
    // Collected before the removal, since row numbers shift afterwards; the refs do not.
    QStringList removed, kept;
    QList<RowRef> keptRefs;
    for (int row = 0; row < f.list.count(); ++row) {
        if (f.list.isTicked(row)) {
            removed << f.list.textAt(row);
        } else {
            kept << f.list.textAt(row);
            keptRefs << f.list.refAt(row);
        }
    }
    // The reference result starts from a copy of the same file, taken before RemoveSelected
    // changes it, and loses the same texts one by one in row order.
    const QString oneByOnePath = f.env.root() + "/one/transact.fmdspec";
    WriteTestFile(oneByOnePath, ReadTestFile(f.StorePath()));
    PendingJobStore oneByOne(oneByOnePath);
    for (const QString& text : removed) oneByOne.RemovePendingJob(text);

    QSignalSpy counts(&f.list, &JobList::countTextChanged);
    f.list.RemoveSelected();
    QCOMPARE(f.Rows(), kept);
    QCOMPARE(f.list.tickedCount(), 0);
    QCOMPARE(ReadTestFile(f.StorePath()), ReadTestFile(oneByOnePath));
    // Two files left untouched would also be equal. Nine of the ten texts were added ticked, so
    // fewer than nine stored sources prove that jobs were really removed.
    QVERIFY(f.StoredSources().size() < texts.size() - 1);
    // One signal for the whole removal, not one for each of the seven rows.
    QCOMPARE(counts.size(), 1);
    // The kept refs must now lead to rows 0 to 3, in their old order.
    for (int row = 0; row < keptRefs.size(); ++row) QCOMPARE(f.list.rowOf(keptRefs[row]), row);
    // The list goes on as before: adding finds the rows left, and no removed one.
    f.list.AddJob("/d/A", 0, JobList::TickIfPresent);
    QVERIFY(f.list.isTicked(int(kept.indexOf("/d/A"))));
    // "/d/a" was removed, so it has to come in as a new row at the top. If the list still took the
    // text for present, an unticked add would do nothing.
    f.list.AddJob("/d/a", 0, JobList::AddUnticked);
    QCOMPARE(f.list.textAt(0), QString("/d/a"));
}

void TestJobList::clearListWritesTheEmptyStore() {
    Fixture f;
    for (const char* name : {"/a", "/b"}) f.list.AddJob(name, -1, JobList::AddTicked);
    QSignalSpy counts(&f.list, &JobList::countTextChanged);
    f.list.ClearList();
    QCOMPARE(f.list.count(), 0);
    QCOMPARE(f.list.tickedCount(), 0);
    // The file is not deleted: it stays, with exactly the bytes of a store without jobs.
    QCOMPARE(ReadTestFile(f.StorePath()), EmptyStoreBytes());
    QCOMPARE(counts.last().at(0).toString(), QString::fromUtf8("0 файла, 0 выбрано"));
    f.list.AddJob("/a", -1, JobList::AddUnticked);  // nothing of the old rows is left behind
    QCOMPARE(f.list.count(), 1);
}

void TestJobList::selectByPattern() {
    Fixture f;
    for (const char* name : {"/d/a.TXT", "/d/b.txt", "/d/c.doc", "/d/report7.doc", "b.txt"})
        f.list.AddJob(name, -1, JobList::AddUnticked);
    // Patterns ignore letter case, unlike AddJob, and "*" also runs across "/": "/d/a.TXT",
    // "/d/b.txt" and "b.txt" match, which gives "11001".
    QVERIFY(f.list.SelectByPattern("*.txt", true));
    QCOMPARE(f.Ticks(), QString("11001"));
    // Rows that do not match keep their tick. Only "/d/report7.doc" has a digit before ".doc", so
    // its row joins the three already ticked.
    QVERIFY(f.list.SelectByPattern("*[0-9].DOC", true));
    QCOMPARE(f.Ticks(), QString("11011"));
    QVERIFY(f.list.SelectByPattern("b.txt", false));  // the whole row must match
    QCOMPARE(f.Ticks(), QString("11010"));

    // An unfinished pattern is refused before any row is touched: the result is false, the ticks
    // stay and no dataChanged goes out to the views.
    QSignalSpy data(&f.list, &JobList::dataChanged);
    QVERIFY(!f.list.SelectByPattern("*[", false));
    QCOMPARE(f.Ticks(), QString("11010"));
    QCOMPARE(data.size(), 0);
    QVERIFY(f.list.SelectByPattern(QString(), true));  // an empty answer matches no row here
    QCOMPARE(f.Ticks(), QString("11010"));
    QCOMPARE(f.StoredSources(), QStringList());  // ticking by pattern does not touch the store
}

// An entry is picked when its target with ".pt" added equals namedPartialFile, with blanks at the
// ends of the name ignored and letter case respected. The picked entry moves to the top and is the
// only one ticked; the others keep the stored order. Without a match all rows come in that order,
// unticked.
void TestJobList::restoreJobList_data() {
    QTest::addColumn<QString>("named");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("ticks");

    const QStringList inOrder{"/s/one", "/S/Two  \\Sub\\", "/s/three"};
    QTest::newRow("no partial file named") << QString() << inOrder << "000";
    QTest::newRow("second entry's partial file")
        << " /t/two.pt " << QStringList{"/S/Two  \\Sub\\", "/s/one", "/s/three"} << "100";
    QTest::newRow("the name in other letter case is another file")
        << "/T/TWO.PT" << inOrder << "000";
    QTest::newRow("a tab is no blank") << "/t/two.pt\t" << inOrder << "000";
    QTest::newRow("third entry's partial file")
        << "/t/three.pt" << QStringList{"/s/three", "/s/one", "/S/Two  \\Sub\\"} << "100";
    QTest::newRow("the target itself is not the partial file") << "/t/two" << inOrder << "000";
    QTest::newRow("unknown partial file") << "/t/none.pt" << inOrder << "000";
}

void TestJobList::restoreJobList() {
    QFETCH(QString, named);
    Fixture f;
    const QByteArray stored =
        StoreBytes({"/s/one", "/S/Two  \\Sub\\", "/s/three"}, {"/t/one", "/t/two", "/t/three"});
    WriteTestFile(f.StorePath(), stored);
    f.store.LoadPendingJobs();
    f.list.namedPartialFile = named;

    f.list.RestoreJobList();
    QTEST(f.Rows(), "rows");
    QTEST(f.Ticks(), "ticks");
    QVERIFY(f.list.listPrefilled);
    // Restoring only reads: moving and ticking the named entry leaves the file as it was, byte for
    // byte.
    QCOMPARE(ReadTestFile(f.StorePath()), stored);
}

void TestJobList::restoreWithARowAlreadyInTheList() {
    // A Send To row before the restore: k starts at 0, so the entries' rows follow it.
    {
        Fixture f;
        WriteTestFile(f.StorePath(), StoreBytes({"/s/one", "/s/two"}, {"/t/one", "/t/two"}));
        // Added ticked, "/x" is recorded behind the two stored entries. The restore therefore
        // meets it as an entry too, and must not give it a second row.
        f.list.AddJob("/x", 0, JobList::AddTicked);
        f.list.namedPartialFile = "/t/two.pt";
        f.list.RestoreJobList();
        QCOMPARE(f.Rows(), (QStringList{"/s/two", "/x", "/s/one"}));
        QCOMPARE(f.Ticks(), QString("110"));
    }
    // The Send To row is one of the stored entries: that entry adds no row, and the named
    // entry after it is still the one that moves, not its neighbour.
    {
        Fixture f;
        WriteTestFile(f.StorePath(), StoreBytes({"/s/one", "/s/two", "/s/three"},
                                                {"/t/one", "/t/two", "/t/three"}));
        f.list.AddJob("/s/one", 0, JobList::AddTicked);
        f.list.namedPartialFile = "/t/two.pt";
        f.list.RestoreJobList();
        QCOMPARE(f.Rows(), (QStringList{"/s/two", "/s/one", "/s/three"}));
        // The two ticks have different sources: "/s/two" is ticked as the named entry, "/s/one"
        // kept the tick it was added with. "/s/three" comes from the store alone and is unticked.
        QCOMPARE(f.Ticks(), QString("110"));
    }
    // An empty store leaves listPrefilled clear.
    {
        Fixture f;
        f.list.RestoreJobList();
        QVERIFY(!f.list.listPrefilled);
        QCOMPARE(f.list.count(), 0);
    }
}

// A store of the Windows edition in code page 1251 whose second job would not fit the
// store as UTF-8: the restore shows the other two and says which job was left out.
void TestJobList::restoreReportsJobsTheStoreLeftOut() {
    Fixture f;
    // One byte a letter in code page 1251, two in UTF-8: the 40,000 bytes grow to 80,000 when the
    // text is converted.
    const QByteArray letters(40000, '\xE6');  // "ж" in code page 1251
    WriteTestFile(f.StorePath(), StoreBytes({"C:\\\xE4\\a.txt", "C:\\" + letters, "C:\\c.txt"},
                                            {"D:\\a.txt", "", ""}));
    f.store.LoadPendingJobs();  // the program start loads it before the window
    QSignalSpy reports(&f.list, &JobList::statusReported);
    f.list.RestoreJobList();
    QCOMPARE(f.Rows(), (QStringList{QString::fromUtf8("C:\\д\\a.txt"), "C:\\c.txt"}));
    const QString zhe = QString::fromUtf8("ж");
    QCOMPARE(reports.size(), 1);
    // The first 120 characters are the three of "C:\" and 117 letters, which is where the 117
    // comes from; the ellipsis and the last 60 letters follow.
    QCOMPARE(reports.first().at(0).toString(),
             QString::fromUtf8("Задание удалено, слишком длинный текст: C:\\") + zhe.repeated(117) +
                 QChar(0x2026) + zhe.repeated(60));

    // The next change writes a store that the next start reads whole.
    f.list.AddJob("/new", -1, JobList::AddTicked);
    QCOMPARE(f.StoredSources(),
             (QStringList{QString::fromUtf8("C:\\д\\a.txt"), "C:\\c.txt", "/new"}));
}

void TestJobList::scannedRows() {
    Fixture f(Fixture::NoModelChecks);
    f.list.AddJob("/d/a  \\D\\", -1, JobList::AddUnticked);
    // The appended row is ticked although its twin is not, hence "01" from the top.
    f.list.AppendScannedRow("/d/a  \\D\\");  // not compared with the rows
    QCOMPARE(f.list.count(), 2);
    QCOMPARE(f.Ticks(), QString("01"));
    QCOMPARE(f.StoredSources(), QStringList());  // not recorded
    // AddJob finds the first of two equal rows.
    f.list.AddJob("/D/A  \\d\\", -1, JobList::TickIfPresent);  // another text
    QCOMPARE(f.Ticks(), QString("01"));
    f.list.AddJob("/d/a  \\D\\", -1, JobList::TickIfPresent);
    QCOMPARE(f.Ticks(), QString("11"));
    // The first of the twins is about to go. The lookup by text must then lead to the one left,
    // now row 0 and unticked, and neither fail nor point at the removed row.
    f.list.setTicked(1, false);
    f.list.removeRowAt(0);
    f.list.AddJob("/d/a  \\D\\", -1, JobList::TickIfPresent);
    QCOMPARE(f.Ticks(), QString("1"));

    // Past AddJob's limit, up to what 16-bit row indexes allow.
    for (int i = f.list.count(); i < 32800; ++i)
        f.list.AppendScannedRow("/s/" + QString::number(i));
    // 32,767 is the largest signed 16-bit number. The loop starts at 1, the rows then present, and
    // tries to reach 32,800; the last 33 rows are dropped. It counts with i and not with the list,
    // so it ends although the list stops growing.
    QCOMPARE(f.list.count(), 32767);
}

void TestJobList::scannedFoldersWaitForTheNextRun() {
    Fixture f;
    f.list.AddScannedFolder(QString::fromUtf8("Фото/пусто/"));
    f.list.AddScannedFolder("Photos/a/b/");
    QCOMPARE(f.list.TakeScannedFolders(),
             (QStringList{QString::fromUtf8("Фото/пусто/"), "Photos/a/b/"}));
    // Taking hands the folders over and empties the list, so a second run does not get the same
    // ones again.
    QCOMPARE(f.list.TakeScannedFolders(), QStringList());
    f.list.AddScannedFolder("Photos/c/");
    f.list.ClearList();  // the list cleared: the scanned tree is no job any more
    QCOMPARE(f.list.TakeScannedFolders(), QStringList());
}

// Random inserts and removals are mirrored in a plain list of refs, which then says where each ref
// must be found. A ref has to stay with its row however the rows around it move.
void TestJobList::rowOfFollowsRowsThroughInsertsAndRemovals() {
    Fixture f;
    QList<RowRef> refs;  // the expected ref of each row, in row order
    QList<RowRef> gone;
    // The fixed seed repeats the same steps on every run, so a failure can be reproduced.
    QRandomGenerator random(42);
    for (int step = 0; step < 3000; ++step) {
        // Choices 0 to 5 insert and 6 to 9 remove, so the list grows by about one row in five
        // steps, some 600 in all. Inserts go to the top (0 to 2), the end (3, 4) or anywhere (5);
        // removals take the top row (6, 7) or any row (8, 9). With no rows, every choice inserts.
        const int choice = random.bounded(10);
        if (choice < 6 || refs.isEmpty()) {
            const int at = choice < 3   ? 0
                           : choice < 5 ? f.list.count()
                                        : random.bounded(f.list.count() + 1);
            // The end is passed as -1, so that appending is tried as callers ask for it.
            f.list.AddJob("/f" + QString::number(step), at == f.list.count() ? -1 : at,
                          JobList::AddUnticked);
            refs.insert(at, f.list.refAt(at));
        } else {
            const int at = choice < 8 ? 0 : random.bounded(f.list.count());
            gone.append(refs.takeAt(at));
            f.list.removeRowAt(at);
        }
    }
    // Makes sure that enough rows are left for the checks below to mean something.
    QVERIFY(refs.size() > 100);
    for (int row = 0; row < refs.size(); ++row) {
        QCOMPARE(f.list.refAt(row), refs[row]);
        QCOMPARE(f.list.rowOf(refs[row]), row);
    }
    // A ref dies with its row. Were it given to a later row, rowOf would find that row here
    // instead of -1.
    for (const RowRef ref : gone) QCOMPARE(f.list.rowOf(ref), -1);
    QCOMPARE(QSet<RowRef>(refs.begin(), refs.end()).size(), refs.size());
    // An index on either side of the rows gives kNoRow instead of reading outside the list.
    QCOMPARE(f.list.refAt(-1), kNoRow);
    QCOMPARE(f.list.refAt(f.list.count()), kNoRow);
}

void TestJobList::dropAddsLocalFilesOnly() {
    Fixture f;
    QMimeData files;
    // Two of the five URLs are not local files. They are passed over without making the drop fail.
    files.setUrls({QUrl::fromLocalFile("/home/u/a.txt"), QUrl("https://example.org/b.txt"),
                   QUrl::fromLocalFile("/home/u/Папка"), QUrl("smb://host/share/c.txt"),
                   QUrl::fromLocalFile("/home/u/d e.txt")});
    QVERIFY(f.list.canDropMimeData(&files, Qt::CopyAction, -1, -1, QModelIndex()));
    QVERIFY(f.list.dropMimeData(&files, Qt::CopyAction, -1, -1, QModelIndex()));
    // Each file goes in at the top, so the rows show the reverse of the dropped order, while the
    // store below keeps the order itself.
    QCOMPARE(f.Rows(),
             (QStringList{"/home/u/d e.txt", QString::fromUtf8("/home/u/Папка"), "/home/u/a.txt"}));
    QCOMPARE(f.Ticks(), QString("111"));
    QCOMPARE(f.StoredSources(),
             (QStringList{"/home/u/a.txt", QString::fromUtf8("/home/u/Папка"), "/home/u/d e.txt"}));

    QMimeData text;
    text.setText("/home/u/other.txt");
    // Plain text is refused even when it spells a path: only a URL list counts as files.
    QVERIFY(!f.list.canDropMimeData(&text, Qt::CopyAction, -1, -1, QModelIndex()));
    QVERIFY(!f.list.dropMimeData(&text, Qt::CopyAction, -1, -1, QModelIndex()));
    QCOMPARE(f.list.count(), 3);
    QCOMPARE(f.list.mimeTypes(), QStringList{"text/uri-list"});
}

void TestJobList::modelRolesAndFlags() {
    Fixture f;
    f.list.AddJob("/a", -1, JobList::AddUnticked);
    const QModelIndex row = f.list.index(0);
    QCOMPARE(f.list.data(row, Qt::DisplayRole).toString(), QString("/a"));
    QCOMPARE(f.list.data(row, Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    // Compared as a whole, so a row takes no drops itself. The invalid index on the next line
    // stands for the list as such, and that is where drops are accepted.
    QCOMPARE(f.list.flags(row), Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    QVERIFY(f.list.flags(QModelIndex()) & Qt::ItemIsDropEnabled);

    QSignalSpy counts(&f.list, &JobList::countTextChanged);
    // The check state is given as the enum here and as a plain int further down; setData has to
    // understand both.
    QVERIFY(f.list.setData(row, QVariant::fromValue(Qt::Checked), Qt::CheckStateRole));
    QCOMPARE(f.list.data(row, Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(counts.size(), 1);
    QCOMPARE(counts.last().at(0).toString(), QString::fromUtf8("1 файл, 1 выбрано"));
    QVERIFY(f.list.setData(row, int(Qt::Unchecked), Qt::CheckStateRole));
    QVERIFY(!f.list.isTicked(0));
    // A row's text cannot be edited through the model: any such attempt returns false.
    QVERIFY(!f.list.setData(row, "text", Qt::EditRole));
    QCOMPARE(f.StoredSources(), QStringList());  // a tick by hand does not touch the store
}

// Runs the tests under a QCoreApplication, so no display is needed; the model is tested without a
// view.
QTEST_GUILESS_MAIN(TestJobList)
#include "test_job_list.moc"
