// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The folder navigation commands of the main window: the change-directory dialog, the
// system-folder menu in its three modes, the folder picker and the target folder opened
// in the file manager, and the network-location dialogs over a stand-in for gio.

#include "fake_programs.h"
#include "test_main_window_fixture.h"

#include "platform/mounts.h"
#include "window/frm_cd.h"
#include "window/gio_mount.h"
#include "window/network_dialog.h"
#include "window/source_browser.h"

#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QUrl>

namespace {

// Drives the navigation commands of a loaded main window, and the network dialogs on their own,
// then compares the folder, file and drive lists and the target box with what the command should
// leave. A modal dialog or popup menu holds up the call that opens it, so the helper that answers
// it has to exist before the command is triggered; its timer fires while that call is waiting.
// FakePrograms puts scripts in place of xdg-open and gio, and the tests read back the arguments
// these recorded. As the scripts are separate processes, their results are mostly awaited with the
// QTRY macros.
bool OnTop(const QWidget& window) {
    return window.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

// Adds to the main window a known starting point: the folder list stands on "source", which holds
// one subfolder. The tests measure a move, or the lack of one, against folder. Both members use
// env, which is ready by then because the base is constructed first.
struct NavigationFixture : MainWindowFixture {
    QString folder = env.makeFolder("source");
    QString record = env.root() + "/opened.txt";

    NavigationFixture() {
        QDir(folder).mkdir("sub");
        Load();
        // Done after Load, because the load settles the folder list on a start folder of its own.
        QVERIFY(folders()->setPath(folder));
    }

    DriveList* drives() const { return Find<DriveList>("Drive1"); }
    FolderList* folders() const { return Find<FolderList>("Dir1"); }
    FileList* files() const { return Find<FileList>("File1"); }
    QLineEdit* target() const { return Find<QLineEdit>("Text1"); }
    // Sets the option directly instead of through the menu item, then has the window apply it.
    // Tests that use it check with OnTop that the flag is off while a dialog is open and on again
    // afterwards.
    void SetOnTop() {
        window->options().OnTop = true;
        window->ontopf(0);
    }
    // The folders the file manager was asked to open, in the order they were asked.
    QStringList Opened() const {
        QStringList folders;
        for (const QString& line : RecordedLines(record))
            folders << QDir::cleanPath(QUrl(line).toLocalFile());
        return folders;
    }
};

// Chooses an item of a menu once the menu has popped up, and keeps the window's
// folderMenuMode as the item's command saw it.
class MenuChoice {
  public:
    // Polls every 5 ms, as the menu appears only after the click that follows this constructor.
    // The window, menu and item are kept by reference or pointer and have to outlive this object.
    MenuChoice(FrmBC& window, QMenu* menu, QAction* item) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this, &window, menu, item] {
            if (!menu->isVisible()) return;
            timer_.stop();
            // folderMenuMode is back at 0 once the menu has closed, so it has to be read while the
            // item is being triggered. With timer_ as its context the connection ends with this
            // object, so a later MenuChoice can use the same item.
            QObject::connect(item, &QAction::triggered, &timer_,
                             [this, &window] { modeSeen = window.folderMenuMode; });
            item->trigger();
            // Triggering an action from code does not close the popup it sits in; without this the
            // call that opened the menu would go on waiting.
            menu->hide();
        });
        timer_.start();
    }
    // None of the modes 0, 1 and 2, so a menu that never opened fails the check.
    int modeSeen = -1;

  private:
    QTimer timer_;
};

// Answers the change-directory dialog: types the text and presses Ok, or presses Cancel.
struct ChangeDirectoryAnswer {
    QString title, label, ok, cancel;
    // Starts as true so that a dialog that never opened cannot pass as one that lifted the flag.
    bool onTopMeanwhile = true;
    // Declared last: members are constructed in this order, so the fields the callback fills exist
    // before the timer starts.
    DialogAnswer<FrmCD> answer;

