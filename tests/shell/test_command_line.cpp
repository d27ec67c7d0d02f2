// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/command_text.h"
#include "app/options.h"
#include "jobs/job_list.h"
#include "jobs/pending_job_store.h"
#include "shell/command_line.h"
#include "test_env.h"

#include <QtTest>

namespace {

// The window's job list with its store, in a private data folder.
struct Jobs {
    TestEnv env;
    PendingJobStore store{env.dataHome() + "transact.fmdspec"};
    JobList list{store};

    QStringList Rows() const {
        QStringList rows;
        for (int i = 0; i < list.count(); ++i) rows << list.textAt(i);
        return rows;
    }
};

}  // namespace

class TestCommandLine : public QObject {
    Q_OBJECT
  private slots:
    void readCommandLine_data();
    void readCommandLine();
    void sendToFilesReachTheStore();
    void sendToNamesWithQuotesStayWhole();
    void namedFileTakenFromTheArguments_data();
    void namedFileTakenFromTheArguments();
    void relativeNamesAreTheCallers_data();
    void relativeNamesAreTheCallers();
    void sentFolderAddsItsTree();
};

void TestCommandLine::readCommandLine_data() {
    QTest::addColumn<QStringList>("arguments");  // argv[1..], joined as the program joins them
    QTest::addColumn<bool>("autostartAndAutoclose");
    QTest::addColumn<QStringList>("rows");  // top first, every one ticked
    QTest::addColumn<bool>("sendTo");
    QTest::addColumn<bool>("closeAfterRun");
    QTest::addColumn<QString>("partialFile");
    QTest::addColumn<QString>("directiveFile");

    const QStringList none;
    QTest::newRow("send to: plain and quoted path, quoted one on top")
        << QStringList{"+st", "/d/a.txt", "/d/my file.txt"} << false
        << QStringList{"/d/my file.txt", "/d/a.txt"} << true << false << ""
        << "";
    QTest::newRow("send to with autostart and autoclose closes after the run")
        << QStringList{"+st", "/d/a.txt"} << true << QStringList{"/d/a.txt"} << true << true << ""
        << "";
    QTest::newRow("+ST in capitals as the last argument")
        << QStringList{"/d/a.txt", "/d/b.txt", "+ST"} << false
        << QStringList{"/d/b.txt", "/d/a.txt"} << true << false << ""
        << "";
    QTest::newRow("only +st") << QStringList{"+st"} << false << none << true << false << ""
                              << "";
    QTest::newRow("unclosed quote loses its last name")
        << QStringList{"+st", "/d/a.txt", "\"/d/b.txt"} << false << QStringList{"/d/a.txt"} << true
        << false << ""
        << "";
    QTest::newRow("stray quotes are dropped")
        << QStringList{"+st", "/d/\"x\"y", "/d/q\"\"r"} << false << QStringList{"/d/qr", "/d/xy"}
        << true << false << ""
        << "";
    QTest::newRow("an empty argument gives an empty name")
        << QStringList{"+st", "", "/d/a.txt"} << false << QStringList{"/d/a.txt", ""} << true
        << false << ""
        << "";
    QTest::newRow("names beginning with + are skipped")
        << QStringList{"+st", "+x", "/d/a.txt"} << false << QStringList{"/d/a.txt"} << true << false
        << ""
        << "";
    QTest::newRow("partial file with blanks") << QStringList{"/d/my film.avi.pt"} << false << none
                                              << false << false << "/d/my film.avi.pt"
                                              << "";
    QTest::newRow("partial file in capitals")
        << QStringList{"/d/A.PT"} << false << none << false << false << "/d/A.PT"
        << "";
    QTest::newRow("directive file with blanks")
        << QStringList{"/d/my list.dl"} << false << none << false << false << ""
        << "/d/my list.dl";
    QTest::newRow("second argument after the directive file")
        << QStringList{"/d/list.dl", "more"} << false << none << false << false << ""
        << "";
    QTest::newRow("second argument after the partial file")
        << QStringList{"/d/a.pt", "/d/b.pt", "x"} << false << none << false << false << ""
        << "";
    QTest::newRow("any other file")
        << QStringList{"/d/a.txt"} << false << none << false << false << ""
        << "";
    QTest::newRow("no arguments") << QStringList{} << false << none << false << false << ""
                                  << "";
}

