// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The source browser bound into the main window: the drive list, folder list and file
// list following each other, their keys and pop-up menus, the file pop-up menu mnuC2,
// "File information" and "Refresh".

#include "frm_bc.h"

#include "app/path_helpers.h"
#include "engine/block_transfer.h"
#include "window/browser_texts.h"
#include "window/job_list_view.h"
#include "window/source_browser.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QMenu>

void FrmBC::BindSourceBrowser() {
    Drive1->RememberFolder(Dir1->path());
    connect(Drive1, &QComboBox::currentIndexChanged, this, &FrmBC::Drive1Change);
    connect(Dir1, &FolderList::pathChanged, Drive1, &DriveList::RememberFolder);
    connect(Dir1, &FolderList::rightButtonPressed, this,
            [this](const QPoint& at) { PopUpSystemFolders(2, at); });

    connect(File1, &QListWidget::itemClicked, File1,
            [this](const QListWidgetItem* item) { File1->setToolTip(item->text()); });
    connect(File1, &FileList::pathChanged, File1, [this] { File1->setToolTip(QString()); });
    connect(File1, &FileList::patternKeyPressed, this, &FrmBC::SelectFilesByPattern);
    connect(File1, &FileList::popupKeyPressed, mnuC2, [this] { mnuC2->popup(QCursor::pos()); });
    connect(File1, &FileList::rightButtonPressed, this, &FrmBC::File1RightButton);

    connect(mnuC21, &QAction::triggered, this, &FrmBC::FileInformation);
    connect(mnuFI, &QAction::triggered, this, &FrmBC::FileInformation);
    connect(mnuC22, &QAction::triggered, this,
            [this] { OpenWithShell(mnuC22->data().toString(), kShowDefault); });
    connect(mnuC23, &QAction::triggered, this,
            [this] { OpenWithShell(mnuC23->data().toString(), kShowMaximized); });
    connect(mnuRef, &QAction::triggered, this, &FrmBC::RefreshLists);
    BindNavigation();
}

// The folder list opens the chosen drive's current folder, else its root; then the drive
// list shows the drive of the folder list, so that a drive that cannot be opened leaves
// both lists where they were.
void FrmBC::Drive1Change() {
    const QString drive = Drive1->drive();
    if (!Dir1->setPath(Drive1->currentFolderOf(drive))) Dir1->setPath(drive);
    const QSignalBlocker quiet(Drive1);
    Drive1->setDrive(Dir1->path());
}

// The right button first acts as a left click where it went down, so that the file under
// the pointer is the one the menu speaks of. Without a highlighted file there is no menu.
void FrmBC::File1RightButton(const QPoint& viewportPos) {
    if (!File1->currentItem()) return;
    File1->ClickAt(viewportPos);
    QCoreApplication::processEvents();
    PrepareFileMenu();
    mnuC2->popup(File1->viewport()->mapToGlobal(viewportPos));
}

void FrmBC::PrepareFileMenu() {
    const QString name = File1->highlightedFileName();
    const QString file = WithTrailingSlash(File1->path()) + name;
    mnuC21->setText(MenuCaption(name + " - " + SizeText(FileSizeOfName(file)) + " " + "байт"));
    mnuC22->setData(file);
    mnuC22->setText(MenuCaption(QString("Открыть") + ": " + name));
    mnuC23->setData(File1->path());
    mnuC21->setVisible(!name.isEmpty());
    mnuC22->setVisible(!name.isEmpty());
    mnuC23->setText(
        MenuCaption(QString("Открыть папку") + ": " + ShortFolderCaption(File1->path())));
}

// "File information" (F3 and the file pop-up menu); nothing in dock mode or without a
// highlighted file.
void FrmBC::FileInformation() {
    if (List1->isVisible() || !File1->currentItem()) return;
    const QString file = WithTrailingSlash(File1->path()) + File1->highlightedFileName();
    File1->setFocus();
    const QString text = FileInformationText(file);
    if (text.isEmpty())
        MessageBox(QMessageBox::Critical, "Информация о файле", "Can't get file information");
    else
        MessageBox(QMessageBox::Information, "Информация о файле", text);
}

void FrmBC::RefreshLists() {
    Dir1->Refresh();
    Drive1->RefreshDrives();
    File1->Refresh();
}
