// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

// "Add files to list" and folder mode: the selected files of the file list, the "Copy
// folders" layout and its ways out, the folder scan with its rows, its status line and the
// window's state while it runs, and "break" during a long scan.

#include "test_main_window_fixture.h"

#include "jobs/pending_job_store.h"
#include "window/source_browser.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

class TestFolderMode : public QObject {
    Q_OBJECT
  private slots:
    void folderModeLayout_data();
    void folderModeLayout();
    void folderModeStartsFromStandardMode();
    void addSelectedFilesKeepsFileListOrder();
    void addWithNothingSelected();
    void folderScanAddsTree();
    void emptyFolderScan();
    void windowDuringScan();
    void breakDuringLongScan();
    void copyInFolderModeRebuildsTree();
    void copyAfterBrokenScanCopiesNothing();
};

namespace {

const QString kSeparator = QString::fromLatin1(PendingJobStore::kSubFolderSeparator);

QStringList RowTexts(JobList& jobs) {
    QStringList texts;
    for (int row = 0; row < jobs.count(); ++row) texts << jobs.textAt(row);
    return texts;
}

// The control of the window a click at the link's place reaches: the link only where
// nothing covers it.
QWidget* WidgetAtLink(MainWindowFixture& f) {
    QWidget* link = f.Widget("Label4");
    QWidget* client = link->parentWidget();
    QWidget* hit = client->childAt(link->geometry().center());
    while (hit && hit->parentWidget() != client) hit = hit->parentWidget();
    return hit;
}

void OpenInFolderList(MainWindowFixture& f, const QString& folder) {
    QVERIFY(f.Find<FolderList>("Dir1")->setPath(folder));
}

// The loaded window with the folder open and folder mode on.
FrmBC& LoadInFolderMode(MainWindowFixture& f, const QString& folder) {
    FrmBC& w = f.Load();
    OpenInFolderList(f, folder);
    f.Action("mnuCF")->trigger();
    return w;
}

// Clicks "break" at the first yield of a scan that finds the job list holding at least
// the given number of rows.
class ScanBreaker {
  public:
    ScanBreaker(MainWindowFixture& f, int afterRows) {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this, &f, afterRows] {
            if (f.window->jobs().count() < afterRows) return;
            timer_.stop();
            rowsAtBreak = f.window->jobs().count();
            QTest::mouseClick(f.Widget("cmdBr"), Qt::LeftButton);
        });
        timer_.start();
    }
    int rowsAtBreak = -1;

  private:
    QTimer timer_;
};

int StoredJobCount(const MainWindowFixture& f) {
    PendingJobStore reread(f.context.PendingStorePath);
    reread.LoadPendingJobs();
    return reread.jobCount();
}

bool TopMenusEnabled(MainWindowFixture& f) {
    for (const char* name : {"mnuFile", "mnuAct", "mnuHelp", "mnuOpt"})
        if (!f.Menu(name)->isEnabled()) return false;
    return true;
}

void ExpectIdleAfterScan(MainWindowFixture& f) {
    FrmBC& w = *f.window;
    QVERIFY(!w.folderMode);
    QVERIFY(!f.Action("mnuCF")->isChecked());
    QVERIFY(f.Widget("List1")->isVisible());  // dock mode
    QVERIFY(!f.Widget("cmdBr")->isVisible());
    QVERIFY(f.Widget("Command1")->isEnabled());
    QVERIFY(f.Widget("Text1")->isEnabled());
    QVERIFY(TopMenusEnabled(f));
    QVERIFY(!w.jobs().breakRequested);
    QVERIFY(!w.jobs().countUpdatesSuspended);
    QVERIFY(!f.Find<QTimer>("Timer98")->isActive());
    QCOMPARE(f.Widget("List1")->toolTip(), w.jobs().CountText());
}

}  // namespace

void TestFolderMode::folderModeLayout_data() {
    QTest::addColumn<QString>("way");
    QTest::newRow("Copy folders menu item") << "menu";
    QTest::newRow("F4") << "F4";
    QTest::newRow("Normal view link") << "link";
}

