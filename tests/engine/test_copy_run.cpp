// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/options.h"
#include "app/path_helpers.h"
#include "app/settings.h"
#include "app/status_log.h"
#include "engine/copy_run.h"
#include "fs_fixtures.h"
#include "jobs/folder_scan.h"
#include "jobs/job_list.h"
#include "mounts.h"
#include "recording_host.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

#include <sys/stat.h>

namespace {

// The window as the copy run sees it, over a real job list and status log: the copy's
// row calls act on the list, and the window's run state is kept as the controls would
// show it.
class RunHost : public RecordingHost, public CopyRunHost {
  public:
    RunHost(JobList& jobs, StatusLog& log) : jobs_(jobs), log_(log) {}

    QString target;
    QString caption;  // the status line's caption
    bool listShown = true;
    bool menusEnabled = true;
    bool menusEverDisabled = false;
    bool stopShown = false;
    bool addEnabled = true;
    bool boxEnabled = true;
    bool indicatorVisible = false;
    bool tickOn = false;
    bool invitationOn = false;
    bool folderMode = false;
    bool scanBroken = false;
    bool closeAfterRun = false;
    int scans = 0;
    int selectedAdds = 0;
    int settingsSaves = 0;
    int tipResets = 0;
    int programEnds = 0;
    QList<bool> modes;  // every dockable call

    void ShowStatus(const QString& text) override {
        log_.ShowStatus(text);
        caption = text;
        RecordingHost::ShowStatus(text);
    }
    void UntickEntry(RowRef row) override {
        RecordingHost::UntickEntry(row);
        jobs_.setTicked(jobs_.rowOf(row), false);
    }
    void RemoveEntry(RowRef row) override {
        RecordingHost::RemoveEntry(row);
        jobs_.removeRowAt(jobs_.rowOf(row));
    }

    bool FolderMode() const override { return folderMode; }
    bool ScanFolders() override {
        ++scans;
        if (!scanRoot.isEmpty()) ScanTree();
        return !scanBroken;
    }
    // The folder that ScanFolders scans for real, as the window's folder mode does;
    // empty: the scan is only counted.
    QString scanRoot;
    bool JobListShown() const override { return listShown; }
    void dockable(bool on) override {
        listShown = on;
        modes << on;
    }
    void AddSelectedFiles() override { ++selectedAdds; }
    void SetStatusCaption(const QString& text) override { caption = text; }
    QString TargetFolderText() const override { return target; }
    void SetTargetFolderText(const QString& text) override { target = text; }
    void SetMenusEnabled(bool enabled) override {
        menusEnabled = enabled;
        menusEverDisabled |= !enabled;
    }
    void ShowStopCaption() override { stopShown = true; }
    void RestoreCopyCaption() override { stopShown = false; }
    void SetAddButtonEnabled(bool enabled) override { addEnabled = enabled; }
    void SetTargetBoxEnabled(bool enabled) override { boxEnabled = enabled; }
    void SetSpeedLimitIndicatorVisible(bool visible) override { indicatorVisible = visible; }
    void SetSpeedTickOn(bool on) override { tickOn = on; }
    void SetInvitationTimerOn(bool on) override { invitationOn = on; }
    void SaveSettings() override { ++settingsSaves; }
    void ResetTrayTip() override { ++tipResets; }
    bool CloseAfterRun() const override { return closeAfterRun; }
    void EndProgram() override { ++programEnds; }

  private:
    // The window's scan: a single shot that leaves folder mode.
    void ScanTree() {
        struct Turns : FolderScanHost {
            void Yield() override {}
        } turns;
        FolderScan(jobs_, turns, ScanRootOf(scanRoot)).SizeOf(scanRoot);
        folderMode = false;
    }

    JobList& jobs_;
    StatusLog& log_;
};

// A copy run over a job list, with sources in "src" and the target folder "out".
struct RunRig {
    TestEnv env;
    QString src = env.makeFolder("src");
    QString out = env.root() + "/out";
    CopyState state;
    Options options;
    PendingJobStore store{env.dataHome() + "transact.fmdspec"};
    JobList jobs{store};
    StatusLog log;
    RunHost host{jobs, log};
    CopyRun run{{state, options, store, jobs, log, host, host}};

    RunRig() { host.target = out; }

    // A source file of size bytes, and its ticked row at the end of the list.
    QString AddSource(const QString& name, qint64 size, const QString& subFolder = QString()) {
        const QString path = src + "/" + name;
        WriteTestFile(path, PatternBytes(size, quint32(name.size() + size)));
        AddRow(subFolder.isEmpty() ? path : path + "  \\" + subFolder);
        return path;
    }
    void AddRow(const QString& text) { jobs.AddJob(text, -1, JobList::AddTicked); }
    QStringList Texts() const {
        QStringList texts;
        for (int i = 0; i < jobs.count(); ++i) texts << jobs.textAt(i);
        return texts;
    }
    bool Pending(const QString& source) {
        store.LoadPendingJobs();
        return store.FindMatch(source) > 0;
    }
};

bool SameBytes(const QString& a, const QString& b) {
    return QFileInfo::exists(a) && QFileInfo::exists(b) && ReadTestFile(a) == ReadTestFile(b);
}

}  // namespace