void TestCommandLine::readCommandLine() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, autostartAndAutoclose);
    QFETCH(QStringList, rows);
    QFETCH(bool, sendTo);
    QFETCH(bool, closeAfterRun);
    QFETCH(QString, partialFile);
    QFETCH(QString, directiveFile);
    Jobs jobs;
    Options options;
    options.Autostart = options.Autoclose = autostartAndAutoclose;

    const CommandLineRequests requests =
        ReadCommandLine(JoinArguments(arguments), {}, options, jobs.list, jobs.store);

    QCOMPARE(jobs.Rows(), rows);
    QCOMPARE(jobs.list.tickedCount(), int(rows.size()));
    QCOMPARE(jobs.list.listPrefilled, !rows.isEmpty());
    QCOMPARE(requests.startedFromSendTo, sendTo);
    QCOMPARE(requests.closeAfterRun, closeAfterRun);
    QCOMPARE(jobs.list.namedPartialFile, partialFile);
    QCOMPARE(requests.directiveFileName, directiveFile);
}

// The names sent are pending jobs: a program started afterwards finds them in the store.
void TestCommandLine::sendToFilesReachTheStore() {
    Jobs jobs;
    ReadCommandLine(JoinArguments({"+st", "/d/a.txt", "/d/b c.txt"}), {}, Options(), jobs.list,
                    jobs.store);
    PendingJobStore reread(jobs.store.filePath());
    reread.LoadPendingJobs();
    QCOMPARE(reread.jobCount(), 2);
    QCOMPARE(reread.sources().mid(1), (QStringList{"/d/a.txt", "/d/b c.txt"}));
}

// A Linux file name may hold double quotes, which the joined text cannot carry: given the
// arguments one by one, each Send To argument stays the one name it is, where the text alone
// would make other names of it ("/d/x" and "y.txt" here).
void TestCommandLine::sendToNamesWithQuotesStayWhole() {
    const QStringList arguments{"+st", "/d/x\" \"y.txt", "/d/b c.txt"};
    Jobs jobs;
    const CommandLineRequests requests =
        ReadCommandLine(JoinArguments(arguments), arguments, Options(), jobs.list, jobs.store);
    QVERIFY(requests.startedFromSendTo);
    QCOMPARE(jobs.Rows(), (QStringList{"/d/b c.txt", "/d/x\" \"y.txt"}));
    QCOMPARE(jobs.list.tickedCount(), 2);
}

void TestCommandLine::namedFileTakenFromTheArguments_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("partialFile");
    QTest::addColumn<QString>("directiveFile");
    QTest::newRow("directive file with a quote in its name") << QStringList{"/d/x\"y.dl"} << ""
                                                             << "/d/x\"y.dl";
    QTest::newRow("directive file with quotes around a blank")
        << QStringList{"/d/\"my list\".dl"} << ""
        << "/d/\"my list\".dl";
    QTest::newRow("partial file with a quote in its name")
        << QStringList{"/d/\"a\".iso.pt"} << "/d/\"a\".iso.pt"
        << "";
    QTest::newRow("name ending with a quote: the text still says .dl")
        << QStringList{"/d/x.dl\""} << ""
        << "/d/x.dl\"";
    QTest::newRow("blanks around the one name are part of it")
        << QStringList{" /d/a.dl"} << "" << QDir::currentPath() + "/ /d/a.dl";
    // Several arguments are one name only as the joined text: a path typed without quotes.
    QTest::newRow("path split at its blank") << QStringList{"/d/my", "list.dl"} << ""
                                             << "/d/my list.dl";
    QTest::newRow("second argument after the directive file")
        << QStringList{"/d/x\"y.dl", "more"} << ""
        << "";
}

