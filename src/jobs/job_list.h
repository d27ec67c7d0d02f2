// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "engine/copy_host.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QMultiHash>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <deque>

class PendingJobStore;

// The job list: one row per queued file with a tick. A ticked row is a job for the next
// copy run. Shown by the main window's list view through the Qt model interface
// (Qt::DisplayRole text, Qt::CheckStateRole tick, user-checkable rows).
class JobList : public QAbstractListModel {
    Q_OBJECT
  public:
    enum AddMode { AddUnticked = 1, AddTicked = 2, UntickIfPresent = 3, TickIfPresent = 4 };
    static constexpr int kAddLimit = 32760;      // AddJob adds only while count() <= this
    static constexpr int kRestoreLimit = 32759;  // restoring moves a row only below this

    explicit JobList(PendingJobStore& store, QObject* parent = nullptr);

    // The one way rows are added; see the add modes. position -1 appends, 0 or more
    // inserts at that index. A row is found by its exact text: on this platform names that
    // differ only in letter case are different files. A text whose source or sub-folder
    // part is too long for a path (FitsPathLimit), or that holds a NUL byte, is no path: it
    // is refused with a report line and recorded nowhere.
    void AddJob(const QString& text, int position, int mode);
    // A folder-scan row: appended ticked, not compared, not recorded.
    void AppendScannedRow(const QString& text);
    // Records the ticked rows from index first on in the pending-job store, in one save:
    // the files of a scanned tree are pending jobs as soon as the scan ends, so that a
    // run killed at any moment keeps every file it has not copied.
    void RecordRowsFrom(int first);
    // A folder of a scanned tree that holds no file and no sub-folder, as its rows would
    // name it (the scan root's name and the path below it, ending with "/"). Its files'
    // rows would create the other folders of the tree; these the next copy run creates
    // below the target folder, so that the copy of a tree has all its folders.
    void AddScannedFolder(const QString& subFolder);
    // The folders recorded since the last call; ClearList forgets them.
    QStringList TakeScannedFolders();
    // An entry of a scanned tree that is not copied (a folder that cannot be listed, a path
    // too long for the system, a pipe, socket or device, a link to no file or to a folder),
    // as its report line says it. The next copy run reports the lines and counts the run
    // as not all copied; ClearList forgets them.
    void AddLeftOut(const QString& line);
    QStringList TakeLeftOut();
    void UpdateJobCount();
    // "N файлов, M выбрано" as the list's tooltip shows it.
    QString CountText() const;

    int count() const { return int(rows_.size()); }
    int tickedCount() const { return ticked_; }
    QString textAt(int row) const;
    bool isTicked(int row) const;
    // Also the user's click on the check box; a change refreshes the count.
    void setTicked(int row, bool ticked);
    RowRef refAt(int row) const;  // kNoRow for a row that does not exist
    int rowOf(RowRef ref) const;  // -1 when that row is gone
    // The row only, the store is not touched; the count is refreshed.
    void removeRowAt(int row);

    // Commands of the list's pop-up menu.
    void DeleteFromList(int highlightedRow);  // mnuDele: -1 when none is highlighted
    void ClearList();                         // mnuCL
    // mnuRC: the ticked rows and their pending jobs, from the top down, in time that grows
    // with the rows and not with their square (the view is reset once).
    void RemoveSelected();
    // Ticks (value true) or unticks every row whose lower-cased text matches the pattern:
    // patterns ignore letter case, as the user types them. Returns false, changing
    // nothing, for an invalid pattern.
    bool SelectByPattern(const QString& pattern, bool value);

    // The stored pending jobs come back unticked; the job of namedPartialFile moves to
    // the top, ticked (its target + ".pt" equals the name exactly, blanks around either
    // aside). Sets listPrefilled when the store held entries. Jobs the store had to leave
    // out are reported first.
    void RestoreJobList();

    // Flags shared with the main window.
    bool breakRequested = false;
    bool countUpdatesSuspended = false;
    bool listPrefilled = false;
    QString namedPartialFile;

    // QAbstractListModel
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;
    Qt::DropActions supportedDropActions() const override;

    // Files dropped from a file manager: local file URLs, added ticked at the top in the
    // order of the drop; other data is ignored.
    void AddDroppedUrls(const QList<QUrl>& urls);

  signals:
    // UpdateJobCount's result: the new tooltip text of the list.
    void countTextChanged(const QString& text);
    // A line for the status line and the report: a refused row, a job the store dropped.
    void statusReported(const QString& text);

  private:
    struct Row {
        QString text;
        bool ticked = false;
        RowRef ref = 0;
    };

    // The first row whose text equals text, or -1.
    int FindRow(const QString& text) const;
    void InsertRow(int at, const QString& text, bool ticked);
    void EraseRow(int row);
    // Changes a tick without refreshing the count.
    void SetTick(int row, bool ticked);
    // Restoring: the row of the entry whose partial file was named goes to the top, ticked.
    void PromoteNamedJob(int expectedRow, const QString& source);
    void ReportDroppedJobs();
    // Removes every ticked row in one go, keeping the order and the refs of the others.
    void KeepUntickedRows();

    PendingJobStore& store_;
    // Rows are inserted at the top or appended at the end; a deque does both in constant
    // time without moving the rows it already holds.
    std::deque<Row> rows_;
    int ticked_ = 0;
    RowRef nextRef_ = 1;
    // Every row has a position number; the row index is its number minus that of row 0.
    // An insert or removal renumbers only the rows on the shorter side of it.
    qint64 frontPosition_ = 0;
    QHash<RowRef, qint64> positionOf_;
    QMultiHash<QString, RowRef> refsByText_;  // the rows holding each text
    QStringList scannedFolders_;
    QStringList leftOut_;
};

// The Russian word for "file" after a count: "файл", "файла" or "файлов".
QString FileCountWord(int n);
