#pragma once

#include "engine/copy_host.h"

#include <QAbstractListModel>
#include <QHash>
#include <QString>
#include <QVector>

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
    void setTicked(int row, bool ticked);  // also the user's click on the check box
    RowRef refAt(int row) const;
    int rowOf(RowRef ref) const;  // -1 when that row is gone
    void removeRowAt(int row);    // the row only, the store is not touched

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
    PendingJobStore& store_;
    QVector<Row> rows_;
    int ticked_ = 0;
    RowRef nextRef_ = 1;
    QHash<QString, int> lowerCount_;  // lower-cased text -> number of rows holding it
};

// The Russian word for "file" after a count: "файл", "файла" or "файлов".
QString FileCountWord(int n);
