// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The menu tree of the main window with its design captions, shortcuts and check items,
// and the binding of the window's own commands. Load replaces many captions with the
// Russian ones.

#include "frm_bc.h"

#include "app/help_page.h"
#include "app/settings.h"
#include "jobs/job_list.h"
#include "window/job_list_view.h"
#include "window/language_ru.h"
#include "window/source_browser.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

namespace {

// Creates the menus and actions of the main window, keeps the pointers in members and ties the
// commands to their handlers. Small helpers make an entry and give it its object name in one step,
// and the Build methods fill the menus with them. ConnectCommands reads the pointers those methods
// store, so it has to run after BuildMenus. The folder entries and the network commands get their
// handlers in BindNavigation instead, which takes the folder from the data stored with the entry.
QAction* Item(QMenu* menu, const char* name, const QString& caption,
              const QKeySequence& shortcut = QKeySequence()) {
    QAction* item = menu->addAction(caption);
    item->setObjectName(QString::fromLatin1(name));
    // An empty QKeySequence, the default argument, leaves the action without a shortcut. Shortcuts
    // work across the whole window by default, so a new one must differ from those already given
    // here: when two enabled actions share a key, Qt treats the press as ambiguous and triggers
    // neither.
    item->setShortcut(shortcut);
    return item;
}

QAction* CheckItem(QMenu* menu, const char* name, const QString& caption) {
    QAction* item = Item(menu, name, caption);
    // Qt flips the mark of a checkable action itself before it emits triggered, so a handler finds
    // the mark already changed.
    item->setCheckable(true);
    return item;
}

// The action is returned because a separator can also fill an array slot, as mnuo5[1] does.
// Callers that drop the result lose nothing, since the menu owns the line.
QAction* Separator(QMenu* menu, const char* name) {
    QAction* line = menu->addSeparator();
    line->setObjectName(QString::fromLatin1(name));
    return line;
}

QMenu* SubMenu(QMenu* parent, const char* name, const QString& caption) {
    QMenu* menu = parent->addMenu(caption);
    menu->setObjectName(QString::fromLatin1(name));
    return menu;
}

QMenu* BarMenu(QMenuBar* bar, const char* name, const QString& caption) {
    QMenu* menu = bar->addMenu(caption);
    menu->setObjectName(QString::fromLatin1(name));
    return menu;
}

// A pop-up menu that is never shown in the menu bar.
QMenu* HiddenMenu(QWidget* owner, const char* name) {
    // The owner frees the menu but does not open it; that takes a call of popup or exec.
    auto* menu = new QMenu(QString::fromLatin1(name), owner);
    menu->setObjectName(QString::fromLatin1(name));
    return menu;
}

}  // namespace

// The order of the first four calls is the order of the menus on the bar, from left to right.
void FrmBC::BuildMenus() {
    BuildFileMenu();
    BuildActionsMenu();
    BuildOptionsMenu();
    BuildHelpMenu();
    BuildSpeedLimitIndicator();
    BuildPopupMenus();
}

// The last item of the bar, shown during a run under a speed limit. The Russian captions
// of the four menus leave no room for it at the end of a 354-pixel bar, where Qt would put
// it behind the bar's overflow button. It sits in a bar of its own in the bar's right
// corner instead: always on view, while a menu that no longer fits beside it (disabled
// during the run anyway) goes behind the overflow button.
void FrmBC::BuildSpeedLimitIndicator() {
    auto* corner = new QMenuBar(menuBar());
    corner->setObjectName("speedLimitBar");
    // A native bar would be handed to the platform's own menu area and could not be drawn as a
    // corner widget.
    corner->setNativeMenuBar(false);
    mnuIndicSL = new QAction("Speed Limit", menuBar());
    mnuIndicSL->setObjectName("mnuIndicSL");
    corner->addAction(mnuIndicSL);
    // The corner bar follows its one action, so code that shows the indicator only has to call
    // setVisible on mnuIndicSL. With corner as the context object the connection ends when that
    // bar is deleted.
    connect(mnuIndicSL, &QAction::visibleChanged, corner,
            [this, corner] { corner->setVisible(mnuIndicSL->isVisible()); });
    mnuIndicSL->setVisible(false);
    // A child hidden explicitly stays hidden when its window is first shown; without this the bar
    // could appear together with the window.
    corner->hide();
    menuBar()->setCornerWidget(corner, Qt::TopRightCorner);
}

