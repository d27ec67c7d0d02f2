// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The program start around the main window: the first run's set-up, the pending jobs
// that come back at load, and starting the part copier from the window.

#include "test_main_window_fixture.h"

#include "app/install_layout.h"
#include "shell/send_to.h"
#include "window/source_browser.h"

#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTranslator>

class TestMainWindowStart : public QObject {
    Q_OBJECT
  private slots:
    void firstRunSetsUpOnce();
    void firstRunKeepsStoredJobs();
    void restoredJobsComeBackUnticked();
    void restorePromotesNamedPartialFile();
    void restoreAfterRowsAlreadyThere();
    void copyPartOfFile_data();
    void copyPartOfFile();
    void copyPartOfFileWithoutSlicer();
    void qtDialogsInRussian();
};

namespace {

// A stand-in for the part copier in folder: writes its argument count and arguments, one
// a line.
void WriteFakeSlicer(const QString& folder, const QString& outputFile) {
    const QString script = folder + "/slicer";
    WriteTestFile(script, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + outputFile.toUtf8() +
                              ".tmp'\nmv '" + outputFile.toUtf8() + ".tmp' '" +
                              outputFile.toUtf8() + "'\n");
    QFile::setPermissions(script, QFile::permissions(script) | QFile::ExeOwner);
}

QList<bool> Ticks(JobList& jobs) {
    QList<bool> ticks;
    for (int row = 0; row < jobs.count(); ++row) ticks << jobs.isTicked(row);
    return ticks;
}

// Three pending jobs with their targets, as a stopped copy run leaves them.
void StoreThreeJobs(PendingJobStore& store) {
    store.RecordPendingJob("/src/one.iso", "/dst/one.iso");
    store.RecordPendingJob("/src/two.iso", "/dst/Two.iso");
    store.RecordPendingJob("/src/three.iso", "/dst/three.iso");
}

}  // namespace

void TestMainWindowStart::firstRunSetsUpOnce() {
    TestEnv env;
    const QString programFolder = env.makeFolder("opt/ferrymax");
    SettingsStore settings;
    AppContext context = StartContext(programFolder, settings);
    QVERIFY(context.AppPathSetting.isEmpty());
    QCOMPARE(context.ExeFileName, QString("ferrymax"));
    QCOMPARE(context.PendingStorePath, env.dataHome() + "transact.fmdspec");
    PendingJobStore store(context.PendingStorePath);
    LoadJobsAndSetUp(context, store, settings);

    // The store was saved: its empty form, not the bare file that loading creates.
    QVERIFY(QFileInfo(context.PendingStorePath).size() > 0);
    QVERIFY(SendToEntryExists());
    QVERIFY(ReadTestFile(SendToEntryPath()).contains(programFolder.toUtf8() + "/ferrymax"));
    QCOMPARE(settings.Read("App", ""), programFolder);
    QCOMPARE(context.AppPathSetting, programFolder);

    // A second start finds "App" and sets up nothing, whatever became of the files.
    QFile::remove(context.PendingStorePath);
    DeleteSendToEntry();
    AppContext second = StartContext(programFolder, settings);
    QCOMPARE(second.AppPathSetting, programFolder);
    PendingJobStore secondStore(second.PendingStorePath);
    LoadJobsAndSetUp(second, secondStore, settings);
    QCOMPARE(QFileInfo(second.PendingStorePath).size(), 0);  // loaded, never saved
    QVERIFY(!SendToEntryExists());
}

void TestMainWindowStart::firstRunKeepsStoredJobs() {
    TestEnv env;
    SettingsStore settings;
    AppContext context = StartContext(env.makeFolder("program"), settings);
    {
        PendingJobStore earlier(context.PendingStorePath);
        earlier.RecordPendingJob("/src/kept.bin", "");
    }
    PendingJobStore store(context.PendingStorePath);
    LoadJobsAndSetUp(context, store, settings);
    PendingJobStore reread(context.PendingStorePath);
    reread.LoadPendingJobs();
    QCOMPARE(reread.jobCount(), 1);
    QCOMPARE(reread.sources().value(1), QString("/src/kept.bin"));
}

void TestMainWindowStart::restoredJobsComeBackUnticked() {
    MainWindowFixture f;
    StoreThreeJobs(f.store);
    FrmBC& w = f.Load();
    QCOMPARE(RowTexts(w.jobs()), QStringList({"/src/one.iso", "/src/two.iso", "/src/three.iso"}));
    QCOMPARE(Ticks(w.jobs()), QList<bool>({false, false, false}));
    // Jobs were restored: the window opens in dock mode.
    QVERIFY(f.Widget("List1")->isVisible());
    QVERIFY(!f.Widget("File1")->isVisible());
    QVERIFY(!w.jobs().listPrefilled);
    QCOMPARE(f.Widget("List1")->toolTip(), QString("3 файла, 0 выбрано"));
}