    ChangeDirectoryAnswer(FrmBC& window, const QString& typed, bool pressOk)
        : answer([this, &window, typed, pressOk](FrmCD* dialog) {
              // Everything is read before the click, which ends the dialog.
              title = dialog->windowTitle();
              label = dialog->findChild<QLabel*>("Label1")->text();
              auto* okButton = dialog->findChild<QPushButton*>("Command1");
              auto* cancelButton = dialog->findChild<QPushButton*>("Command2");
              ok = okButton->text();
              cancel = cancelButton->text();
              onTopMeanwhile = OnTop(window);
              // The default button is the one that Enter presses, so typing a folder and pressing
              // Enter goes there.
              QVERIFY(okButton->isDefault());
              dialog->findChild<QLineEdit*>("Text1")->setText(typed);
              (pressOk ? okButton : cancelButton)->click();
          }) {}
};

// A listing in the form printed by "gio mount -l", with the cases that matter to the parser: a
// drive that is no mount, indented detail lines, a mount of a local disk, and one share listed
// twice.
const char kListing[] =
    "Drive(0): QEMU HARDDISK\n"
    "  Type: GProxyDrive (GProxyVolumeMonitorUDisks2)\n"
    "Mount(0): share on host -> smb://host/share/\n"
    "  Type: GDaemonMount\n"
    "Mount(1): disk -> file:///media/u/disk\n"
    "Mount(2): u on srv -> sftp://u@srv/\n"
    "Mount(3): share on host -> smb://host/share/\n";

}  // namespace

// For a test with a _data partner Qt Test calls the function once for each row, and the fixture is
// a local variable, so every row starts from a new window. Tests that need only a dialog build a
// bare TestEnv and load no window.
class TestNavigation : public QObject {
    Q_OBJECT
  private slots:
    void changeDirectory_data();
    void changeDirectory();
    void systemFolderMenuModes_data();
    void systemFolderMenuModes();
    void startNamesUserFoldersWithoutCreating_data();
    void startNamesUserFoldersWithoutCreating();
    void missingNewFilesFolder();
    void folderPicker_data();
    void folderPicker();
    void folderPickerNotForBlankBox_data();
    void folderPickerNotForBlankBox();
    void openTargetFolder();
    void gioArguments();
    void networkAddresses_data();
    void networkAddresses();
    void networkLocationsFromListing();
    void gvfsFolderIsADrive();
    void connectWithoutGio();
    void connectWithFailingGio();
    void connectAnswersGioQuestions();
    void wrongPasswordEndsTheConnect();
    void connectRefusesNoAddress();
    void disconnectOffersMountedLocations();
    void networkDialogsFromTheMenu_data();
    void networkDialogsFromTheMenu();
};

// An empty third column covers three reasons for staying put: a folder that does not exist, no
// text, and Cancel after a valid folder was typed.
void TestNavigation::changeDirectory_data() {
    QTest::addColumn<QString>("typed");  // "@" stands for the test's folder
    QTest::addColumn<bool>("pressOk");
    QTest::addColumn<QString>("opened");  // "" for: the folder list stays
    QTest::newRow("absolute") << "@/sub" << true << "@/sub";
    QTest::newRow("relative to the open folder") << "sub" << true << "@/sub";
    QTest::newRow("up from the open folder") << ".." << true << "@/..";
    QTest::newRow("home folder") << "~/inhome" << true << "~/inhome";
    QTest::newRow("no such folder") << "@/missing" << true << "";
    QTest::newRow("empty") << "" << true << "";
    QTest::newRow("cancel") << "@/sub" << false << "";
}

void TestNavigation::changeDirectory() {
    QFETCH(QString, typed);
    QFETCH(bool, pressOk);
    QFETCH(QString, opened);
    NavigationFixture f;
    QDir(f.env.home()).mkdir("inhome");
    // Turns the shorthand of the rows into real paths. With the folder at /t/source, "@/sub" gives
    // /t/source/sub, and "@/.." is folded to /t.
    const auto expand = [&](QString text) {
        if (text.startsWith('@')) text = f.folder + text.mid(1);
        if (text.startsWith('~')) text = f.env.home() + text.mid(1);
        return QDir::cleanPath(text);
    };
    f.SetOnTop();
    // Only "@" is replaced before typing, as it means something to this test alone. "~/inhome",
    // "sub" and ".." reach the dialog as they stand, so it is the program that has to resolve
    // them.
    ChangeDirectoryAnswer answer(*f.window, typed.startsWith('@') ? expand(typed) : typed, pressOk);
    f.Action("mnuCD")->trigger();
    QVERIFY(answer.answer.opened());
    QCOMPARE(answer.title, QString("Сменить каталог"));
    QCOMPARE(answer.label, QString("Введите имя папки для быстрого перехода"));
    QCOMPARE(answer.ok, QString("Ok"));
    QCOMPARE(answer.cancel, QString("Cancel"));
    QVERIFY(!answer.onTopMeanwhile);
    // The flag has to come back whichever way the dialog ended, Cancel included.
    QVERIFY(OnTop(*f.window));

    const QString expected = opened.isEmpty() ? f.folder : expand(opened);
    QCOMPARE(f.folders()->path(), expected);
    QCOMPARE(f.files()->path(), expected);
    // The three lists move together: a new folder also selects the drive it lies on.
    QCOMPARE(f.drives()->drive(), platform::DriveOf(expected));
}

