#pragma once

#include <QComboBox>
#include <QListWidget>
#include <QStringList>
#include <QTreeWidget>

// The three lists of the source browser: drives, the folder tree of the open folder, and
// the files of that folder. Each refuses a place it cannot show and then keeps its state.

// The drive list: the mounted file systems, each named by its mount point.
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

  signals:
    void pathChanged(const QString& path);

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
    // The chosen file: the highlighted one when it is selected, else the first selected
    // one; "" when no file is selected.
    QString selectedFileName() const;
    // Selects (value true) or deselects every file whose lower-cased name matches the
    // pattern; false, changing nothing, for an invalid pattern.
    bool SelectByPattern(const QString& pattern, bool value);
    // Every file changes its selection state.
    void InvertSelection();

  signals:
    void pathChanged(const QString& path);

  private:
    bool Fill(const QString& path);

    QString path_;
    bool showHidden_ = true;
};