// Folder mode widens the folder list over the hidden file list, which uncovers the
// "Normal view" link; each way out gives the standard layout back.
void TestFolderMode::folderModeLayout() {
    QFETCH(QString, way);
    MainWindowFixture f;
    FrmBC& w = f.Load();
    QVERIFY(QTest::qWaitForWindowActive(&w));  // for the shortcut
    QWidget* dir1 = f.Widget("Dir1");
    QCOMPARE(WidgetAtLink(f), f.Widget("File1"));

    f.Action("mnuCF")->trigger();
    QVERIFY(w.folderMode);
    QVERIFY(f.Action("mnuCF")->isChecked());
    QCOMPARE(dir1->geometry(), QRect(8, 36, 337, 156));
    QVERIFY(!f.Widget("File1")->isVisible());
    QVERIFY(!f.Action("mnuDock")->isEnabled());
    QCOMPARE(WidgetAtLink(f), f.Widget("Label4"));

    if (way == "menu")
        f.Action("mnuCF")->trigger();
    else if (way == "F4")
        QTest::keyClick(&w, Qt::Key_F4);
    else
        QTest::mouseClick(f.Widget("Label4"), Qt::LeftButton);

    QVERIFY(!w.folderMode);
    QVERIFY(!f.Action("mnuCF")->isChecked());
    QCOMPARE(dir1->geometry(), QRect(8, 36, 159, 156));
    QVERIFY(f.Widget("File1")->isVisible());
    QVERIFY(f.Action("mnuDock")->isEnabled());
    QCOMPARE(WidgetAtLink(f), f.Widget("File1"));
}

void TestFolderMode::folderModeStartsFromStandardMode() {
    MainWindowFixture f;
    FrmBC& w = f.Load();
    w.dockable(true);
    QCOMPARE(WidgetAtLink(f), f.Widget("List1"));
    f.Action("mnuCF")->trigger();
    QVERIFY(!f.Widget("List1")->isVisible());
    QVERIFY(f.Widget("Dir1")->isVisible());
    QVERIFY(f.Widget("Drive1")->isVisible());
    QCOMPARE(f.Widget("Dir1")->width(), 337);
}

void TestFolderMode::addSelectedFilesKeepsFileListOrder() {
    MainWindowFixture f;
    const QString folder = f.env.makeFolder("pick");
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"})
        WriteTestFile(folder + "/" + name, name);
    FrmBC& w = f.Load();
    w.jobs().AddJob("/elsewhere/old.txt", 0, JobList::AddTicked);
    OpenInFolderList(f, folder);
    auto* file1 = f.Find<FileList>("File1");
    QCOMPARE(file1->fileNames(), QStringList({"a.txt", "b.txt", "c.txt", "d.txt"}));
    for (int row : {1, 2, 3}) file1->item(row)->setSelected(true);

    QTest::mouseClick(f.Widget("Command2"), Qt::LeftButton);

    QCOMPARE(RowTexts(w.jobs()), QStringList({folder + "/b.txt", folder + "/c.txt",
                                              folder + "/d.txt", "/elsewhere/old.txt"}));
    for (int row = 0; row < 3; ++row) QVERIFY(w.jobs().isTicked(row));
    QVERIFY(f.Widget("List1")->isVisible());
    // Added jobs are pending jobs: they come back at the next start.
    QCOMPARE(StoredJobCount(f), 4);
    QVERIFY(!f.Find<QTimer>("Timer98")->isActive());
}

void TestFolderMode::addWithNothingSelected() {
    MainWindowFixture f;
    const QString folder = f.env.makeFolder("pick");
    WriteTestFile(folder + "/a.txt", "a");
    FrmBC& w = f.Load();
    OpenInFolderList(f, folder);
    QTest::mouseClick(f.Widget("Command2"), Qt::LeftButton);
    QCOMPARE(w.jobs().count(), 0);
    QVERIFY(f.Widget("List1")->isVisible());
}

