// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "app/app_context.h"
#include "app/options.h"
#include "app/settings_store.h"
#include "app/status_log.h"
#include "engine/copy_state.h"
#include "engine/speed_records.h"

#include <QMainWindow>
#include <QMessageBox>
#include <functional>

class DriveList;
class FileList;
class FolderList;
class FootballField;
class GamePanels;
class JobList;
class JobListView;
class PendingJobStore;
class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTimer;
class TrayIcon;
class WindowCopyHost;
class RunNotices;

// The main window: source browser, job list, target box, Copy and Add buttons, status
// line with its progress bar, the menus and the hidden panels of the waiting game.
// Closing it ends the program.
class FrmBC : public QMainWindow, public StatusLine {
    Q_OBJECT
  public:
    // Creates the window (its Initialize: title "Ferrymax " + version). The pending-job
    // store has been loaded by the program start and outlives the window.
    FrmBC(const AppContext& context, PendingJobStore& store, QWidget* parent = nullptr);
    ~FrmBC() override;

    // The load sequence, with the program's arguments as one text; shows the window.
    void Load(const QString& commandLine);
    // The same with the arguments one by one, as the program receives them.
    void Load(const QStringList& arguments);
    // What ends the program once the window has unloaded. The program start leaves at
    // once; without one the window only closes.
    void SetProgramEnd(std::function<void()> end) { programEnd_ = std::move(end); }

    // StatusLine: the caption of Label2, repeated as its tooltip.
    void SetStatusCaption(const QString& text) override;

    // Dock mode (true: the job list in place of the source browser) or standard mode.
    void dockable(bool on);
    // 1: always on top; 2: not on top; any other value: on top as the OnTop option says.
    void ontopf(int mode);

    // The tray icon: the tip during a copy (nothing while "Minimize to tray" is off), and
    // the window brought back, normal size and in front of the others, by a click on it.
    void RefreshIcon(const QString& text);
    void RestoreFromTray();
    TrayIcon& trayIcon() { return *tray_; }
    RunNotices& runNotices() { return *notices_; }

    // Block size and refresh interval of the item at position 1..6 of "Block size".
    void SelectBlockSize(int position);
    void LoadSettings();
    void SaveSettings();

    JobList& jobs() { return *jobs_; }
    CopyState& copyState() { return copyState_; }
    Options& options() { return options_; }
    StatusLog& statusLog() { return statusLog_; }
    SpeedRecords& speedRecords() { return speedRecords_; }
    const AppContext& context() const { return context_; }

    // Set by directive lines and read by the load.
    bool BreakOn = false;
    bool CopyOn = false;
    bool CloseOn = false;
    QString NewBlock;

    // Flags of the load and of the folder commands.
    bool startedFromSendTo = false;
    bool closeAfterRun = false;
    // The program's exit status when it ends: 2 when it ends by itself after a run that
    // left one of its jobs uncopied, else 0.
    int exitStatus = 0;
    bool folderMode = false;
    int folderMenuMode = 0;
    QString directiveFile;   // the directive file named on the command line
    QStringList arguments_;  // the program's arguments one by one, when Load was given them

    // The folder scan: the root's path length with its trailing "/" and the root's own
    // name (0 and "" outside a scan), and whether "break" stopped the last scan.
    qint32 scanRootLength = 0;
    QString scanRootName;
    bool scanBroken = false;

    // "Add files to list" (Command2): the selected files of the file list, or in folder
    // mode every file below the open folder, become ticked rows of the job list.
    void Command2Click();
    // The selected files of the file list, ticked at the top of the job list in their
    // order in the file list.
    void AddSelectedFiles();
    // "Copy folders" (F4) and the "Normal view" link: folder mode on or off, in standard
    // mode.
    void CopyFoldersCommand();

  public slots:
    // The Copy button: the copy run of the ticked jobs into the target folder.
    void CopyRun();

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Minimising hides the window while it has an icon in the tray.
    void changeEvent(QEvent* event) override;

  private:
    // Building the window.
    void BuildControls();
    void BuildSourceBrowser(QWidget* client);
    void BuildTargetRow(QWidget* client);
    void BuildStatusLine(QWidget* client);
    void BuildGamePanels(QWidget* client);
    void BuildMenus();
    void BuildFileMenu();
    void BuildActionsMenu();
    void BuildOptionsMenu();
    void BuildHelpMenu();
    void BuildSpeedLimitIndicator();
    void BuildPopupMenus();
    void ConnectCommands();
    void ConnectJobList();
    void ConnectFolderCommands();
    void WatchBlockSizeKey();

    // Steps of the load that belong to other parts of the program.
    void FillSystemFolderMenu();
    void ReadCommandLine(const QString& commandLine);
    void RestoreJobList();
    void AddTrayIcon();
    void RemoveTrayIcon();
    void ParseDirectiveFile();
    void SelectStartBlockSize();
    void ShowSendToState();
    void CenterOnScreen();

    // Folder mode and the folder scan.
    void ApplyFolderModeLayout();
    void ScanFolderTree();
    // The controls that could start other work are disabled while a scan runs.
    void EnableDuringScan(bool enabled);
    void BreakFolderScan();

    // The source browser: the three lists following each other, their keys and pop-up
    // menus, "File information" and "Refresh".
    void BindSourceBrowser();
    void Drive1Change();
    void File1RightButton(const QPoint& viewportPos);
    void PrepareFileMenu();
    void FileInformation();
    void RefreshLists();