void TestMainWindowStart::restorePromotesNamedPartialFile() {
    MainWindowFixture f;
    StoreThreeJobs(f.store);
    FrmBC& w = f.Create();
    // Blanks around the name do not count; its letter case does, as in the file system.
    w.jobs().namedPartialFile = " /dst/Two.iso.pt ";
    f.Load();
    QCOMPARE(RowTexts(w.jobs()), QStringList({"/src/two.iso", "/src/one.iso", "/src/three.iso"}));
    QCOMPARE(Ticks(w.jobs()), QList<bool>({true, false, false}));
    QCOMPARE(f.Widget("List1")->toolTip(), QString("3 файла, 1 выбрано"));
}

void TestMainWindowStart::restoreAfterRowsAlreadyThere() {
    MainWindowFixture f;
    StoreThreeJobs(f.store);
    FrmBC& w = f.Create();
    // A row added before the restore (as Send To adds them) stays on top.
    w.jobs().AddJob("/sent/first.bin", 0, JobList::AddTicked);
    w.jobs().namedPartialFile = "/dst/three.iso.pt";
    f.Load();
    QCOMPARE(RowTexts(w.jobs()),
             QStringList({"/src/three.iso", "/sent/first.bin", "/src/one.iso", "/src/two.iso"}));
    QCOMPARE(Ticks(w.jobs()), QList<bool>({true, true, false, false}));
}

void TestMainWindowStart::copyPartOfFile_data() {
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("slicerFolder");  // relative to the program folder
    QTest::newRow("a selected file") << "big file.iso"
                                     << ".";
    QTest::newRow("no file selected") << ""
                                      << ".";
    // Installed, the part copier is a helper program in libexec/ferrymax/ beside bin/.
    QTest::newRow("slicer in the installed helpers folder")
        << "big file.iso" << QString(kHelpersFromProgramFolder);
}

void TestMainWindowStart::copyPartOfFile() {
    QFETCH(QString, selected);
    QFETCH(QString, slicerFolder);
    MainWindowFixture f;
    const QString output = f.env.root() + "/slicer-arguments.txt";
    const QString slicerAt = QDir::cleanPath(f.programFolder + "/" + slicerFolder);
    QDir().mkpath(slicerAt);
    WriteFakeSlicer(slicerAt, output);
    const QString folder = f.env.makeFolder("source files");
    WriteTestFile(folder + "/big file.iso", "0123456789");
    WriteTestFile(folder + "/other.bin", "x");
    f.settings.Write("Dir", folder);
    f.Load();
    auto* files = f.Find<FileList>("File1");
    if (!selected.isEmpty()) {
        files->setCurrentRow(int(files->fileNames().indexOf(selected)));
        QVERIFY(files->currentItem()->isSelected());
    }
    DialogAnswer<QMessageBox> noMessage([](QMessageBox* box) { box->reject(); });
    f.Action("mnuMo1")->trigger();
    QTRY_VERIFY(QFileInfo::exists(output));
    // One argument: the folder with a trailing "/" and the selected name, unquoted.
    QCOMPARE(QString::fromUtf8(ReadTestFile(output)), "1\n" + folder + "/" + selected + "\n");
    QVERIFY(!noMessage.opened());
}

void TestMainWindowStart::copyPartOfFileWithoutSlicer() {
    MainWindowFixture f;
    FrmBC& w = f.Load();
    f.Action("mnuOp3")->trigger();  // always on top, lifted while the message is shown
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool onTopMeanwhile = true;
    DialogAnswer<QMessageBox> message([&](QMessageBox* box) {
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        onTopMeanwhile = w.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        box->accept();
    });
    f.Action("mnuMo1")->trigger();
    QVERIFY(message.opened());
    QCOMPARE(title, QString("Error"));
    QCOMPARE(text, QString("Module Slicer not found"));
    QCOMPARE(icon, QMessageBox::Critical);
    QVERIFY(!onTopMeanwhile);
    QVERIFY(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

// With Qt's translations loaded as the program start loads them, the buttons of Qt's own
// dialogs read in Russian: here the input box of "Quick Add...".
void TestMainWindowStart::qtDialogsInRussian() {
    QVERIFY(LoadQtTranslations(*qApp));
    MainWindowFixture f;
    f.Load();
    QStringList buttons;
    DialogAnswer<QInputDialog> look([&](QInputDialog* box) {
        for (const QPushButton* button : box->findChildren<QPushButton*>())
            buttons << button->text();
        box->reject();
    });
    f.Action("mnuDEEa")->trigger();
    QVERIFY(look.opened());
    QVERIFY2(buttons.contains("Отмена"), qPrintable(buttons.join(", ")));
    QVERIFY2(!buttons.contains("Cancel") && !buttons.contains("&Cancel"),
             qPrintable(buttons.join(", ")));
    for (QTranslator* translator : qApp->findChildren<QTranslator*>())
        QCoreApplication::removeTranslator(translator);
}

QTEST_MAIN(TestMainWindowStart)
#include "test_main_window_start.moc"