void TestNavigation::systemFolderMenuModes_data() {
    QTest::addColumn<QString>("from");
    QTest::newRow("File menu opens in the file manager") << "menu";
    QTest::newRow("Copy to label fills the target box") << "Label1";
    QTest::newRow("right click on the folder list moves the browser") << "Dir1";
}

// One menu item does three different things, chosen by folderMenuMode: 0 opens the folder in the
// file manager, 1 puts its name into the target box, 2 moves the folder list to it. Each branch
// also checks that the other two effects did not happen.
void TestNavigation::systemFolderMenuModes() {
    QFETCH(QString, from);
    NavigationFixture f;
    FakePrograms fakes(f.env.root() + "/bin");
    fakes.AddRecorder("xdg-open", f.record);
    QAction* documents = f.Action("mnuFold1");
    // The item carries its folder as data, with a trailing "/". The target box takes that text
    // unchanged, while the lists report the path without it, hence cleanPath in their checks.
    const QString chosen = documents->data().toString();
    QVERIFY(chosen.endsWith('/'));
    // The start only names the folder; choosing it creates it.
    QVERIFY(!QFileInfo::exists(chosen));
    const QString targetBefore = f.target()->text();

    if (from == "menu") {
        documents->trigger();
        QVERIFY(QFileInfo(chosen).isDir());
        // xdg-open runs as a process of its own, so its record may appear some time after trigger
        // returns.
        QTRY_COMPARE(f.Opened(), QStringList{QDir::cleanPath(chosen)});
        QCOMPARE(f.target()->text(), targetBefore);
        QCOMPARE(f.folders()->path(), f.folder);
        return;
    }
    MenuChoice choice(*f.window, f.Menu("mnuOSF"), documents);
    if (from == "Label1")
        QTest::mouseClick(f.Widget("Label1"), Qt::LeftButton);
    else
        QTest::mousePress(f.folders()->viewport(), Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
    QCOMPARE(choice.modeSeen, from == "Label1" ? 1 : 2);
    // The mode must not outlast the popup, or the next choice from the File menu would fill the
    // box or move the list instead of opening the folder.
    QCOMPARE(f.window->folderMenuMode, 0);
    QVERIFY(QFileInfo(chosen).isDir());
    if (from == "Label1") {
        QCOMPARE(f.target()->text(), chosen);
        QCOMPARE(f.folders()->path(), f.folder);
    } else {
        QCOMPARE(f.target()->text(), targetBefore);
        QCOMPARE(f.folders()->path(), QDir::cleanPath(chosen));
        QCOMPARE(f.files()->path(), QDir::cleanPath(chosen));
        QCOMPARE(f.drives()->drive(), platform::DriveOf(chosen));
    }
    // Neither popup mode may start the file manager.
    QVERIFY(RecordedLines(f.record).isEmpty());
}

// The four items lie in different places below the test's root: the home, config and data folders.
// The trailing "/" belongs to the expected value, because the item's data is compared as it
// stands.
void TestNavigation::startNamesUserFoldersWithoutCreating_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("below");  // the folder below the test's root
    QTest::newRow("documents") << "mnuFold1"
                               << "home/Documents/";
    QTest::newRow("startup") << "mnuFold4"
                             << "config/autostart/";
    QTest::newRow("shared documents") << "mnuFold7"
                                      << "home/Public/";
    QTest::newRow("fonts") << "mnuFold14"
                           << "data/fonts/";
}