    // Folder navigation: "Change directory...", the system-folder menu in its three modes,
    // the folder picker, the target folder in the file manager, network locations.
    void BindNavigation();
    void PopUpSystemFolders(int mode, const QPoint& globalPos);
    void OpenSystemFolder(const QString& folder);
    void ChangeDirectory();
    void PickTargetFolder();
    void OpenTargetFolder();
    void ShowNetworkDialog(bool connecting);

    // The waiting game: the invitation timer, "Да" and "new game", "Нет", "close".
    void BindGame();
    void Timer98Tick();
    void StartGame();
    void DeclineGame();

    // The unload: the copy stops, the settings are saved, the program ends.
    void Unload();

    // The copy run, the speed tick, the speed-limit and Top 5 commands and the tray icon.
    friend class WindowCopyHost;
    void BindCopyRun();
    void SetSpeedLimit();
    void ShowTop5();

    // Option commands.
    void ApplyHiddenFiles();
    // The menu command: selects the default action and saves all settings.
    void SetDefaultAction(int action);
    // Selects it without a save ("setdefaultaction" of a directive file): the next save
    // stores it with the other settings.
    void SelectDefaultAction(int action);
    // An option command: flips the option and its check mark together, applies the
    // option's effect and saves all settings.
    void ToggleOption(bool& option, QAction* item, const std::function<void()>& effect = {});
    void SaveBlockSizeAsDefault();
    void ToggleSendToEntry(bool checkedNow);
    void PopUpBlockSizeMenu();

    // Job-list commands.
    void DeleteFromList();
    void QuickAdd();
    void SelectJobsByPattern(bool value);
    void SelectFilesByPattern(bool value);
    void ToggleDockMode();
    void ShowJobListMenu(const QPoint& globalPos);

    // Help and modules.
    void CopyPartOfFile();
    void ViewReport();
    // "About...": the About window, modal, with the window out of the top-most layer.
    void ShowAbout();

    // The top-most state told to the window manager again.
    void RestateTopMost();

    // Input box and message box, with the window out of the top-most layer meanwhile.
    // The input box gives "" when cancelled.
    QString InputBox(const QString& prompt, const QString& title, const QString& answer = {});
    void MessageBox(QMessageBox::Icon icon, const QString& title, const QString& text);

    AppContext context_;
    PendingJobStore& store_;
    SettingsStore settings_;
    StatusLog statusLog_;
    Options options_;
    CopyState copyState_;
    SpeedRecords speedRecords_;
    JobList* jobs_;
    std::function<void()> programEnd_;
    WindowCopyHost* copyHost_ = nullptr;
    TrayIcon* tray_ = nullptr;
    RunNotices* notices_ = nullptr;
    bool restoringFromTray = false;
    FootballField* field_ = nullptr;
    GamePanels* panels_ = nullptr;

    // Controls, named as the window's design names them.
    DriveList* Drive1 = nullptr;
    FolderList* Dir1 = nullptr;
    FileList* File1 = nullptr;
    JobListView* List1 = nullptr;
    QLabel* Label4 = nullptr;
    QPushButton* cmdBr = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* Text1 = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Image3 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QFrame* Line1 = nullptr;
    QFrame* Line99 = nullptr;
    QTimer* Timer99 = nullptr;
    QTimer* Timer98 = nullptr;
    QFrame* Picture1 = nullptr;
    QFrame* Picture2 = nullptr;
    QFrame* picSoc = nullptr;

    // Menus and the items the window's own commands use.
    QMenu* mnuFile = nullptr;
    QMenu* mnuOSF = nullptr;
    QMenu* mnuAct = nullptr;
    QMenu* mnuMo = nullptr;
    QMenu* mnuOpt = nullptr;
    QMenu* mnuDA = nullptr;
    QMenu* mnuNBL = nullptr;
    QMenu* mnuHelp = nullptr;
    QMenu* mnuC = nullptr;
    QMenu* mnuC2 = nullptr;
    QAction* mnuCF = nullptr;
    QAction* mnuCD = nullptr;
    QAction* mnuFold[15] = {};
    QAction* mnuND = nullptr;
    QAction* mnuUND = nullptr;
    QAction* mnuDEEa = nullptr;
    QAction* mnuQ = nullptr;
    QAction* mnuDock = nullptr;
    QAction* mnuSL = nullptr;
    QAction* mnuRef = nullptr;
    QAction* mnuRep = nullptr;
    QAction* mnuFI = nullptr;
    QAction* mnuMo1 = nullptr;
    QAction* mnuOp1 = nullptr;
    QAction* mnuOp3 = nullptr;
    QAction* mnuLDM = nullptr;
    QAction* mnuOp2 = nullptr;
    QAction* mnuOp4 = nullptr;
    QAction* mnuOp6 = nullptr;
    QAction* mnuST = nullptr;
    QAction* mnuDEE = nullptr;
    QAction* mnuVer = nullptr;
    QAction* mnuo5[5] = {};  // position 1 is the separator
    QAction* mnuNN[7] = {};  // positions 1..6
    QAction* mnuSNN = nullptr;
    QAction* mnuHlp = nullptr;
    QAction* mtop5 = nullptr;
    QAction* mnuAbout = nullptr;
    QAction* mnuIndicSL = nullptr;
    QAction* mnuSTST = nullptr;
    QAction* mnuDele = nullptr;
    QAction* mnuCL = nullptr;
    QAction* mnuRC = nullptr;
    QAction* mnuSBP = nullptr;
    QAction* mnuDBP = nullptr;
    QAction* mnuC21 = nullptr;
    QAction* mnuC22 = nullptr;
    QAction* mnuC23 = nullptr;
    QAction* mnuS1 = nullptr;
    QAction* mnuS2 = nullptr;
    QAction* mnuS3 = nullptr;
};