class TestCopyRun : public QObject {
    Q_OBJECT
  private slots:
    void makeFolderPathCreatesEveryLevel();
    void readJobEntry_data();
    void readJobEntry();
    void copiesTickedRowsTopToBottom();
    void namesDifferingInCaseAreTwoJobs();
    void showsTheRunWhileCopying();
    void skippedRowStaysUnticked();
    void stopDuringSecondFile();
    void skipAllLastsOneRun();
    void noTickedRow();
    void rowRemovedDuringYieldIsNotCopied();
    void rowsInsertedDuringCopyKeepTheRightEntry();
    void closeAfterRunEndsTheProgram_data();
    void closeAfterRunEndsTheProgram();
    void dockModeAtTheEnd_data();
    void dockModeAtTheEnd();
    void subFolderEntry();
    void subFolderClimbingOutIsRefused();
    void emptyTargetBoxTakesTheDefault();
    void sourceWithoutFileName();
    void folderModeScansFirst();
    void copiedTreeHasItsEmptyFolders_data();
    void copiedTreeHasItsEmptyFolders();
    void targetFolderCannotBeCreated();
    void targetPathNamesAFolder();
    void sourcesVanishBeforeTheirCopy();
    void fullDiskEndsTheRun();
    void linkBelowTheTargetIsNeverWrittenThrough_data();
    void linkBelowTheTargetIsNeverWrittenThrough();
    void folderSwappedForALinkDuringTheRun_data();
    void folderSwappedForALinkDuringTheRun();
    void treeNamesAreShownAsTheUserKnowsThem();
    void leftOutEntriesAreReported_data();
    void leftOutEntriesAreReported();
    void foldersKeepTheirModesAndTimes_data();
    void foldersKeepTheirModesAndTimes();
};

void TestCopyRun::makeFolderPathCreatesEveryLevel() {
    TestEnv env;
    const QString deep = env.root() + "/a/b c/d";
    MakeFolderPath(deep);
    QVERIFY(QFileInfo(deep).isDir());
    // Existing levels, a trailing "/" and an empty text are no errors.
    MakeFolderPath(deep + "/");
    MakeFolderPath(QString());
    QVERIFY(QFileInfo(deep).isDir());
}

void TestCopyRun::readJobEntry_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("subTarget");
    QTest::addColumn<bool>("leaves");
    QTest::newRow("plain") << "/d/x.txt"
                           << "/d/x.txt"
                           << "x.txt"
                           << "" << false;
    QTest::newRow("sub-folder") << "/d/x.txt  \\photos/2004/"
                                << "/d/x.txt"
                                << "x.txt"
                                << "/out/photos/2004/" << false;
    QTest::newRow("empty sub-folder") << "/d/x.txt  \\"
                                      << "/d/x.txt"
                                      << "x.txt"
                                      << "/out/" << false;
    QTest::newRow("no file name") << "/d/"
                                  << "/d/"
                                  << ""
                                  << "" << false;
    QTest::newRow("climbing out") << "/d/x  \\a/../../etc/"
                                  << "/d/x"
                                  << "x"
                                  << "/out/a/../../etc/" << true;
    QTest::newRow("dots in names") << "/d/x  \\a..b/...c/"
                                   << "/d/x"
                                   << "x"
                                   << "/out/a..b/...c/" << false;
}

void TestCopyRun::readJobEntry() {
    QFETCH(QString, text);
    const JobEntry entry = ReadJobEntry(text, "/out");
    QCOMPARE(entry.text, text);
    QTEST(entry.source, "source");
    QTEST(entry.name, "name");
    QTEST(entry.subTarget, "subTarget");
    QTEST(entry.leavesTargetFolder, "leaves");
}

void TestCopyRun::copiesTickedRowsTopToBottom() {
    RunRig rig;
    const QString a = rig.AddSource("a.bin", 3000);
    rig.AddRow(rig.src + "/unticked.bin");
    rig.jobs.setTicked(1, false);
    const QString b = rig.AddSource("b.bin", 0);
    const QString c = rig.AddSource("c.bin", 70000);
    rig.log.ReportText() = "earlier run\r\n";
    QStringList started;
    rig.host.onStatus = [&](const QString& line) {
        // A file of a group is named again when the group completes.
        if (line.endsWith(".bin") && !started.contains(line)) started << line;
    };

    rig.run.Run();

    QCOMPARE(started, QStringList({"a.bin", "b.bin", "c.bin"}));
    for (const QString& source : {a, b, c}) {
        QVERIFY(SameBytes(source, rig.out + "/" + FileNameOf(source)));
        QVERIFY(!rig.Pending(source));
    }
    QCOMPARE(rig.Texts(), QStringList{rig.src + "/unticked.bin"});
    QCOMPARE(rig.host.statusLines.count("Файл скопирован!"), 3);
    // The report of this run only.
    QVERIFY(!rig.log.ReportText().contains("earlier run"));
    QVERIFY(rig.log.ReportText().contains("Файл скопирован!"));
    QCOMPARE(rig.host.caption, QString("Файл скопирован!"));
}

