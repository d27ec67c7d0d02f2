// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

// "Add files to list" and folder mode ("Copy folders"): the selected files of the file
// list, or a whole folder tree with target sub-folders, become ticked rows of the job list.

#include "frm_bc.h"

#include "app/path_helpers.h"
#include "jobs/folder_scan.h"
#include "jobs/job_list.h"
#include "jobs/pending_job_store.h"
#include "window/job_list_view.h"
#include "window/source_browser.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <functional>

namespace {

constexpr int kFolderListWidth = 159;
constexpr int kFolderModeListWidth = 337;

// A click on a label: the left button released over it.
class LabelClick : public QObject {
  public:
    LabelClick(QLabel* label, std::function<void()> onClick)
        : QObject(label), onClick_(std::move(onClick)) {
        label->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::MouseButtonRelease)
            return QObject::eventFilter(watched, event);
        const auto* mouse = static_cast<const QMouseEvent*>(event);
        const auto* label = static_cast<const QLabel*>(watched);
        if (mouse->button() == Qt::LeftButton &&
            label->rect().contains(mouse->position().toPoint()))
            onClick_();
        return true;
    }

  private:
    std::function<void()> onClick_;
};

// The scan lets the event loop run after every entry, so that "break", the timers and the
// game stay alive.
class WindowScanHost final : public FolderScanHost {
  public:
    void Yield() override { QCoreApplication::processEvents(); }
};

}  // namespace

void FrmBC::ConnectFolderCommands() {
    connect(mnuCF, &QAction::triggered, this, &FrmBC::CopyFoldersCommand);
    new LabelClick(Label4, [this] { CopyFoldersCommand(); });
    connect(Command2, &QPushButton::clicked, this, &FrmBC::Command2Click);
    connect(cmdBr, &QPushButton::clicked, this, &FrmBC::BreakFolderScan);
}

void FrmBC::Command2Click() {
    Timer98->start();
    scanRootLength = 0;
    scanRootName.clear();
    if (folderMode) {
        ScanFolderTree();
    } else {
        AddSelectedFiles();
        dockable(true);
    }
    Timer98->stop();
}

void FrmBC::AddSelectedFiles() {
    const StoreBatch batch(store_);
    const QString folder = WithTrailingSlash(File1->path());
    // Each row goes to the top, so walking backwards keeps the file list's order.
    for (int row = File1->count() - 1; row >= 0; --row)
        if (File1->item(row)->isSelected())
            jobs_->AddJob(folder + File1->item(row)->text(), 0, JobList::AddTicked);
}

void FrmBC::CopyFoldersCommand() {
    folderMode = !folderMode;
    mnuCF->setChecked(folderMode);
    dockable(false);
    ApplyFolderModeLayout();
}

void FrmBC::ApplyFolderModeLayout() {
    Dir1->resize(folderMode ? kFolderModeListWidth : kFolderListWidth, Dir1->height());
    File1->setVisible(!folderMode);
    mnuDock->setEnabled(!folderMode);
}

// Every file below the folder open in Dir1 becomes a ticked row whose sub-folder part
// rebuilds the tree under the target folder. Each scan is a single shot: folder mode is
// left first.
void FrmBC::ScanFolderTree() {
    CopyFoldersCommand();
    dockable(true);
    cmdBr->show();
    jobs_->breakRequested = false;
    EnableDuringScan(false);

    const QString root = Dir1->path();
    const ScanRoot scanRoot = ScanRootOf(root);
    scanRootLength = scanRoot.length;
    scanRootName = scanRoot.name;

    List1->hide();
    jobs_->countUpdatesSuspended = true;
    WindowScanHost host;
    const int before = jobs_->count();
    const qint64 size = FolderScan(*jobs_, host, scanRoot).SizeOf(root);
    jobs_->RecordRowsFrom(before);
    statusLog_.ShowStatus("Folder size: " + QString::number(size));

    jobs_->countUpdatesSuspended = false;
    jobs_->UpdateJobCount();
    List1->show();
    jobs_->breakRequested = false;
    cmdBr->hide();
    EnableDuringScan(true);
}

void FrmBC::EnableDuringScan(bool enabled) {
    Command1->setEnabled(enabled);
    for (QMenu* menu : {mnuFile, mnuAct, mnuHelp, mnuOpt}) menu->setEnabled(enabled);
    Text1->setEnabled(enabled);
}

// "break": stops a running folder scan (not a copy run, which Command1 stops).
void FrmBC::BreakFolderScan() {
    jobs_->breakRequested = true;
    scanBroken = true;
}