void FrmBC::BuildFileMenu() {
    mnuFile = BarMenu(menuBar(), "mnuFile", "&File");
    mnuCF = CheckItem(mnuFile, "mnuCF", "Copy folders");
    // CheckItem takes no shortcut, so it is set afterwards. F4 then flips the mark just as a click
    // does.
    mnuCF->setShortcut(Qt::Key_F4);
    Separator(mnuFile, "m13");
    mnuCD = Item(mnuFile, "mnuCD", "Change &directory...", QKeySequence(Qt::CTRL | Qt::Key_D));
    Separator(mnuFile, "m11");
    mnuOSF = SubMenu(mnuFile, "mnuOSF", "Open System Folder");
    // Makes mnuFold0 to mnuFold14 with empty captions. An entry needs both a text to show and a
    // path in its data, because BindNavigation acts on the data and not on the caption; item 0
    // gets both below.
    for (int i = 0; i < 15; ++i) {
        const QByteArray name = "mnuFold" + QByteArray::number(i);
        mnuFold[i] = Item(mnuOSF, name.constData(), QString());
    }
    // Item 0 always reads the default target folder.
    const QString newFiles = DefaultTargetFolder();
    // A single & in a caption marks the access key, so a folder "R&D" has to be written "R&&D" to
    // show as "R&D". The replacement works on a copy, which keeps newFiles usable as a path.
    mnuFold[0]->setText(QString(newFiles).replace('&', "&&"));
    // The plain path, without doubled ampersands, is what OpenSystemFolder receives.
    mnuFold[0]->setData(newFiles);
    Separator(mnuFile, "m12");
    mnuND = Item(mnuFile, "mnuND", "Map &network drive...", QKeySequence(Qt::CTRL | Qt::Key_N));
    mnuUND = Item(mnuFile, "mnuUND", "D&isconnect network drive...");
    Separator(mnuFile, "m7");
    mnuDEEa = Item(mnuFile, "mnuDEEa", "Quick Add...", Qt::Key_F2);
    Separator(mnuFile, "m1");
    mnuQ = Item(mnuFile, "mnuQ", "E&xit");
}

// The letter after & is the access key while the menu is open, so it should occur once per menu:
// S, R, V, F and A are taken here, and the C of mnuMo1 counts only inside its submenu.
void FrmBC::BuildActionsMenu() {
    mnuAct = BarMenu(menuBar(), "mnuAct", "&Actions");
    mnuDock = Item(mnuAct, "mnuDock", "Switch to Dock Mode", QKeySequence(Qt::CTRL | Qt::Key_Q));
    Separator(mnuAct, "m9");
    mnuSL = Item(mnuAct, "mnuSL", "&Set speed limit...");
    Separator(mnuAct, "m3");
    mnuRef = Item(mnuAct, "mnuRef", "&Refresh", QKeySequence(Qt::CTRL | Qt::Key_R));
    mnuRep = Item(mnuAct, "mnuRep", "&View report");
    mnuFI = Item(mnuAct, "mnuFI", "&File information", Qt::Key_F3);
    Separator(mnuAct, "m4");
    mnuMo = SubMenu(mnuAct, "mnuMo", "&Advanced");
    mnuMo1 = Item(mnuMo, "mnuMo1", "&Copy Part of File...");
}