// Two files whose names differ only in letter case are two jobs: both are copied, each
// from its own source, and neither leaves a pending job behind.
void TestCopyRun::namesDifferingInCaseAreTwoJobs() {
    RunRig rig;
    const QString upper = rig.AddSource("Report.txt", 3000);
    const QString lower = rig.AddSource("report.txt", 5000);
    QCOMPARE(rig.jobs.count(), 2);
    QCOMPARE(rig.store.jobCount(), 2);

    rig.run.Run();
    QVERIFY(SameBytes(upper, rig.out + "/Report.txt"));
    QVERIFY(SameBytes(lower, rig.out + "/report.txt"));
    QCOMPARE(rig.host.statusLines.count("Файл скопирован!"), 2);
    QCOMPARE(rig.jobs.count(), 0);
    rig.store.LoadPendingJobs();
    QCOMPARE(rig.store.jobCount(), 0);
}

void TestCopyRun::showsTheRunWhileCopying() {
    RunRig rig;
    rig.host.listShown = false;
    rig.state.speedLimit = 1 << 30;
    rig.AddSource("a.bin", 1000);
    rig.AddRow(rig.src + "/stays.bin");
    rig.jobs.setTicked(1, false);
    bool checked = false;
    rig.host.onYield = [&](int) {
        if (checked) return;
        checked = true;
        QVERIFY(!rig.host.menusEnabled);
        QVERIFY(rig.host.stopShown);
        QVERIFY(!rig.host.addEnabled);
        QVERIFY(!rig.host.boxEnabled);
        QVERIFY(rig.host.indicatorVisible);
        QVERIFY(rig.host.tickOn);
        QVERIFY(rig.host.listShown);
        QCOMPARE(rig.host.settingsSaves, 1);
        QVERIFY(rig.run.running());
    };

    rig.run.Run();

    QVERIFY(checked);
    QCOMPARE(rig.host.selectedAdds, 1);  // standard mode at the click
    QVERIFY(rig.host.menusEnabled);
    QVERIFY(!rig.host.stopShown);
    QVERIFY(rig.host.boxEnabled);
    QVERIFY(!rig.host.indicatorVisible);
    QVERIFY(!rig.host.tickOn);
    QVERIFY(!rig.run.running());
    // A row is left, so the list stays shown and the Add button stays off with it.
    QVERIFY(rig.host.listShown);
    QVERIFY(!rig.host.addEnabled);
    QCOMPARE(rig.host.tipResets, 1);
}

void TestCopyRun::skippedRowStaysUnticked() {
    RunRig rig;
    rig.options.DA = kActionSkip;
    const QString a = rig.AddSource("a.bin", 2000);
    const QString b = rig.AddSource("b.bin", 2000);
    WriteTestFile(rig.out + "/a.bin", "older");

    rig.run.Run();

    QCOMPARE(ReadTestFile(rig.out + "/a.bin"), QByteArray("older"));
    QVERIFY(SameBytes(b, rig.out + "/b.bin"));
    QCOMPARE(rig.Texts(), QStringList{a});
    QVERIFY(!rig.jobs.isTicked(0));
    QVERIFY(rig.Pending(a));
}

void TestCopyRun::stopDuringSecondFile() {
    RunRig rig;
    const QString a = rig.AddSource("a.bin", 5000);
    const QString b = rig.AddSource("b.bin", 200000);
    const QString c = rig.AddSource("c.bin", 5000);
    // The Copy button pressed again while the second file is under way.
    rig.host.onYield = [&](int) {
        if (rig.state.currentFileName == "b.bin" && rig.state.bytesDone > 0) rig.run.Run();
    };

    rig.run.Run();

    QVERIFY(SameBytes(a, rig.out + "/a.bin"));
    QVERIFY(QFileInfo(rig.out + "/b.bin.pt").size() > 0);
    QVERIFY(!QFileInfo::exists(rig.out + "/b.bin"));
    QVERIFY(!QFileInfo::exists(rig.out + "/c.bin"));
    QVERIFY(!QFileInfo::exists(rig.out + "/c.bin.pt"));
    QVERIFY(!rig.host.statusLines.contains("c.bin"));
    // The first file's group completes at Stop, after the second file's stop.
    const QStringList& lines = rig.host.statusLines;
    QCOMPARE(lines.mid(lines.indexOf("b.bin")),
             QStringList({"b.bin", "Процесс копирования прерван!", "a.bin", "Файл скопирован!"}));
    QCOMPARE(rig.Texts(), QStringList({b, c}));
    QVERIFY(rig.jobs.isTicked(0));
    QVERIFY(rig.jobs.isTicked(1));
    QVERIFY(rig.Pending(b));
    QVERIFY(!rig.host.stopShown);
    QVERIFY(rig.host.menusEnabled);
}

void TestCopyRun::skipAllLastsOneRun() {
    RunRig rig;
    QStringList sources;
    for (const char* name : {"a.bin", "b.bin", "c.bin"}) {
        sources << rig.AddSource(name, 1000);
        WriteTestFile(rig.out + "/" + name, "old");
    }
    rig.host.answer = [](CopyState& state) {
        state.defaultActionAll = kActionSkip;
        state.targetAction = 0;
    };

    rig.run.Run();
    QCOMPARE(rig.host.questions, 1);
    QCOMPARE(rig.Texts(), sources);
    for (const QString& source : sources)
        QCOMPARE(ReadTestFile(rig.out + "/" + FileNameOf(source)), QByteArray("old"));

    // The next run asks again.
    rig.jobs.setTicked(0, true);
    rig.host.answer = nullptr;
    rig.run.Run();
    QCOMPARE(rig.host.questions, 2);
}