// A start creates only what the program uses at once; the menu names the user folders,
// and the one chosen in the file manager's mode is created then.
void TestNavigation::startNamesUserFoldersWithoutCreating() {
    QFETCH(QString, item);
    QFETCH(QString, below);
    NavigationFixture f;
    FakePrograms fakes(f.env.root() + "/bin");
    fakes.AddRecorder("xdg-open", f.record);
    QAction* folder = f.Action(qPrintable(item));
    const QString path = f.env.root() + "/" + below;
    // Compared before the item is triggered: the window has to know the name from the start, while
    // the folder itself appears only on choice.
    QCOMPARE(folder->data().toString(), path);
    QVERIFY(folder->isVisible());
    QVERIFY(!QFileInfo::exists(path));
    folder->trigger();
    QVERIFY(QFileInfo(path).isDir());
    QTRY_COMPARE(f.Opened(), QStringList{QDir::cleanPath(path)});
}

// Item 0 names the default target folder whether it exists or not: the folder list keeps
// its place, the target box takes the name.
void TestNavigation::missingNewFilesFolder() {
    NavigationFixture f;
    QAction* newFiles = f.Action("mnuFold0");
    const QString path = newFiles->data().toString();
    QCOMPARE(path, f.env.home() + "/newfiles");
    QVERIFY(!QFileInfo::exists(path));
    {
        // The inner block ends the first MenuChoice before the second one is set up on the same
        // menu and item.
        MenuChoice choice(*f.window, f.Menu("mnuOSF"), newFiles);
        QTest::mousePress(f.folders()->viewport(), Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
        QCOMPARE(choice.modeSeen, 2);
    }
    QCOMPARE(f.folders()->path(), f.folder);
    // After a first start the box already holds this very path, so without clearing it the check
    // below would pass even if the click did nothing.
    f.target()->clear();
    MenuChoice choice(*f.window, f.Menu("mnuOSF"), newFiles);
    QTest::mouseClick(f.Widget("Label1"), Qt::LeftButton);
    QCOMPARE(f.target()->text(), path);
    // Unlike the documents item, this one creates no folder in either mode.
    QVERIFY(!QFileInfo::exists(path));
}

void TestNavigation::folderPicker_data() {
    QTest::addColumn<bool>("choose");
    QTest::newRow("chosen folder goes into the box") << true;
    QTest::newRow("cancel changes nothing") << false;
}

// The picker opens on the folder named in the target box. Accepting puts the new folder into the
// box; rejecting leaves the old text there.
void TestNavigation::folderPicker() {
    QFETCH(bool, choose);
    NavigationFixture f;
    f.SetOnTop();
    const QString other = f.env.makeFolder("other");
    f.target()->setText(f.folder);
    QString title, openedOn;
    bool onTopMeanwhile = true;
    DialogAnswer<QFileDialog> answer([&](QFileDialog* dialog) {
        title = dialog->windowTitle();
        openedOn = dialog->directory().absolutePath();
        onTopMeanwhile = OnTop(*f.window);
        if (!choose) return dialog->reject();
        // Nothing is selected inside the dialog, so the folder it shows counts as the one chosen.
        dialog->setDirectory(other);
        // accept is protected in QFileDialog but public in QDialog. It is virtual, so the call
        // through the base pointer still runs the file dialog's own version.
        static_cast<QDialog*>(dialog)->accept();
    });
    QTest::mouseClick(f.Widget("Image1"), Qt::LeftButton);
    QVERIFY(answer.opened());
    QCOMPARE(title, QString("Выберите папку"));
    QCOMPARE(openedOn, f.folder);
    QVERIFY(!onTopMeanwhile);
    QVERIFY(OnTop(*f.window));
    QCOMPARE(f.target()->text(), choose ? other : f.folder);
}

void TestNavigation::folderPickerNotForBlankBox_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("blanks") << "   ";
}

// With no folder to start from, the click on Image1 opens nothing. Text made only of blanks counts
// as empty, yet it stays in the box as typed.
void TestNavigation::folderPickerNotForBlankBox() {
    QFETCH(QString, text);
    NavigationFixture f;
    f.target()->setText(text);
    // Expected to stay idle. If a picker did open, this would close it, so the test fails at the
    // check instead of hanging in the dialog.
    DialogAnswer<QFileDialog> answer([](QFileDialog* dialog) { dialog->reject(); });
    QTest::mouseClick(f.Widget("Image1"), Qt::LeftButton);
    QVERIFY(!answer.opened());
    QCOMPARE(f.target()->text(), text);
}