// Check items are created unchecked and this method does not read options_, so the marks match the
// settings only once they have been set from them.
void FrmBC::BuildOptionsMenu() {
    mnuOpt = BarMenu(menuBar(), "mnuOpt", "&Options");
    QMenu* view = SubMenu(mnuOpt, "mFR1", "VIEW");
    mnuOp1 = CheckItem(view, "mnuOp1", "&Minimize to tray");
    mnuOp3 = CheckItem(view, "mnuOp3", "Always on &Top");
    mnuLDM = CheckItem(view, "mnuLDM", "&Lock Dock Mode");
    QMenu* general = SubMenu(mnuOpt, "mnuFR2", "GENERAL");
    mnuOp2 = CheckItem(general, "mnuOp2", "Autostart &copying from SendTo");
    mnuOp4 = CheckItem(general, "mnuOp4", "&Autoclose after Autostart");
    mnuOp6 = CheckItem(general, "mnuOp6", "Show &hidden and system files");
    mnuST = CheckItem(general, "mnuST", "&Show 'Send To' icon");
    QMenu* errors = SubMenu(mnuOpt, "mnuFR3", "ERRORS");
    mnuDEE = CheckItem(errors, "mnuDEE", "Don't ignore errors");
    mnuVer = CheckItem(errors, "mnuVer", "Verify copies");

    mnuDA = SubMenu(mnuOpt, "mnuDA", "&Default action");
    // The index in mnuo5 carries meaning: ConnectCommands uses the kAction constants as indexes
    // and passes the same number to SetDefaultAction, so an entry moved to another slot would
    // select another action. No QActionGroup joins the four, so Qt does not clear the other marks
    // when one is chosen.
    mnuo5[0] = CheckItem(mnuDA, "mnuo5_0", "&Ask");
    mnuo5[1] = Separator(mnuDA, "mnuo5_1");
    mnuo5[2] = CheckItem(mnuDA, "mnuo5_2", "&Rewrite");
    mnuo5[3] = CheckItem(mnuDA, "mnuo5_3", "&Resume");
    mnuo5[4] = CheckItem(mnuDA, "mnuo5_4", "&Skip");

    mnuNBL = SubMenu(mnuOpt, "mnuNBL", "&Block size");
    const char* const sizeCaptions[] = {"512 bytes", "1 kb", "4 kb", "8 kb", "16 kb", "32 kb"};
    // Positions count from 1 while the captions count from 0: position 1 reads "512 bytes" and
    // position 4 reads "8 kb". kBlockSizeCount must not exceed the six captions, or the loop reads
    // past their end.
    for (int i = 1; i <= kBlockSizeCount; ++i) {
        const QByteArray name = "mnuNN" + QByteArray::number(i);
        mnuNN[i] = Item(mnuNBL, name.constData(), sizeCaptions[i - 1]);
    }
    mnuSNN = Item(mnuNBL, "mnuSNN", SaveBlockSizeCaption(512));
}

void FrmBC::BuildHelpMenu() {
    // Two names differ by one letter: mnuHelp is the menu on the bar, mnuHlp the entry in it that
    // opens the help page.
    mnuHelp = BarMenu(menuBar(), "mnuHelp", "&Help");
    mnuHlp = Item(mnuHelp, "mnuHlp", "&Help", Qt::Key_F1);
    Separator(mnuHelp, "m2");
    mtop5 = Item(mnuHelp, "mtop5", "Top 5");
    Separator(mnuHelp, "m6");
    mnuAbout = Item(mnuHelp, "mnuAbout", "&About...");
}

void FrmBC::BuildPopupMenus() {
    mnuC = HiddenMenu(this, "mnuC");
    mnuSTST = Item(mnuC, "mnuSTST", "Switch to standard mode");
    Separator(mnuC, "m10");
    mnuDele = Item(mnuC, "mnuDele", "Delete &from list", Qt::Key_Delete);
    // A disabled action ignores its shortcut too, so the Delete key does nothing here until the
    // entry is enabled.
    mnuDele->setEnabled(false);
    Separator(mnuC, "m5");
    mnuCL = Item(mnuC, "mnuCL", "Clear List");
    mnuRC = Item(mnuC, "mnuRC", "Remove Selected");
    mnuSBP = Item(mnuC, "mnuSBP", "Select by Pattern");
    mnuDBP = Item(mnuC, "mnuDBP", "Deselect by Pattern");

    mnuC2 = HiddenMenu(this, "mnuC2");
    mnuC21 = Item(mnuC2, "mnuC21", "View info ab...");
    mnuC22 = Item(mnuC2, "mnuC22", "Open: ");
    mnuC23 = Item(mnuC2, "mnuC23", "Open folder:");
    Separator(mnuC2, "m8");
    // These three act on the file list File1, whereas mnuSBP and mnuDBP above select among the
    // jobs.
    mnuS1 = Item(mnuC2, "mnuS1", "&Select files by pattern");
    mnuS2 = Item(mnuC2, "mnuS2", "&Deselect files by pattern");
    mnuS3 = Item(mnuC2, "mnuS3", "&Invert selection");
}