void TestCopyRun::noTickedRow() {
    RunRig rig;
    rig.AddRow(rig.src + "/a.bin");
    rig.jobs.setTicked(0, false);
    rig.log.ReportText() = "kept\r\n";
    rig.host.target.clear();

    rig.run.Run();

    QCOMPARE(rig.host.caption, QString("Нет выбранных файлов!"));
    QCOMPARE(rig.log.ReportText(), QString("kept\r\n"));
    QVERIFY(!rig.host.menusEverDisabled);
    QVERIFY(!rig.host.stopShown);
    QCOMPARE(rig.host.settingsSaves, 0);
    QCOMPARE(rig.host.tipResets, 0);
    QVERIFY(rig.host.modes.isEmpty());
    // The steps before the scan of the rows still ran.
    QCOMPARE(rig.host.target, DefaultTargetFolder());
}

void TestCopyRun::rowRemovedDuringYieldIsNotCopied() {
    RunRig rig;
    const QString a = rig.AddSource("a.bin", 1000);
    const QString b = rig.AddSource("b.bin", 1000);
    // The user deletes the row of a.bin while the run says "Please wait...".
    rig.host.onYield = [&](int) {
        if (rig.host.caption == "Please wait..." && rig.jobs.count() == 2 &&
            rig.jobs.textAt(0) == a)
            rig.jobs.DeleteFromList(0);
    };

    rig.run.Run();

    QVERIFY(!QFileInfo::exists(rig.out + "/a.bin"));
    QVERIFY(!QFileInfo::exists(rig.out + "/a.bin.pt"));
    QVERIFY(SameBytes(b, rig.out + "/b.bin"));
    QCOMPARE(rig.jobs.count(), 0);
}

void TestCopyRun::rowsInsertedDuringCopyKeepTheRightEntry() {
    RunRig rig;
    rig.options.DA = kActionSkip;
    const QString a = rig.AddSource("a.bin", 1000);
    WriteTestFile(rig.out + "/a.bin", "old");
    const QString b = rig.AddSource("b.bin", 1000);
    const QString x = rig.src + "/x.bin";
    WriteTestFile(x, PatternBytes(500));
    // While a.bin is copied, a ticked row is put at the top: a.bin is now row 1.
    rig.host.onYield = [&](int) {
        if (rig.state.currentFileName == "a.bin" && rig.jobs.count() == 2)
            rig.jobs.AddJob(x, 0, JobList::AddTicked);
    };

    rig.run.Run();

    // a.bin was skipped: its own row is unticked, not the one now at its old index, and
    // the new row is copied like any other.
    QCOMPARE(rig.Texts(), QStringList{a});
    QVERIFY(!rig.jobs.isTicked(0));
    QVERIFY(SameBytes(x, rig.out + "/x.bin"));
    QVERIFY(SameBytes(b, rig.out + "/b.bin"));
    QCOMPARE(ReadTestFile(rig.out + "/a.bin"), QByteArray("old"));
}

void TestCopyRun::closeAfterRunEndsTheProgram_data() {
    QTest::addColumn<bool>("sourceExists");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<int>("ends");
    QTest::newRow("copied") << true << true << 1;
    QTest::newRow("every file failed") << false << true << 1;
    QTest::newRow("no ticked row") << true << false << 0;
}

void TestCopyRun::closeAfterRunEndsTheProgram() {
    QFETCH(bool, sourceExists);
    QFETCH(bool, ticked);
    RunRig rig;
    rig.host.closeAfterRun = true;
    if (sourceExists)
        rig.AddSource("a.bin", 100);
    else
        rig.AddRow(rig.src + "/missing.bin");
    rig.jobs.setTicked(0, ticked);
    rig.run.Run();
    QTEST(rig.host.programEnds, "ends");
    if (ticked) QVERIFY(rig.host.menusEnabled);
}

void TestCopyRun::dockModeAtTheEnd_data() {
    QTest::addColumn<bool>("lockDock");
    QTest::addColumn<bool>("rowLeft");
    QTest::addColumn<bool>("listShown");
    QTest::newRow("list emptied") << false << false << false;
    QTest::newRow("list emptied, dock mode locked") << true << false << true;
    QTest::newRow("a row left") << false << true << true;
}

void TestCopyRun::dockModeAtTheEnd() {
    QFETCH(bool, lockDock);
    QFETCH(bool, rowLeft);
    RunRig rig;
    rig.options.LockDock = lockDock;
    rig.host.listShown = false;
    rig.AddSource("a.bin", 100);
    if (rowLeft) {
        rig.AddRow(rig.src + "/left.bin");
        rig.jobs.setTicked(1, false);
    }
    rig.run.Run();
    QCOMPARE(rig.host.modes.first(), true);  // dock mode for the first job
    QTEST(rig.host.listShown, "listShown");
}