// The target folder opens in the file manager; an empty box opens the root. Text that is
// no folder on disk (an address, a file) is handed to nobody.
void TestNavigation::openTargetFolder() {
    NavigationFixture f;
    FakePrograms fakes(f.env.root() + "/bin");
    fakes.AddRecorder("xdg-open", f.record);
    WriteTestFile(f.folder + "/tool.sh", "#!/bin/sh\n");
    // Of these five texts only the last two lead to an open: the existing folder, and the empty
    // text, which stands for "/". The address, the script file and the missing path must leave no
    // record.
    for (const QString& text : {QString("https://example.com/"), f.folder + "/tool.sh",
                                f.folder + "/missing", f.folder, QString()}) {
        f.target()->setText(text);
        QTest::mouseClick(f.Widget("Image3"), Qt::LeftButton);
    }
    QTRY_COMPARE(f.Opened().size(), 2);
    QStringList opened = f.Opened();
    // The two programs run side by side and may write their lines in either order, so the record
    // is sorted before comparing.
    opened.sort();
    QCOMPARE(opened, (QStringList{"/", f.folder}));
}

void TestNavigation::gioArguments() {
    // The "--" ends gio's options, so whatever follows is taken as an address even if it starts
    // with "-".
    QCOMPARE(GioMount::ConnectArguments("smb://host/share"),
             (QStringList{"mount", "--", "smb://host/share"}));
    QCOMPARE(GioMount::DisconnectArguments("smb://host/share/"),
             (QStringList{"mount", "-u", "--", "smb://host/share/"}));
    QCOMPARE(GioMount::ListArguments(), (QStringList{"mount", "-l"}));
}

void TestNavigation::networkAddresses_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("network");
    QTest::newRow("smb share") << "smb://host/share" << true;
    QTest::newRow("sftp with user") << "sftp://u@host/" << true;
    QTest::newRow("ftp") << "ftp://ftp.example.org/pub" << true;
    QTest::newRow("local file") << "file:///etc" << false;
    QTest::newRow("option of gio") << "-u" << false;
    QTest::newRow("no scheme") << "host/share" << false;
    QTest::newRow("no host") << "smb:///share" << false;
    QTest::newRow("empty") << "" << false;
}

void TestNavigation::networkAddresses() {
    QFETCH(QString, text);
    QFETCH(bool, network);
    QCOMPARE(GioMount::IsNetworkAddress(text), network);
}

void TestNavigation::networkLocationsFromListing() {
    QCOMPARE(GioMount::NetworkLocations(kListing),
             (QStringList{"smb://host/share/", "sftp://u@srv/"}));
    QCOMPARE(GioMount::NetworkLocations(""), QStringList());
}

// Locations connected through gio appear below the GVfs folder, which the drive list
// shows as a drive.
void TestNavigation::gvfsFolderIsADrive() {
    // The second field of a mount table line is the folder it is mounted on. "/" comes first in
    // the result although this table has no line for it.
    QCOMPARE(
        platform::DrivesFromMountTable("gvfsd-fuse /run/user/1000/gvfs fuse.gvfsd-fuse rw 0 0\n"),
        (QStringList{"/", "/run/user/1000/gvfs"}));
}

void TestNavigation::connectWithoutGio() {
    TestEnv env;
    // With Path::Only no gio may be found, even on a machine that has one installed.
    FakePrograms fakes(env.makeFolder("empty-bin"), FakePrograms::Path::Only);
    NetworkDialog dialog(NetworkDialog::Kind::Connect, nullptr);
    dialog.findChild<QLineEdit*>("Text1")->setText("smb://host/share");
    dialog.findChild<QPushButton*>("Command1")->click();
    // Checked without waiting: the failure to start has to be on show by the time click returns.
    QVERIFY2(dialog.statusText().contains("gio не найдена"), qPrintable(dialog.statusText()));
    QVERIFY(dialog.result() != QDialog::Accepted);
    // The button has to be usable again after a failure, so the user can correct the address and
    // retry in the same dialog.
    QVERIFY(dialog.findChild<QPushButton*>("Command1")->isEnabled());
}