// The senders and receivers are read when connect runs, so jobs_, File1, Command1 and Text1 must
// exist by now as well as the menus.
void FrmBC::ConnectCommands() {
    connect(mnuDEEa, &QAction::triggered, this, &FrmBC::QuickAdd);
    // Closing goes through the window's close event, the same path as its close box.
    connect(mnuQ, &QAction::triggered, this, &QWidget::close);
    connect(mnuDock, &QAction::triggered, this, &FrmBC::ToggleDockMode);
    connect(mnuRep, &QAction::triggered, this, &FrmBC::ViewReport);
    connect(mnuMo1, &QAction::triggered, this, &FrmBC::CopyPartOfFile);

    connect(mnuOp1, &QAction::triggered, this, [this] {
        // The last argument is a follow-up step. It reads options_.ToTray to choose between adding
        // and removing the icon, so it depends on the new value being stored before it runs.
        ToggleOption(options_.ToTray, mnuOp1, [this] {
            if (options_.ToTray)
                AddTrayIcon();
            else
                RemoveTrayIcon();
        });
    });
    connect(mnuOp3, &QAction::triggered, this,
            [this] { ToggleOption(options_.OnTop, mnuOp3, [this] { ontopf(0); }); });
    connect(mnuLDM, &QAction::triggered, this, [this] { ToggleOption(options_.LockDock, mnuLDM); });
    connect(mnuOp2, &QAction::triggered, this, [this] {
        // Autoclose can be chosen only while Autostart is on. Turning Autostart off greys the
        // entry out, but this step leaves options_.Autoclose as it is.
        ToggleOption(options_.Autostart, mnuOp2,
                     [this] { mnuOp4->setEnabled(options_.Autostart); });
    });
    connect(mnuOp4, &QAction::triggered, this,
            [this] { ToggleOption(options_.Autoclose, mnuOp4); });
    connect(mnuOp6, &QAction::triggered, this,
            [this] { ToggleOption(options_.Hidden, mnuOp6, [this] { ApplyHiddenFiles(); }); });
    connect(mnuST, &QAction::triggered, this, &FrmBC::ToggleSendToEntry);
    connect(mnuDEE, &QAction::triggered, this, [this] { ToggleOption(options_.DEE, mnuDEE); });
    connect(mnuVer, &QAction::triggered, this, [this] { ToggleOption(options_.Verify, mnuVer); });
    // The separator's slot is not in this list. The action is captured by value because the loop
    // variable is gone by the time an entry is clicked.
    for (int action : {kActionAsk, kActionRewrite, kActionResume, kActionSkip})
        connect(mnuo5[action], &QAction::triggered, this,
                [this, action] { SetDefaultAction(action); });
    for (int position = 1; position <= kBlockSizeCount; ++position)
        connect(mnuNN[position], &QAction::triggered, this,
                [this, position] { SelectBlockSize(position); });
    connect(mnuSNN, &QAction::triggered, this, &FrmBC::SaveBlockSizeAsDefault);
    connect(mnuHlp, &QAction::triggered, this, [this] {
        // The callback reports a failure only; a page that opened leaves the status log untouched.
        OpenHelp(this, [this](bool opened, const QString& page) {
            if (!opened) statusLog_.ShowStatus(HelpPageFailure(page));
        });
    });
    connect(mnuAbout, &QAction::triggered, this, &FrmBC::ShowAbout);

    // This entry only ever leaves dock mode, while mnuDock switches both ways.
    connect(mnuSTST, &QAction::triggered, this, [this] { dockable(false); });
    connect(mnuDele, &QAction::triggered, this, &FrmBC::DeleteFromList);
    connect(mnuCL, &QAction::triggered, jobs_, &JobList::ClearList);
    connect(mnuRC, &QAction::triggered, jobs_, &JobList::RemoveSelected);
    connect(mnuSBP, &QAction::triggered, this, [this] { SelectJobsByPattern(true); });
    connect(mnuDBP, &QAction::triggered, this, [this] { SelectJobsByPattern(false); });
    connect(mnuS1, &QAction::triggered, this, [this] { SelectFilesByPattern(true); });
    connect(mnuS2, &QAction::triggered, this, [this] { SelectFilesByPattern(false); });
    connect(mnuS3, &QAction::triggered, File1, &FileList::InvertSelection);

    connect(Command1, &QPushButton::clicked, this, &FrmBC::CopyRun);
    // Enter in the target box goes through the button and not straight to CopyRun, so it has no
    // effect while Command1 is disabled.
    connect(Text1, &QLineEdit::returnPressed, Command1, &QPushButton::click);
}