// A Linux file name may hold a double quote. The one ".pt" or ".dl" name is the argument
// itself, so that the file named is the file read: without its quotes it would be another.
void TestCommandLine::namedFileTakenFromTheArguments() {
    QFETCH(QStringList, arguments);
    Jobs jobs;
    const CommandLineRequests requests =
        ReadCommandLine(JoinArguments(arguments), arguments, Options(), jobs.list, jobs.store);
    QTEST(jobs.list.namedPartialFile, "partialFile");
    QTEST(requests.directiveFileName, "directiveFile");
    QVERIFY(!requests.startedFromSendTo);
    QCOMPARE(jobs.list.count(), 0);
}

// A relative name is taken from the folder the program was started in, given as the text
// alone or with the arguments one by one.
void TestCommandLine::relativeNamesAreTheCallers_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("rows");  // below the caller's folder
    QTest::addColumn<QString>("partialFile");
    QTest::addColumn<QString>("directiveFile");
    QTest::newRow("partial file in a sub-folder")
        << QStringList{"t/big.img.pt"} << QStringList{} << "/t/big.img.pt"
        << "";
    QTest::newRow("directive file beside the caller")
        << QStringList{"./list.dl"} << QStringList{} << ""
        << "/list.dl";
    QTest::newRow("send to names, one absolute")
        << QStringList{"+st", "a.txt", "sub/b c.txt", "/abs/c.txt"}
        << QStringList{"/abs/c.txt", "/sub/b c.txt", "/a.txt"} << ""
        << "";
}

void TestCommandLine::relativeNamesAreTheCallers() {
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, rows);
    QFETCH(QString, partialFile);
    QFETCH(QString, directiveFile);
    Jobs jobs;
    const QString caller = jobs.env.makeFolder("caller");
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(caller));
    auto below = [&](const QString& name) {
        return name.startsWith("/abs") ? name : caller + name;
    };
    QStringList expectedRows;
    for (const QString& row : rows) expectedRows << below(row);

    for (const QStringList& given : {QStringList{}, arguments}) {
        Jobs again;
        const CommandLineRequests requests =
            ReadCommandLine(JoinArguments(arguments), given, Options(), again.list, again.store);
        QCOMPARE(again.Rows(), expectedRows);
        QCOMPARE(again.list.namedPartialFile, partialFile.isEmpty() ? "" : caller + partialFile);
        QCOMPARE(requests.directiveFileName, directiveFile.isEmpty() ? "" : caller + directiveFile);
    }
    QVERIFY(QDir::setCurrent(before));
}

// A folder sent from the file manager brings every file below it, ticked, with the
// sub-folder path that keeps its tree under the target, as the folder command adds them;
// a file sent with it is added as before.
void TestCommandLine::sentFolderAddsItsTree() {
    Jobs jobs;
    const QString photos = jobs.env.makeFolder("Photos");
    WriteTestFile(photos + "/a.jpg", "a");
    WriteTestFile(photos + "/2004/b.jpg", "bb");
    WriteTestFile(photos + "/.hidden", "h");
    const QString single = jobs.env.root() + "/c.txt";
    WriteTestFile(single, "c");
    const QStringList arguments{"+st", photos, single};

    ReadCommandLine(JoinArguments(arguments), arguments, Options(), jobs.list, jobs.store);

    QStringList rows = jobs.Rows();
    QCOMPARE(rows.takeFirst(), single);
    rows.sort();
    QCOMPARE(rows,
             (QStringList{photos + "/.hidden  \\Photos/", photos + "/2004/b.jpg  \\Photos/2004/",
                          photos + "/a.jpg  \\Photos/"}));
    QCOMPARE(jobs.list.tickedCount(), 4);
    QVERIFY(jobs.list.listPrefilled);
    // Every file sent, the tree's as the folder command's, is a pending job once the
    // command line is read: a program killed before the copy still has them all.
    PendingJobStore reread(jobs.store.filePath());
    reread.LoadPendingJobs();
    QStringList stored = reread.sources().mid(1);
    stored.sort();
    QStringList all = jobs.Rows();
    all.sort();
    QCOMPARE(stored, all);
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "test_command_line.moc"
