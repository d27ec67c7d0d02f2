// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QComboBox>
#include <QHash>
#include <QListWidget>
#include <QStringList>
#include <QTreeWidget>

// The three lists of the source browser: drives, the folder tree of the open folder, and
// the files of that folder. Each refuses a place it cannot show and then keeps its state.

// The drive list: the mounted file systems, each named by its mount point. Each drive
// keeps a current folder, the folder last opened on it, as a drive of a desktop system does.
class DriveList : public QComboBox {
    Q_OBJECT
  public:
    explicit DriveList(QWidget* parent = nullptr);

    QString drive() const { return currentText(); }
    // Makes the drive of text current: text names a drive, or a path on one. False,
    // changing nothing, when no listed drive holds it.
    bool setDrive(const QString& text);
    // Reads the mounted file systems again; the current drive stays when still mounted.
    void RefreshDrives();

    // The current folder of a drive: the folder last remembered on it, else the drive itself.
    QString currentFolderOf(const QString& drive) const;
    // Makes an absolute folder the current folder of the drive that holds it.
    void RememberFolder(const QString& folder);

  private:
    QHash<QString, QString> currentFolders_;
};

// The folder list: the open folder's ancestors from "/" down, the open folder, and its
// sub-folders, indented like a tree. Its path is the open folder.
class FolderList : public QTreeWidget {
    Q_OBJECT
  public:
    explicit FolderList(QWidget* parent = nullptr);

    QString path() const { return path_; }
    // Opens a folder (a relative path is taken from the open folder). False, changing
    // nothing, for a path that is no readable folder.
    bool setPath(const QString& path);
    // The folder of the highlighted row ("" when none).
    QString highlightedPath() const;
    // Reads the open folder again.
    void Refresh();
    // Opens the highlighted folder; false, changing nothing, when it cannot be opened.
    bool OpenHighlighted();

  signals:
    void pathChanged(const QString& path);
    // The right button went down over the list (at a global position); the list itself
    // does nothing more with it.
    void rightButtonPressed(const QPoint& globalPos);

  protected:
    // Every level of the tree is always open, so no row has an expand mark.
    void drawBranches(QPainter* painter, const QRect& rect,
                      const QModelIndex& index) const override;
    // Space and Enter open the highlighted folder.
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    // A double click opens the folder under the pointer.
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    QString path_;
};

// The file list: the files of one folder, several selectable at once. Names starting
// with "." are hidden files, shown only while hidden files are asked for.
class FileList : public QListWidget {
    Q_OBJECT
  public:
    explicit FileList(QWidget* parent = nullptr);

    QString path() const { return path_; }
    // Lists the files of a folder. False, changing nothing, for a path that is no
    // readable folder.
    bool setPath(const QString& path);
    void setShowHidden(bool show);
    bool showHidden() const { return showHidden_; }
    // Reads the folder again, keeping the selection of the files still there.
    void Refresh();

    QStringList fileNames() const;
    // The highlighted (current) file, selected or not; "" when none is highlighted.
    QString highlightedFileName() const;
    // The chosen file: the highlighted one when it is selected, else the first selected
    // one; "" when no file is selected.
    QString selectedFileName() const;
    // Selects (value true) or deselects every file whose lower-cased name matches the
    // pattern; false, changing nothing, for an invalid pattern.
    bool SelectByPattern(const QString& pattern, bool value);
    // Every file changes its selection state.
    void InvertSelection();
    // The highlighted file changes its selection state.
    void ToggleHighlighted();
    // A left click (button down and up) at a position of the list's viewport.
    void ClickAt(const QPoint& viewportPos);

  signals:
    void pathChanged(const QString& path);
    // Numeric-pad plus (value true) and minus (false): select or deselect by a pattern.
    void patternKeyPressed(bool value);
    // The Apps key or Shift+F10: the list's pop-up menu is asked for.
    void popupKeyPressed();
    // The right button went down (at a position of the viewport); the list does nothing
    // more with it, so that the selection stays as it was.
    void rightButtonPressed(const QPoint& viewportPos);

  protected:
    // Getting the focus highlights no file: that is the user's choice.
    void focusInEvent(QFocusEvent* event) override;
    // Enter toggles the highlighted file; numeric-pad star inverts the selection.
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    bool Fill(const QString& path);

    QString path_;
    bool showHidden_ = true;
};