// A tree with a file at the root, files in two sub-folder levels and a hidden file: every
// file becomes a ticked row naming its target sub-folder below the root's own name.
void TestFolderMode::folderScanAddsTree() {
    MainWindowFixture f;
    const QString root = f.env.makeFolder("Data/Photos");
    WriteTestFile(root + "/a.jpg", QByteArray(10, 'a'));
    WriteTestFile(root + "/2004/b.jpg", QByteArray(20, 'b'));
    WriteTestFile(root + "/2004/deep/c.jpg", QByteArray(30, 'c'));
    WriteTestFile(root + "/.hidden", QByteArray(5, 'h'));
    FrmBC& w = LoadInFolderMode(f, root);

    QTest::mouseClick(f.Widget("Command2"), Qt::LeftButton);

    QStringList rows = RowTexts(w.jobs());
    rows.sort();
    QCOMPARE(rows, QStringList({root + "/.hidden" + kSeparator + "Photos/",
                                root + "/2004/b.jpg" + kSeparator + "Photos/2004/",
                                root + "/2004/deep/c.jpg" + kSeparator + "Photos/2004/deep/",
                                root + "/a.jpg" + kSeparator + "Photos/"}));
    QCOMPARE(w.jobs().tickedCount(), 4);
    QCOMPARE(w.scanRootLength, qint32(root.size() + 1));
    QCOMPARE(w.scanRootName, QString("Photos"));
    QCOMPARE(f.Find<QLabel>("Label2")->text(), QString("Folder size: 65"));
    QVERIFY(w.statusLog().ReportText().endsWith("] Folder size: 65\r\n"));
    ExpectIdleAfterScan(f);
    // Scanned rows are pending jobs as soon as the scan ends, so that a run killed at any
    // moment keeps the files it has not copied.
    QCOMPARE(StoredJobCount(f), 4);
}

void TestFolderMode::emptyFolderScan() {
    MainWindowFixture f;
    const QString root = f.env.makeFolder("empty");
    FrmBC& w = LoadInFolderMode(f, root);
    QTest::mouseClick(f.Widget("Command2"), Qt::LeftButton);
    QCOMPARE(w.jobs().count(), 0);
    QCOMPARE(f.Find<QLabel>("Label2")->text(), QString("Folder size: 0"));
    ExpectIdleAfterScan(f);
}

// What the window looks like at a yield of the scan: only "break" (and the game) can be
// used, the job list is hidden and its count frozen, and F4 cannot toggle folder mode.
void TestFolderMode::windowDuringScan() {
    MainWindowFixture f;
    const QString root = f.env.makeFolder("tree");
    for (int i = 0; i < 5; ++i) WriteTestFile(root + QString("/f%1").arg(i), "x");
    FrmBC& w = LoadInFolderMode(f, root);
    QVERIFY(QTest::qWaitForWindowActive(&w));  // so that F4 would reach the menu item
    const QString countBefore = f.Widget("List1")->toolTip();

    bool seen = false;
    QTimer::singleShot(0, &w, [&] {
        seen = true;
        QVERIFY(f.Widget("cmdBr")->isVisible());
        QVERIFY(!f.Widget("Command1")->isEnabled());
        QVERIFY(!f.Widget("Command2")->isEnabled());
        QVERIFY(!f.Widget("Text1")->isEnabled());
        QVERIFY(!TopMenusEnabled(f));
        QVERIFY(!f.Widget("List1")->isVisible());
        QVERIFY(w.jobs().countUpdatesSuspended);
        QVERIFY(f.Find<QTimer>("Timer98")->isActive());
        QCOMPARE(f.Widget("List1")->toolTip(), countBefore);
        QTest::keyClick(&w, Qt::Key_F4);
        QVERIFY(!w.folderMode);
    });
    QTest::mouseClick(f.Widget("Command2"), Qt::LeftButton);

    QVERIFY(seen);
    QCOMPARE(w.jobs().count(), 5);
    ExpectIdleAfterScan(f);
}