void TestNavigation::connectWithFailingGio() {
    TestEnv env;
    FakePrograms fakes(env.makeFolder("bin"));
    // Writes its message to the error output and exits with 2. The dialog has to show that text as
    // it is and stay open.
    fakes.Add("gio", "echo 'gio: smb://host/share/: Failed to mount Windows share' >&2; exit 2");
    NetworkDialog dialog(NetworkDialog::Kind::Connect, nullptr);
    dialog.findChild<QLineEdit*>("Text1")->setText("smb://host/share");
    dialog.findChild<QPushButton*>("Command1")->click();
    QTRY_COMPARE(dialog.statusText(),
                 QString("gio: smb://host/share/: Failed to mount Windows share"));
    QVERIFY(dialog.result() != QDialog::Accepted);
    QVERIFY(dialog.findChild<QPushButton*>("Command1")->isEnabled());
}

// The user name and password reach gio on its input, as answers to its questions; the
// command line holds only the address.
void TestNavigation::connectAnswersGioQuestions() {
    TestEnv env;
    const QString args = env.root() + "/args.txt", answers = env.root() + "/answers.txt";
    FakePrograms fakes(env.makeFolder("bin"));
    // This gio first records its arguments, then asks three questions. The prompts end without a
    // line break and each read blocks, so the dialog has to recognise a question from an
    // unfinished line and answer before the next one appears.
    fakes.Add("gio", "printf '%s\\n' \"$@\" > '" + QFile::encodeName(args) +
                         "'\n"
                         "printf 'Authentication Required\\nEnter user and password:\\n'\n"
                         "printf 'User [root]: '; read u\n"
                         "printf 'Domain [WORKGROUP]: '; read d\n"
                         "printf 'Password: '; read p\n"
                         "printf '%s|%s|%s\\n' \"$u\" \"$d\" \"$p\" > '" +
                         QFile::encodeName(answers) + "'");
    NetworkDialog dialog(NetworkDialog::Kind::Connect, nullptr);
    // The blanks around the address must be gone from the recorded arguments, while the blank
    // inside the password below has to reach gio untouched.
    dialog.findChild<QLineEdit*>("Text1")->setText("  smb://host/share ");
    dialog.findChild<QLineEdit*>("Text2")->setText("alice");
    dialog.findChild<QLineEdit*>("Text3")->setText("se cret");
    QCOMPARE(dialog.findChild<QLineEdit*>("Text3")->echoMode(), QLineEdit::Password);
    dialog.findChild<QPushButton*>("Command1")->click();
    // Accepted means that gio has finished, so both record files are complete and can be read
    // without waiting.
    QTRY_COMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(RecordedLines(args), (QStringList{"mount", "--", "smb://host/share"}));
    // User, domain and password, parted by "|". The dialog is given no domain here, so that
    // question is answered with an empty line.
    QCOMPARE(RecordedLines(answers), QStringList{"alice||se cret"});
}

// A question asked again (a wrong password) closes gio's input, so gio gives up instead
// of waiting for ever.
void TestNavigation::wrongPasswordEndsTheConnect() {
    TestEnv env;
    FakePrograms fakes(env.makeFolder("bin"));
    // The first read gets its line. The second finds the input closed, fails, and the script exits
    // with 1. If the dialog answered again the script would succeed, and if it left the input open
    // the script would wait until the check runs out of time.
    fakes.Add("gio",
              "printf 'Password: '; read p\n"
              "printf 'Password: '; read p || { echo 'gio: aborted' >&2; exit 1; }\n");
    NetworkDialog dialog(NetworkDialog::Kind::Connect, nullptr);
    dialog.findChild<QLineEdit*>("Text1")->setText("smb://host/share");
    dialog.findChild<QPushButton*>("Command1")->click();
    QTRY_COMPARE(dialog.statusText(), QString("gio: aborted"));
    QVERIFY(dialog.result() != QDialog::Accepted);
}

