#pragma once

#include "engine/copy_host.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QMultiHash>
#include <QString>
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
    // inserts at that index.
    void AddJob(const QString& text, int position, int mode);
    // A folder-scan row: appended ticked, not compared, not recorded.
    void AppendScannedRow(const QString& text);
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
    void RemoveSelected();                    // mnuRC
    // Ticks (value true) or unticks every row whose lower-cased text matches the pattern.
    // Returns false, changing nothing, for an invalid pattern.
    bool SelectByPattern(const QString& pattern, bool value);

    // The stored pending jobs come back unticked; the job of namedPartialFile moves to
    // the top, ticked. Sets listPrefilled when the store held entries.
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

  private:
    struct Row {
        QString text;
        bool ticked = false;
        RowRef ref = 0;
    };

    // The first row whose lower-cased text equals that of text, or -1.
    int FindRow(const QString& text) const;
    void InsertRow(int at, const QString& text, bool ticked);
    void EraseRow(int row);
    // Changes a tick without refreshing the count.
    void SetTick(int row, bool ticked);
    // Restoring: the row of the entry whose partial file was named goes to the top, ticked.
    void PromoteNamedJob(int expectedRow, const QString& source);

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
    QMultiHash<QString, RowRef> refsByLowerText_;  // the rows holding each lower-cased text
};

// The Russian word for "file" after a count: "файл", "файла" or "файлов".
QString FileCountWord(int n);
