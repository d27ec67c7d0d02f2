// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "source_browser.h"

#include "jobs/pattern.h"
#include "platform/folder_listing.h"
#include "platform/mounts.h"
#include "window/list_focus.h"
#include "window/popup_key.h"

#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSet>
#include <QStyle>

#include <algorithm>

namespace {

using platform::FolderEntry;

// Names of one kind in a folder, in the order a person reads them; false when the folder
// cannot be read.
bool NamesIn(const QString& folder, FolderEntry::Kind kind, QStringList* names) {
    QVector<FolderEntry> entries;
    if (!platform::ListFolder(folder, &entries)) return false;
    // Cleared only after the folder was read, so the caller's list is untouched on false.
    names->clear();
    for (const FolderEntry& e : entries)
        if (e.kind == kind) names->append(e.name);
    // Alphabetical without regard to letter case, as file lists are read.
    std::sort(names->begin(), names->end(), [](const QString& a, const QString& b) {
        // Names that differ only in case compare as 0 here; the plain comparison then gives them a
        // fixed order, "A.txt" before "a.txt".
        const int byLetters = a.compare(b, Qt::CaseInsensitive);
        return byLetters != 0 ? byLetters < 0 : a < b;
    });
    return true;
}

bool IsHiddenName(const QString& name) {
    return name.startsWith('.');
}

QString ChildPath(const QString& folder, const QString& name) {
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

// "/", "/home", "/home/u" for "/home/u".
QStringList AncestorsAndSelf(const QString& path) {
    QStringList chain{"/"};
    QString at;
    for (const QString& part : path.split('/', Qt::SkipEmptyParts)) {
        at += '/' + part;
        chain << at;
    }
    return chain;
}

bool IsEnterKey(const QKeyEvent* event) {
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
           HeldModifiers(event) == Qt::NoModifier;
}

// A key of the numeric pad with nothing held.
bool IsKeypadKey(const QKeyEvent* event, int key) {
    // The keypad flag itself is required, so HeldModifiers, which removes it, cannot be used here.
    // A plus from the main keys does not match.
    return event->key() == key && event->modifiers() == Qt::KeypadModifier;
}

}  // namespace

DriveList::DriveList(QWidget* parent) : QComboBox(parent) {
    RefreshDrives();
}

bool DriveList::setDrive(const QString& text) {
    const QStringList drives = platform::MountedDrives();
    // A text that is itself a mount point is taken as it is, any other is looked up as a path. The
    // mounts are read afresh while the box may hold an older list, so findText can still miss a
    // drive mounted since the last RefreshDrives.
    const QString drive = drives.contains(text) ? text : platform::DriveOf(text, drives);
    const int at = findText(drive, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (drive.isEmpty() || at < 0) return false;
    setCurrentIndex(at);
    return true;
}

void DriveList::RefreshDrives() {
    const QString current = drive();
    // Clearing and filling would otherwise report passing changes of the current drive. The fall
    // back to the first drive is silent as well, so a caller has to look at drive() afterwards.
    const QSignalBlocker quiet(this);
    clear();
    addItems(platform::MountedDrives());
    const int at = findText(current, Qt::MatchExactly | Qt::MatchCaseSensitive);
    setCurrentIndex(at >= 0 ? at : 0);
}

QString DriveList::currentFolderOf(const QString& drive) const {
    return currentFolders_.value(drive, drive);
}

void DriveList::RememberFolder(const QString& folder) {
    const QString drive = platform::DriveOf(folder);
    if (!drive.isEmpty()) currentFolders_.insert(drive, folder);
}

FolderList::FolderList(QWidget* parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    setRootIsDecorated(false);
    // This stops only the user from folding rows; expandAll in setPath still works.
    setItemsExpandable(false);
    setIndentation(10);
    setUniformRowHeights(true);
}

bool FolderList::setPath(const QString& path) {
    // From "/home/u", ".." becomes "/home" and "docs" becomes "/home/u/docs". Before any folder is
    // open path_ is empty, and "docs" becomes "/docs".
    const QString absolute =
        QDir::cleanPath(QDir::isAbsolutePath(path) ? path : ChildPath(path_, path));
    QStringList subFolders;
    // The sub-folders are read before the rows are cleared, so a failure leaves the old tree
    // standing.
    if (absolute.isEmpty() || !NamesIn(absolute, FolderEntry::Folder, &subFolders)) return false;

    clear();
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    QTreeWidgetItem* parentItem = nullptr;
    // Each folder becomes the child of the one before it, and after the loop parentItem is the
    // open folder. The row shows just the last part of the path, so the full path is kept under
    // Qt::UserRole for highlightedPath.
    for (const QString& folder : AncestorsAndSelf(absolute)) {
        auto* item = parentItem ? new QTreeWidgetItem(parentItem) : new QTreeWidgetItem(this);
        item->setText(0, folder == "/" ? folder : folder.section('/', -1));
        item->setData(0, Qt::UserRole, folder);
        item->setIcon(0, open);
        parentItem = item;
    }
    // Without sub-folders this stays the open folder itself, so the scrolling below still has a
    // row to go to.
    QTreeWidgetItem* lastSubFolder = parentItem;
    for (const QString& name : subFolders) {
        lastSubFolder = new QTreeWidgetItem(parentItem);
        lastSubFolder->setText(0, name);
        lastSubFolder->setData(0, Qt::UserRole, ChildPath(absolute, name));
        lastSubFolder->setIcon(0, closed);
    }
    expandAll();
    setCurrentItem(parentItem);
    // The open folder in view with as many of its sub-folders below it as there is room for.
    scrollToItem(lastSubFolder);
    // Has to come second: it moves the view back only as far as needed, so the open folder ends at
    // the top when its sub-folders do not all fit.
    scrollToItem(parentItem);
    const bool changed = absolute != path_;
    // Set before the signal, so that a slot calling path() gets the new folder. Opening the same
    // folder again, as Refresh does, rebuilds the rows without a signal.
    path_ = absolute;
    if (changed) emit pathChanged(path_);
    return true;
}

QString FolderList::highlightedPath() const {
    const QTreeWidgetItem* item = currentItem();
    return item ? item->data(0, Qt::UserRole).toString() : QString();
}

void FolderList::Refresh() {
    if (!path_.isEmpty()) setPath(path_);
}

bool FolderList::OpenHighlighted() {
    // A copy of the path, since setPath deletes the row it came from.
    const QString highlighted = highlightedPath();
    return !highlighted.isEmpty() && setPath(highlighted);
}

void FolderList::drawBranches(QPainter*, const QRect&, const QModelIndex&) const {}

void FolderList::keyPressEvent(QKeyEvent* event) {
    if (IsEnterKey(event) ||
        (event->key() == Qt::Key_Space && HeldModifiers(event) == Qt::NoModifier)) {
        OpenHighlighted();
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void FolderList::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        event->accept();
        emit rightButtonPressed(event->globalPosition().toPoint());
        return;
    }
    QTreeWidget::mousePressEvent(event);
}

void FolderList::mouseDoubleClickEvent(QMouseEvent* event) {
    // The base class goes first because OpenHighlighted replaces the rows. The itemAt test keeps a
    // double click on the empty area from opening whichever folder is highlighted.
    QTreeWidget::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton && itemAt(event->position().toPoint())) OpenHighlighted();
}

FileList::FileList(QWidget* parent) : QListWidget(parent) {
    // In this mode setSelected adds up row by row, as Fill, SelectByPattern and InvertSelection
    // need; with single selection each newly selected row would drop the one before.
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setUniformItemSizes(true);
    // The right button is handled as a press, never as a context-menu event.
    setContextMenuPolicy(Qt::PreventContextMenu);
}

bool FileList::Fill(const QString& path) {
    QStringList names;
    if (!NamesIn(path, FolderEntry::RegularFile, &names)) return false;
    QSet<QString> selected;
    // path_ still holds the folder listed before, so equality means a second reading. Names are
    // kept because clear() deletes the items; in another folder a file of the same name starts
    // unselected.
    if (path == path_)
        for (const QListWidgetItem* item : selectedItems()) selected.insert(item->text());
    clear();
    for (const QString& name : names) {
        // A hidden file without a row also loses its selection: select ".x", hide hidden files and
        // show them again, and ".x" comes back unselected.
        if (!showHidden_ && IsHiddenName(name)) continue;
        // The constructor puts the item into the list, which must happen before setSelected can
        // have an effect.
        auto* item = new QListWidgetItem(name, this);
        item->setSelected(selected.contains(name));
    }
    return true;
}

bool FileList::setPath(const QString& path) {
    const QString absolute = QDir::cleanPath(path);
    // Unlike FolderList, this list refuses a relative path instead of resolving it. path_ changes
    // only after Fill, which compares against the old value.
    if (!QDir::isAbsolutePath(absolute) || !Fill(absolute)) return false;
    const bool changed = absolute != path_;
    path_ = absolute;
    if (changed) emit pathChanged(path_);
    return true;
}

void FileList::setShowHidden(bool show) {
    showHidden_ = show;
    // With no folder open yet, this does nothing and the flag takes effect at the first setPath.
    Refresh();
}

void FileList::Refresh() {
    if (!path_.isEmpty()) Fill(path_);
}

QStringList FileList::fileNames() const {
    QStringList names;
    for (int row = 0; row < count(); ++row) names << item(row)->text();
    return names;
}

QString FileList::highlightedFileName() const {
    return currentItem() ? currentItem()->text() : QString();
}

QString FileList::selectedFileName() const {
    if (currentItem() && currentItem()->isSelected()) return currentItem()->text();
    for (int row = 0; row < count(); ++row)
        if (item(row)->isSelected()) return item(row)->text();
    return QString();
}

bool FileList::SelectByPattern(const QString& pattern, bool value) {
    // Pattern and names are both lower-cased, so "README" and "readme" select the same files.
    // Files that do not match keep their state, which lets several patterns be applied one after
    // another.
    const std::optional<Pattern> compiled = Pattern::Compile(pattern.toLower());
    if (!compiled) return false;
    for (int row = 0; row < count(); ++row)
        if (compiled->Matches(item(row)->text().toLower())) item(row)->setSelected(value);
    return true;
}

void FileList::InvertSelection() {
    for (int row = 0; row < count(); ++row) item(row)->setSelected(!item(row)->isSelected());
}

void FileList::ToggleHighlighted() {
    if (QListWidgetItem* highlighted = currentItem())
        highlighted->setSelected(!highlighted->isSelected());
}

void FileList::ClickAt(const QPoint& viewportPos) {
    const QPointF local(viewportPos);
    const QPointF global(viewport()->mapToGlobal(viewportPos));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // Sent to the viewport, where real mouse events arrive, and handled before sendEvent returns.
    // The press lists the left button as held and the release lists none, as in a real click.
    QCoreApplication::sendEvent(viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(viewport(), &release);
}

void FileList::focusInEvent(QFocusEvent* event) {
    FocusInWithoutHighlight(*this, [&] { QListWidget::focusInEvent(event); });
}

void FileList::keyPressEvent(QKeyEvent* event) {
    if (IsEnterKey(event)) {
        ToggleHighlighted();
    } else if (IsKeypadKey(event, Qt::Key_Asterisk)) {
        InvertSelection();
    } else if (IsKeypadKey(event, Qt::Key_Plus)) {
        emit patternKeyPressed(true);
    } else if (IsKeypadKey(event, Qt::Key_Minus)) {
        emit patternKeyPressed(false);
    } else if (IsPopupKey(event)) {
        emit popupKeyPressed();
    } else {
        QListWidget::keyPressEvent(event);
        // The base class decides whether it accepts the key; going on to accept() below would keep
        // a key it ignored from reaching the parent widget.
        return;
    }
    event->accept();
}

void FileList::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        event->accept();
        emit rightButtonPressed(event->position().toPoint());
        return;
    }
    QListWidget::mousePressEvent(event);
}