// "break" stops the scan within one entry: no row follows the click, the rows so far stay,
// and the window is back to normal.
void TestFolderMode::breakDuringLongScan() {
    MainWindowFixture f;
    const QString root = f.env.makeFolder("big");
    constexpr int kFolders = 30, kFilesPerFolder = 100;
    for (int d = 0; d < kFolders; ++d)
        for (int i = 0; i < kFilesPerFolder; ++i)
            WriteTestFile(root + QString("/d%1/f%2").arg(d).arg(i), "12345");
    FrmBC& w = LoadInFolderMode(f, root);

    const ScanBreaker breaker(f, 200);
    QTest::mouseClick(f.Widget("Command2"), Qt::LeftButton);
    const int rowsAtBreak = breaker.rowsAtBreak;

    QVERIFY(rowsAtBreak >= 200);
    QVERIFY(rowsAtBreak < kFolders * kFilesPerFolder);
    QCOMPARE(w.jobs().count(), rowsAtBreak);
    QVERIFY(w.scanBroken);
    const QString status = f.Find<QLabel>("Label2")->text();
    QVERIFY2(status.startsWith("Folder size: "), qPrintable(status));
    QVERIFY(status.mid(13).toLongLong() < qint64(kFolders) * kFilesPerFolder * 5);
    ExpectIdleAfterScan(f);
}

// Copy in folder mode scans the open folder first; every file lands in the target below
// the root's own name, its sub-folders created on the way.
void TestFolderMode::copyInFolderModeRebuildsTree() {
    MainWindowFixture f;
    const QString root = f.env.makeFolder("Data/Photos");
    const QString target = f.env.root() + "/backup";
    const QMap<QString, QByteArray> files = {{"a.jpg", PatternBytes(5000, 1)},
                                             {"2004/b.jpg", PatternBytes(70000, 2)},
                                             {"2004/deep/c.jpg", PatternBytes(1, 3)},
                                             {"2005/.d", PatternBytes(0, 4)}};
    for (auto file = files.begin(); file != files.end(); ++file)
        WriteTestFile(root + "/" + file.key(), file.value());
    FrmBC& w = LoadInFolderMode(f, root);
    f.Find<QLineEdit>("Text1")->setText(target);

    QTest::mouseClick(f.Widget("Command1"), Qt::LeftButton);

    for (auto file = files.begin(); file != files.end(); ++file) {
        const QString copy = target + "/Photos/" + file.key();
        QVERIFY2(QFileInfo(copy).isFile(), qPrintable(copy));
        QCOMPARE(ReadTestFile(copy), file.value());
    }
    QCOMPARE(w.jobs().count(), 0);
    QVERIFY(!w.folderMode);
    QCOMPARE(StoredJobCount(f), 0);
}

// A scan broken off by "break" starts no copy: the rows found so far wait in the list.
void TestFolderMode::copyAfterBrokenScanCopiesNothing() {
    MainWindowFixture f;
    const QString root = f.env.makeFolder("big");
    for (int i = 0; i < 500; ++i) WriteTestFile(root + QString("/f%1").arg(i), "x");
    const QString target = f.env.root() + "/backup";
    FrmBC& w = LoadInFolderMode(f, root);
    f.Find<QLineEdit>("Text1")->setText(target);

    const ScanBreaker breaker(f, 50);
    QTest::mouseClick(f.Widget("Command1"), Qt::LeftButton);

    QVERIFY(breaker.rowsAtBreak >= 50);
    QVERIFY(w.scanBroken);
    QVERIFY(!QFileInfo::exists(target));
    QCOMPARE(w.jobs().count(), breaker.rowsAtBreak);
    QCOMPARE(w.jobs().tickedCount(), w.jobs().count());
    QCOMPARE(f.Find<QPushButton>("Command1")->text(), QString("Копировать"));
}

QTEST_MAIN(TestFolderMode)
#include "test_folder_mode.moc"