void TestNavigation::connectRefusesNoAddress() {
    TestEnv env;
    const QString args = env.root() + "/args.txt";
    FakePrograms fakes(env.makeFolder("bin"));
    fakes.AddRecorder("gio", args);
    NetworkDialog dialog(NetworkDialog::Kind::Connect, nullptr);
    // An empty text, an option of gio and an address without a scheme are all refused inside the
    // dialog, which stays open and asks for an address.
    for (const char* text : {"", "-u", "host/share"}) {
        dialog.findChild<QLineEdit*>("Text1")->setText(text);
        dialog.findChild<QPushButton*>("Command1")->click();
        QVERIFY(dialog.statusText().startsWith("Введите адрес"));
    }
    // An empty record shows that gio was not even started for these texts.
    QVERIFY(RecordedLines(args).isEmpty());
    QVERIFY(dialog.result() != QDialog::Accepted);
}

void TestNavigation::disconnectOffersMountedLocations() {
    TestEnv env;
    const QString args = env.root() + "/args.txt";
    WriteTestFile(env.root() + "/listing.txt", kListing);
    FakePrograms fakes(env.makeFolder("bin"));
    // One script plays both parts: called with "mount -l" it prints the listing, otherwise it
    // records its arguments. The listing is printed with a read loop, so the script needs no other
    // program on its path.
    fakes.Add("gio", "if [ \"$2\" = -l ]; then while IFS= read -r l; do echo \"$l\"; done < '" +
                         QFile::encodeName(env.root()) + "/listing.txt'; exit 0; fi\n" +
                         "printf '%s\\n' \"$@\" > '" + QFile::encodeName(args) + "'");
    NetworkDialog dialog(NetworkDialog::Kind::Disconnect, nullptr);
    auto* locations = dialog.findChild<QListWidget*>("List1");
    // Read right after construction, so the dialog has to fetch the locations before its
    // constructor returns. The two rows are those networkLocationsFromListing expects.
    QCOMPARE(locations->count(), 2);
    QCOMPARE(locations->item(0)->text(), QString("smb://host/share/"));
    locations->setCurrentRow(1);
    dialog.findChild<QPushButton*>("Command1")->click();
    QTRY_COMPARE(dialog.result(), int(QDialog::Accepted));
    // The address goes back to gio exactly as it was listed, trailing "/" included.
    QCOMPARE(RecordedLines(args), (QStringList{"mount", "-u", "--", "sftp://u@srv/"}));

    // Nothing mounted, or no gio at all: nothing to choose.
    FakePrograms none(env.makeFolder("empty-bin"), FakePrograms::Path::Only);
    NetworkDialog empty(NetworkDialog::Kind::Disconnect, nullptr);
    QCOMPARE(empty.findChild<QListWidget*>("List1")->count(), 0);
    // Without a location to choose the button stays off, so gio cannot be called with no address.
    QVERIFY(!empty.findChild<QPushButton*>("Command1")->isEnabled());
}

void TestNavigation::networkDialogsFromTheMenu_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("title");
    QTest::newRow("map") << "mnuND"
                         << "Подключить сетевой диск";
    QTest::newRow("disconnect") << "mnuUND"
                                << "Отключить сетевой диск";
}

void TestNavigation::networkDialogsFromTheMenu() {
    QFETCH(QString, item);
    QFETCH(QString, title);
    NavigationFixture f;
    // Both dialogs have to open even without gio, and this keeps the mounts of the machine running
    // the test out of the list.
    FakePrograms none(f.env.makeFolder("empty-bin"), FakePrograms::Path::Only);
    f.SetOnTop();
    QString shownTitle;
    bool onTopMeanwhile = true;
    DialogAnswer<NetworkDialog> answer([&](NetworkDialog* dialog) {
        shownTitle = dialog->windowTitle();
        onTopMeanwhile = OnTop(*f.window);
        dialog->reject();
    });
    f.Action(item.toLatin1().constData())->trigger();
    QVERIFY(answer.opened());
    QCOMPARE(shownTitle, title);
    QVERIFY(!onTopMeanwhile);
    QVERIFY(OnTop(*f.window));
    // A rejected dialog must leave the drive list on the drive of the open folder.
    QCOMPARE(f.drives()->drive(), platform::DriveOf(f.folder));
}

// Widgets need a QApplication; the main function made here creates it before the first test runs.
QTEST_MAIN(TestNavigation)
#include "test_navigation.moc"
