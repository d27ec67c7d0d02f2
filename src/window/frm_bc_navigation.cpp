// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The folder navigation commands of the main window: "Change directory...", the
// system-folder menu in its three modes, the folder picker beside the target box, the
// target folder opened in the file manager, and the network-location dialogs.

#include "frm_bc.h"

#include "app/path_helpers.h"
#include "window/frm_cd.h"
#include "window/network_dialog.h"
#include "window/source_browser.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>

#include <functional>

namespace {

// What the system-folder menu does with the chosen folder.
enum FolderMenuMode { kOpenInFileManager = 0, kIntoTargetBox = 1, kIntoSourceBrowser = 2 };

// Calls its action on a left click (button released over the widget) of a label.
class ClickWatcher : public QObject {
  public:
    ClickWatcher(QWidget* label, std::function<void(const QPoint&)> action)
        : QObject(label), action_(std::move(action)) {
        label->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::MouseButtonRelease) return false;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const auto* label = static_cast<QWidget*>(watched);
        if (mouse->button() != Qt::LeftButton ||
            !label->rect().contains(mouse->position().toPoint()))
            return false;
        action_(mouse->globalPosition().toPoint());
        return true;
    }

  private:
    std::function<void(const QPoint&)> action_;
};

}  // namespace

void FrmBC::BindNavigation() {
    connect(mnuCD, &QAction::triggered, this, &FrmBC::ChangeDirectory);
    for (QAction* item : mnuFold)
        connect(item, &QAction::triggered, this, [this, item] {
            // The menu names user folders that need not exist yet; choosing one creates it
            // (a folder of the system is shown only when it exists). Item 0, the default
            // target folder, is only named.
            const QString folder = item->data().toString();
            if (item != mnuFold[0]) QDir().mkpath(folder);
            OpenSystemFolder(folder);
        });
    new ClickWatcher(Label1, [this](const QPoint& at) { PopUpSystemFolders(kIntoTargetBox, at); });
    new ClickWatcher(Image1, [this](const QPoint&) { PickTargetFolder(); });
    new ClickWatcher(Image3, [this](const QPoint&) { OpenTargetFolder(); });
    connect(mnuND, &QAction::triggered, this, [this] { ShowNetworkDialog(true); });
    connect(mnuUND, &QAction::triggered, this, [this] { ShowNetworkDialog(false); });
}

// The item chosen in the menu runs while it is open, so it sees the mode.
void FrmBC::PopUpSystemFolders(int mode, const QPoint& globalPos) {
    folderMenuMode = mode;
    mnuOSF->exec(globalPos);
    folderMenuMode = kOpenInFileManager;
}

void FrmBC::OpenSystemFolder(const QString& folder) {
    switch (folderMenuMode) {
        case kIntoTargetBox:
            Text1->setText(folder);
            break;
        case kIntoSourceBrowser:
            // Either step may fail; the other still runs.
            Drive1->setDrive(folder);
            Dir1->setPath(folder);
            break;
        default:
            OpenWithShell(folder, kShowMaximized);
    }
}

// The drive list follows the folder chosen in the dialog.
void FrmBC::ChangeDirectory() {
    ontopf(2);
    FrmCD::ChangeDirectory(*Dir1, this);
    Drive1->RefreshDrives();
    Drive1->setDrive(Dir1->path());
    ontopf(0);
}

// The folder picker opens on the target box's folder; a blank box opens nothing.
void FrmBC::PickTargetFolder() {
    const QString typed = Text1->text();
    if (typed.trimmed().isEmpty()) return;
    QWidget* owner = QApplication::activeWindow() ? QApplication::activeWindow() : this;
    ontopf(2);
    const QString chosen =
        QFileDialog::getExistingDirectory(owner, "Выберите папку", typed).trimmed();
    ontopf(0);
    if (!chosen.isEmpty()) Text1->setText(chosen);
}

// Only a folder on disk is handed to the file manager: the target box may hold text from
// a directive file, and an address or a program named there must not be opened or run.
void FrmBC::OpenTargetFolder() {
    const QString folder = WithTrailingSlash(Text1->text());
    if (!QFileInfo(folder).isDir()) return;
    OpenWithShell(folder, kShowMaximized);
}

// Afterwards the drive list shows a location that came or went.
void FrmBC::ShowNetworkDialog(bool connecting) {
    ontopf(2);
    NetworkDialog::Show(connecting ? NetworkDialog::Kind::Connect : NetworkDialog::Kind::Disconnect,
                        this);
    ontopf(0);
    Drive1->RefreshDrives();
}