void TestCopyRun::subFolderEntry() {
    RunRig rig;
    const QString x = rig.AddSource("x.txt", 1234, "photos/2004/");

    rig.run.Run();

    QVERIFY(SameBytes(x, rig.out + "/photos/2004/x.txt"));
    QVERIFY(!QFileInfo::exists(rig.out + "/x.txt"));
    QCOMPARE(rig.jobs.count(), 0);

    // Stopped at once, the pending job keeps the target that was recorded for it: the
    // target folder and the file name, without the sub-folder.
    RunRig stopped;
    const QString y = stopped.AddSource("y.txt", 200000, "photos/2004/");
    stopped.host.onYield = [&](int) {
        if (stopped.state.bytesDone > 0) stopped.run.Run();
    };
    stopped.run.Run();
    QVERIFY(QFileInfo::exists(stopped.out + "/photos/2004/y.txt.pt"));
    stopped.store.LoadPendingJobs();
    const int entry = stopped.store.FindMatch(y);
    QVERIFY(entry > 0);
    QCOMPARE(stopped.store.sources()[entry], y + "  \\photos/2004/");
    QCOMPARE(stopped.store.targets()[entry], stopped.out + "/y.txt");
}

void TestCopyRun::subFolderClimbingOutIsRefused() {
    RunRig rig;
    const QString x = rig.AddSource("x.txt", 100, "../escaped/");
    const QString y = rig.AddSource("y.txt", 100);

    rig.run.Run();

    QVERIFY(!QFileInfo::exists(rig.env.root() + "/escaped"));
    QVERIFY(rig.host.statusLines.contains("Не могу записать в " + rig.out + "/../escaped/"));
    QCOMPARE(rig.Texts(), QStringList{x + "  \\../escaped/"});
    QVERIFY(!rig.jobs.isTicked(0));
    QVERIFY(SameBytes(y, rig.out + "/y.txt"));
}

void TestCopyRun::emptyTargetBoxTakesTheDefault() {
    RunRig rig;
    rig.host.target.clear();
    const QString plain = rig.AddSource("plain.bin", 100);
    const QString sub = rig.AddSource("sub.bin", 100, "deep/");
    const QString folder = DefaultTargetFolder();
    QVERIFY(folder.startsWith(rig.env.home()));

    rig.run.Run();

    QCOMPARE(rig.host.target, folder);
    // The box was empty when the run made its folder, so only the sub-folder entry
    // creates it; the plain entry found no folder to write in.
    QVERIFY(rig.host.statusLines.contains("Не могу записать в " + folder + "/plain.bin.pt"));
    QVERIFY(SameBytes(sub, folder + "/deep/sub.bin"));
    QCOMPARE(rig.Texts(), QStringList{plain});
}

void TestCopyRun::sourceWithoutFileName() {
    RunRig rig;
    rig.AddRow(rig.src + "/");
    const QString b = rig.AddSource("b.bin", 100);
    rig.log.ReportText().clear();

    rig.run.Run();

    QCOMPARE(rig.Texts(), QStringList{rig.src + "/"});
    QVERIFY(!rig.jobs.isTicked(0));
    QCOMPARE(rig.host.statusLines, QStringList({"b.bin", "Файл скопирован!"}));
    QVERIFY(SameBytes(b, rig.out + "/b.bin"));
}

void TestCopyRun::folderModeScansFirst() {
    RunRig rig;
    rig.AddSource("a.bin", 100);
    rig.host.folderMode = true;
    rig.options.GameInvitations = true;
    rig.host.scanBroken = true;

    rig.run.Run();
    QCOMPARE(rig.host.scans, 1);
    QVERIFY(!QFileInfo::exists(rig.out + "/a.bin"));
    QVERIFY(!rig.host.invitationOn);

    rig.host.scanBroken = false;
    rig.run.Run();
    QCOMPARE(rig.host.scans, 2);
    QVERIFY(QFileInfo::exists(rig.out + "/a.bin"));
}

void TestCopyRun::copiedTreeHasItsEmptyFolders_data() {
    // Below the scanned folder: a name ending with "/" is a folder, anything else a file.
    QTest::addColumn<QStringList>("tree");
    QTest::newRow("files and empty folders")
        << QStringList{"a.txt", "Фото/2004/снимок.jpg", "Фото/пусто/",        "a/b/c/",
                       "x/y/",  ".hidden empty/",       "Документы/отчёт.odt"};
    QTest::newRow("empty folders only") << QStringList{"Пустая папка/", "a/b/"};
    QTest::newRow("an empty tree") << QStringList{};
}

// Folder mode copies a tree as it is: "diff -r" finds the copy equal to the original,
// empty folders at every level included.
void TestCopyRun::copiedTreeHasItsEmptyFolders() {
    QFETCH(QStringList, tree);
    RunRig rig;
    const QString root = rig.src + QString::fromUtf8("/Дерево");
    QVERIFY(QDir().mkpath(root));
    for (const QString& entry : tree) {
        if (entry.endsWith('/'))
            QVERIFY(QDir().mkpath(root + "/" + entry));
        else
            WriteTestFile(root + "/" + entry, PatternBytes(1000 + entry.size(), 3));
    }
    rig.host.folderMode = true;
    rig.host.scanRoot = root;

    rig.run.Run();
    QProcess diff;
    diff.start("diff", {"-r", root, rig.out + QString::fromUtf8("/Дерево")});
    QVERIFY2(diff.waitForFinished(30000), "diff did not end");
    QVERIFY2(diff.exitStatus() == QProcess::NormalExit && diff.exitCode() == 0,
             diff.readAllStandardOutput() + diff.readAllStandardError());
    QCOMPARE(rig.jobs.count(), 0);
    QCOMPARE(rig.jobs.TakeScannedFolders(), QStringList());  // made once, by this run
}

void TestCopyRun::targetFolderCannotBeCreated() {
    RunRig rig;
    // A file stands where a folder level of the target should be.
    WriteTestFile(rig.env.root() + "/blocker", "file");
    rig.host.target = rig.env.root() + "/blocker/out";
    const QString a = rig.AddSource("a.bin", 100);
    const QString b = rig.AddSource("b.bin", 100);

    rig.run.Run();

    QCOMPARE(rig.host.statusLines,
             QStringList({"Не могу записать в " + rig.host.target + "/a.bin.pt",
                          "Не могу записать в " + rig.host.target + "/b.bin.pt"}));
    QCOMPARE(rig.Texts(), QStringList({a, b}));
    QVERIFY(!rig.jobs.isTicked(0) && !rig.jobs.isTicked(1));
    QCOMPARE(ReadTestFile(rig.env.root() + "/blocker"), QByteArray("file"));

    // A read-only file system: the folder exists but nothing can be written into it.
    RunRig readOnly;
    const QString mountPoint = readOnly.env.makeFolder("ro");
    TmpfsMount mount(mountPoint, "ro,size=64k");
    if (!mount.mounted()) QSKIP(qPrintable(mount.error()));
    readOnly.host.target = mountPoint;
    const QString c = readOnly.AddSource("c.bin", 100);
    readOnly.run.Run();
    QVERIFY(readOnly.host.statusLines.contains("Не могу создать файл!"));
    QCOMPARE(readOnly.Texts(), QStringList{c});
    QVERIFY(!readOnly.jobs.isTicked(0));
    QVERIFY(readOnly.Pending(c));
}

void TestCopyRun::targetPathNamesAFolder() {
    RunRig rig;
    const QString a = rig.AddSource("a.bin", 3000);
    const QString b = rig.AddSource("b.bin", 100);
    QVERIFY(QDir().mkpath(rig.out + "/a.bin/inside"));

    rig.run.Run();

    // The folder of that name is left as it was; the data waits in the partial file.
    QVERIFY(QFileInfo(rig.out + "/a.bin/inside").isDir());
    QVERIFY(rig.host.statusLines.contains("Не могу записать в " + rig.out + "/a.bin"));
    QVERIFY(SameBytes(a, rig.out + "/a.bin.pt"));
    QCOMPARE(rig.Texts(), QStringList{a});
    QVERIFY(!rig.jobs.isTicked(0));
    QVERIFY(rig.Pending(a));
    QVERIFY(SameBytes(b, rig.out + "/b.bin"));
}

void TestCopyRun::sourcesVanishBeforeTheirCopy() {
    RunRig rig;
    const QString a = rig.AddSource("a.bin", 100);
    const QString b = rig.AddSource("b.bin", 100);
    const QString c = rig.AddSource("c.bin", 100);
    // a.bin goes before the run reaches it; b.bin while the run says "Please wait...".
    QVERIFY(QFile::remove(a));
    rig.host.onYield = [&](int) {
        if (rig.host.caption == "Please wait..." && QFileInfo::exists(b) && !rig.jobs.isTicked(0))
            QFile::remove(b);
    };

    rig.run.Run();

    QVERIFY(rig.host.statusLines.contains("Ошибка чтения данных " + a + ", пропускаем!"));
    QVERIFY(rig.host.statusLines.contains("Ошибка чтения данных " + b + ", пропускаем!"));
    QVERIFY(!QFileInfo::exists(rig.out + "/a.bin.pt"));
    QVERIFY(!QFileInfo::exists(rig.out + "/b.bin.pt"));
    QVERIFY(SameBytes(c, rig.out + "/c.bin"));
    QCOMPARE(rig.Texts(), QStringList({a, b}));
    QVERIFY(rig.Pending(a) && rig.Pending(b));
}

void TestCopyRun::fullDiskEndsTheRun() {
    RunRig rig;
    const QString mountPoint = rig.env.makeFolder("small");
    TmpfsMount mount(mountPoint, "size=256k");
    if (!mount.mounted()) QSKIP(qPrintable(mount.error()));
    rig.host.target = mountPoint;
    const QString big = rig.AddSource("big.bin", 400 * 1024);
    const QString next = rig.AddSource("next.bin", 100);

    rig.run.Run();

    QVERIFY(QFileInfo::exists(mountPoint + "/big.bin.pt"));
    QVERIFY(!QFileInfo::exists(mountPoint + "/next.bin.pt"));
    QCOMPARE(rig.Texts(), QStringList({big, next}));
    QVERIFY(rig.jobs.isTicked(0) && rig.jobs.isTicked(1));
    QVERIFY(!rig.host.stopShown);
    QCOMPARE(rig.state.lastError, 112);
}

QTEST_GUILESS_MAIN(TestCopyRun)
namespace {

// A folder outside the target with a file of its own: what a planted link points at.
struct Outside {
    QString folder;
    explicit Outside(TestEnv& env) : folder(env.makeFolder("victim")) {
        WriteTestFile(folder + "/notes.txt", "victim's file");
    }
    // Nothing was created or changed in it.
    void CheckUntouched() const {
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{"notes.txt"});
        QCOMPARE(ReadTestFile(folder + "/notes.txt"), QByteArray("victim's file"));
    }
};

void Plant(const QString& kind, const QString& at, const Outside& outside) {
    QVERIFY(QDir().mkpath(QFileInfo(at).absolutePath()));
    if (kind == "link to a folder outside")
        MakeLink(outside.folder, at);
    else if (kind == "dangling link")
        MakeLink(outside.folder + "/missing", at);
    else if (kind == "link to a file outside")
        MakeLink(outside.folder + "/notes.txt", at);
    else if (kind == "file")
        WriteTestFile(at, "a file");
    else
        MakeFifo(at);
}

}  // namespace

void TestCopyRun::linkBelowTheTargetIsNeverWrittenThrough_data() {
    QTest::addColumn<QString>("level");  // where the planted name stands below the target
    QTest::addColumn<QString>("kind");
    for (const QString level : {"D", "D/sub", "D/sub/deeper"})
        for (const QString kind : {"link to a folder outside", "dangling link",
                                   "link to a file outside", "file", "pipe"})
            QTest::newRow(qPrintable(level + ": " + kind)) << level << kind;
}

// A link, or anything that is no folder, at a sub-folder's name refuses the files below it
// with a line naming the place; their rows are unticked and stay pending, the planted name
// and what it points at stay as they were, and the run goes on with the other files.
void TestCopyRun::linkBelowTheTargetIsNeverWrittenThrough() {
    QFETCH(QString, level);
    QFETCH(QString, kind);
    RunRig rig;
    const Outside outside(rig.env);
    const QString planted = rig.out + "/" + level;
    Plant(kind, planted, outside);
    const QString linkedTo = QFileInfo(planted).symLinkTarget();
    rig.options.DA = kActionRewrite;
    QVERIFY(QDir().mkpath(rig.src + "/D/sub/deeper"));
    QStringList below;
    QList<QPair<QString, QString>> beside;  // source, target
    for (const QString sub : {"D/", "D/sub/", "D/sub/deeper/"}) {
        const QString name = QString(sub).replace('/', '_') + "notes.txt";
        const QString source = rig.AddSource(name, 3000, sub);
        if (sub.startsWith(level + "/"))
            below << source;
        else
            beside << qMakePair(source, rig.out + "/" + sub + name);
    }
    const QString top = rig.AddSource("top.txt", 100);

    rig.run.Run();

    outside.CheckUntouched();
    QCOMPARE(QFileInfo(planted).symLinkTarget(), linkedTo);
    if (kind == "file") QCOMPARE(ReadTestFile(planted), QByteArray("a file"));
    const QString line = "Не могу записать в " + planted + ": там ссылка или не папка, пропускаем!";
    QCOMPARE(rig.host.statusLines.count(line), below.size());
    for (const QString& source : below) QVERIFY(rig.Pending(source));
    QCOMPARE(rig.jobs.count(), below.size());
    for (int row = 0; row < rig.jobs.count(); ++row) QVERIFY(!rig.jobs.isTicked(row));
    for (const auto& [source, target] : beside) QVERIFY(SameBytes(source, target));
    QCOMPARE(rig.host.statusLines.count("Файл скопирован!"), beside.size() + 1);
    QVERIFY(SameBytes(top, rig.out + "/top.txt"));
}

void TestCopyRun::folderSwappedForALinkDuringTheRun_data() {
    QTest::addColumn<QString>("level");
    QTest::newRow("the first folder") << "D";
    QTest::newRow("the folder of the file") << "D/sub";
}

// A folder of the tree that is moved away while a file is copied into it, a link to a
// folder outside put in its place: every later write (the rest of the file, its map, the
// rename, the folder flush and the files after it) still goes where the copy had opened,
// and nothing outside the target is created or changed.
void TestCopyRun::folderSwappedForALinkDuringTheRun() {
    QFETCH(QString, level);
    RunRig rig;
    const Outside outside(rig.env);
    const QString a = rig.AddSource("notes.txt", 400000, "D/sub/");
    const QString b = rig.AddSource("b.txt", 3000, "D/sub/");
    const QString c = rig.AddSource("c.txt", 3000, "D/");
    const QString swapped = rig.out + "/" + level;
    rig.host.onYield = [&](int) {
        if (rig.state.bytesDone <= 0 || QFileInfo(swapped).isSymLink()) return;
        QVERIFY(QDir().rename(swapped, swapped + ".moved"));
        MakeLink(outside.folder, swapped);
    };

    rig.run.Run();

    outside.CheckUntouched();
    QVERIFY(QFileInfo(swapped).isSymLink());
    for (const QString& source : {a, b, c}) QVERIFY(!rig.Pending(source));
    const QString moved = rig.out + "/" + level + ".moved";
    const QString sub = level == "D" ? moved + "/sub" : moved;
    QVERIFY(SameBytes(a, sub + "/notes.txt"));
    QVERIFY(SameBytes(b, sub + "/b.txt"));
    QVERIFY(!QFileInfo::exists(sub + "/notes.txt.pt"));
    QVERIFY(SameBytes(c, moved + (level == "D" ? "" : "/..") + "/c.txt"));
}

// Files below the target are written through their folder's descriptor, and the user
// reads and is asked about them by the names he knows.
void TestCopyRun::treeNamesAreShownAsTheUserKnowsThem() {
    RunRig rig;
    const QString a = rig.AddSource("a.txt", 3000, "D/sub/");
    const QString existing = rig.out + "/D/sub/a.txt";
    WriteTestFile(existing, "older");
    QString asked;
    rig.host.answer = [&](CopyState& state) {
        asked = state.dialogPartial;
        state.targetAction = 1;  // rewrite
    };

    rig.run.Run();

    QCOMPARE(asked, existing);
    QVERIFY(rig.host.statusLines.contains(existing + " существует!"));
    QVERIFY(SameBytes(a, existing));
    for (const QString& line : rig.host.statusLines)
        QVERIFY2(!line.contains("/proc/"), qPrintable(line));
}

void TestCopyRun::leftOutEntriesAreReported_data() {
    QTest::addColumn<bool>("withFile");
    QTest::newRow("beside a file that is copied") << true;
    QTest::newRow("alone in the tree") << false;
}

// What the scan of a folder-mode run leaves out is in that run's report, after the report
// was emptied for it, and the run ends saying that not everything was copied.
void TestCopyRun::leftOutEntriesAreReported() {
    QFETCH(bool, withFile);
    RunRig rig;
    const QString root = rig.env.makeFolder("src/Tree");
    MakeFifo(root + "/pipe");
    if (withFile) WriteTestFile(root + "/a.txt", "abc");
    rig.log.ReportText() = "earlier run\r\n";
    rig.host.folderMode = true;
    rig.host.scanRoot = root;

    rig.run.Run();

    const QString line =
        "Не обычный файл (канал, сокет или устройство), пропущен: " + root + "/pipe";
    const QString end = "Не всё скопировано: пропущено при просмотре папок 1, см. отчёт!";
    QVERIFY(rig.log.ReportText().contains(line));
    QVERIFY(rig.log.ReportText().contains(end));
    QCOMPARE(rig.host.caption, end);
    QCOMPARE(rig.run.leftOut(), 1);
    QCOMPARE(rig.host.statusLines.count("Файл скопирован!"), withFile ? 1 : 0);
    QCOMPARE(rig.log.ReportText().contains("earlier run"), !withFile);
    QVERIFY(rig.jobs.TakeLeftOut().isEmpty());  // reported once
}

void TestCopyRun::foldersKeepTheirModesAndTimes_data() {
    QTest::addColumn<uint>("mode");
    QTest::newRow("private") << 0700u;
    QTest::newRow("shared with the group") << 0750u;
    QTest::newRow("readable by all") << 0755u;
    QTest::newRow("open to all") << 0777u;
}

// A created folder keeps its source folder's permission bits within the umask and its
// modification time, as cp -p does: a private folder stays private. A folder that was
// there before the run keeps its own; an empty folder and a folder named by a sub-folder
// part that no source folder matches get the bits mkdir gives.
void TestCopyRun::foldersKeepTheirModesAndTimes() {
    QFETCH(uint, mode);
    RunRig rig;
    const QString root = rig.src + "/Tree";
    for (const QString sub : {"/a/b", "/empty"}) QVERIFY(QDir().mkpath(root + sub));
    WriteTestFile(root + "/a/b/x.txt", PatternBytes(3000, 1));
    WriteTestFile(root + "/a/y.txt", PatternBytes(100, 2));
    QVERIFY(QDir().mkpath(rig.out + "/Tree"));
    QVERIFY(QFile::setPermissions(rig.out + "/Tree", QFile::ReadOwner | QFile::WriteOwner |
                                                         QFile::ExeOwner | QFile::ReadGroup |
                                                         QFile::ExeGroup));
    const QString other = rig.src + "/other.txt";
    WriteTestFile(other, "other");
    rig.AddRow(other + "  \\made/up/");
    for (const QString sub : {"/a/b", "/a"}) {
        QVERIFY(::chmod(QFile::encodeName(root + sub).constData(), mode) == 0);
        SetModifiedTime(root + sub, 1234567890 + sub.size(), 5000 + sub.size());
    }
    rig.host.folderMode = true;
    rig.host.scanRoot = root;

    rig.run.Run();

    QCOMPARE(rig.jobs.count(), 0);
    for (const QString sub : {"/a/b", "/a"}) {
        QCOMPARE(PermissionBits(rig.out + "/Tree" + sub), mode & ~CurrentUmask());
        QCOMPARE(ModifiedTime(rig.out + "/Tree" + sub),
                 (FileTimes{1234567890 + sub.size(), 5000 + sub.size()}));
    }
    QCOMPARE(PermissionBits(rig.out + "/Tree"), 0750u);
    const unsigned usual = 0777u & ~CurrentUmask();
    for (const QString made : {"/Tree/empty", "/made", "/made/up"})
        QCOMPARE(PermissionBits(rig.out + made), usual);
}

#include "test_copy_run.moc"
