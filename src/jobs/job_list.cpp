// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "job_list.h"

#include "app/blank_trim.h"
#include "jobs/job_entry.h"
#include "jobs/pattern.h"
#include "jobs/pending_job_store.h"

#include <QMimeData>
#include <algorithm>
#include <utility>

namespace {

// Row indexes are 16-bit signed numbers, so the list holds at most this many rows.
constexpr int kMaxRows = 32767;

// A text as a report line names it: whole when it is of a length a line can show, else
// its beginning and its end (where the file name is) around an ellipsis.
QString ShownInReport(const QString& text) {
    constexpr qsizetype kHead = 120, kTail = 60;
    if (text.size() <= kHead + kTail) return text;
    return text.left(kHead) + QChar(0x2026) + text.right(kTail);
}

}  // namespace

QString FileCountWord(int n) {
    if (n == 1) return QStringLiteral("файл");
    if (n > 4) return QStringLiteral("файлов");
    return QStringLiteral("файла");
}

JobList::JobList(PendingJobStore& store, QObject* parent)
    : QAbstractListModel(parent), store_(store) {}

void JobList::AddJob(const QString& text, int position, int mode) {
    if (breakRequested) return;
    const int match = FindRow(text);
    if (mode == AddUnticked || mode == AddTicked) {
        if (match >= 0) {
            if (mode == AddTicked) SetTick(match, true);
        } else if (text.contains(QChar(0))) {
            // No file name holds a NUL byte: the system would take the name as ending there,
            // and copy another file than the one named.
            emit statusReported(QStringLiteral("Имя с нулевым байтом, не добавлено в список: ") +
                                ShownInReport(QString(text).replace(QChar(0), "\\0")));
        } else if (!FitsPathLimit(text)) {
            emit statusReported(QStringLiteral("Слишком длинный путь, не добавлен в список: ") +
                                ShownInReport(text));
        } else if (count() <= kAddLimit) {
            const int at = position < 0 || position > count() ? count() : position;
            InsertRow(at, text, mode == AddTicked);
            if (mode == AddTicked) store_.RecordPendingJob(text, QString());
        }
    } else if ((mode == UntickIfPresent || mode == TickIfPresent) && match >= 0) {
        SetTick(match, mode == TickIfPresent);
    }
    UpdateJobCount();
}

void JobList::AppendScannedRow(const QString& text) {
    if (count() < kMaxRows) InsertRow(count(), text, true);
}

void JobList::RecordRowsFrom(int first) {
    const StoreBatch batch(store_);
    for (int row = std::max(first, 0); row < count(); ++row)
        if (isTicked(row)) store_.RecordPendingJob(textAt(row), QString());
}

void JobList::AddScannedFolder(const QString& subFolder) {
    scannedFolders_.append(subFolder);
}

QStringList JobList::TakeScannedFolders() {
    return std::exchange(scannedFolders_, QStringList());
}

void JobList::AddLeftOut(const QString& line) {
    leftOut_.append(line);
}

QStringList JobList::TakeLeftOut() {
    return std::exchange(leftOut_, QStringList());
}

void JobList::UpdateJobCount() {
    if (countUpdatesSuspended) return;
    emit countTextChanged(CountText());
}

QString JobList::CountText() const {
    return QString::number(count()) + " " + FileCountWord(count()) + ", " +
           QString::number(ticked_) + " выбрано";
}

QString JobList::textAt(int row) const {
    return row >= 0 && row < count() ? rows_[row].text : QString();
}

bool JobList::isTicked(int row) const {
    return row >= 0 && row < count() && rows_[row].ticked;
}

void JobList::setTicked(int row, bool ticked) {
    if (row < 0 || row >= count() || rows_[row].ticked == ticked) return;
    SetTick(row, ticked);
    UpdateJobCount();
}

RowRef JobList::refAt(int row) const {
    return row >= 0 && row < count() ? rows_[row].ref : kNoRow;
}

int JobList::rowOf(RowRef ref) const {
    const auto it = positionOf_.constFind(ref);
    return it == positionOf_.cend() ? -1 : int(*it - frontPosition_);
}

void JobList::removeRowAt(int row) {
    if (row < 0 || row >= count()) return;
    EraseRow(row);
    UpdateJobCount();
}

void JobList::DeleteFromList(int highlightedRow) {
    if (highlightedRow >= 0 && highlightedRow < count()) {
        store_.RemovePendingJob(rows_[highlightedRow].text);
        EraseRow(highlightedRow);
    }
    UpdateJobCount();
}

void JobList::ClearList() {
    beginResetModel();
    rows_.clear();
    positionOf_.clear();
    refsByText_.clear();
    ticked_ = 0;
    endResetModel();
    scannedFolders_.clear();
    leftOut_.clear();
    store_.ClearPendingJobs();
    store_.SavePendingJobs();
    UpdateJobCount();
}

void JobList::RemoveSelected() {
    // Removing a row leaves the ticks above it as they were, so removing the first ticked
    // row again and again removes the ticked rows from the top down: their pending jobs go
    // in that order, and the rows all at once.
    QStringList texts;
    for (const Row& row : rows_)
        if (row.ticked) texts.append(row.text);
    if (!texts.isEmpty()) {
        store_.RemovePendingJobs(texts);
        KeepUntickedRows();
    }
    UpdateJobCount();
}

void JobList::KeepUntickedRows() {
    beginResetModel();
    std::deque<Row> kept;
    for (Row& row : rows_) {
        if (!row.ticked) {
            kept.push_back(std::move(row));
            continue;
        }
        positionOf_.remove(row.ref);
        refsByText_.remove(row.text, row.ref);
    }
    rows_ = std::move(kept);
    frontPosition_ = 0;
    for (size_t row = 0; row < rows_.size(); ++row) positionOf_[rows_[row].ref] = qint64(row);
    ticked_ = 0;
    endResetModel();
}

bool JobList::SelectByPattern(const QString& pattern, bool value) {
    const std::optional<Pattern> compiled = Pattern::Compile(pattern.toLower());
    if (!compiled) return false;
    const int rows = count();
    for (int row = 0; row < rows; ++row)
        if (compiled->Matches(rows_[row].text.toLower())) SetTick(row, value);
    UpdateJobCount();
    return true;
}

void JobList::RestoreJobList() {
    const StoreBatch batch(store_);
    ReportDroppedJobs();
    const QStringList sources = store_.sources();
    const QStringList targets = store_.targets();
    const QString partial = TrimBlanks(namedPartialFile);
    int k = count() - 1;
    for (int j = 1; j <= store_.jobCount(); ++j) {
        AddJob(sources[j], -1, AddUnticked);
        if (namedPartialFile.isEmpty()) continue;
        ++k;
        // A job the copy run has not reached yet has no target, so no partial file either:
        // a bare ".pt" on the command line names none.
        if (!targets[j].isEmpty() && TrimBlanks(targets[j] + ".pt") == partial)
            PromoteNamedJob(k, sources[j]);
    }
    if (store_.jobCount() >= 1) listPrefilled = true;
}

void JobList::ReportDroppedJobs() {
    for (const QString& source : store_.TakeDroppedJobs())
        emit statusReported(QStringLiteral("Задание удалено, слишком длинный текст: ") +
                            ShownInReport(source));
}

void JobList::PromoteNamedJob(int expectedRow, const QString& source) {
    // The entry's row is the k-th row when every entry before it added a row; when one
    // did not (it was already in the list), the row is the one holding the entry's text.
    const bool expectedHolds =
        expectedRow >= 0 && expectedRow < count() && rows_[expectedRow].text == source;
    const int row = expectedHolds ? expectedRow : FindRow(source);
    if (row < 0) return;
    if (count() - 1 < kRestoreLimit) {
        EraseRow(row);
        InsertRow(0, source, true);
    } else {
        SetTick(row, true);  // no room to move it: it is ticked where it is
    }
    UpdateJobCount();
}

void JobList::AddDroppedUrls(const QList<QUrl>& urls) {
    const StoreBatch batch(store_);
    for (const QUrl& url : urls) {
        const QString name = url.isLocalFile() ? url.toLocalFile() : QString();
        if (!name.isEmpty()) AddJob(name, 0, AddTicked);
    }
}

int JobList::FindRow(const QString& text) const {
    int first = -1;
    for (const RowRef ref : refsByText_.values(text)) {
        const int row = rowOf(ref);
        if (first < 0 || row < first) first = row;
    }
    return first;
}

void JobList::InsertRow(int at, const QString& text, bool ticked) {
    beginInsertRows(QModelIndex(), at, at);
    const int size = count();
    qint64 position;
    if (at < size / 2) {
        // The rows above move up: they and row 0 get a number one lower.
        for (int row = 0; row < at; ++row) --positionOf_[rows_[row].ref];
        position = --frontPosition_ + at;
    } else {
        for (int row = at; row < size; ++row) ++positionOf_[rows_[row].ref];
        position = frontPosition_ + at;
    }
    const RowRef ref = nextRef_++;
    rows_.insert(rows_.begin() + at, Row{text, ticked, ref});
    positionOf_.insert(ref, position);
    refsByText_.insert(text, ref);
    if (ticked) ++ticked_;
    endInsertRows();
}

void JobList::EraseRow(int row) {
    beginRemoveRows(QModelIndex(), row, row);
    const Row& gone = rows_[row];
    if (gone.ticked) --ticked_;
    positionOf_.remove(gone.ref);
    refsByText_.remove(gone.text, gone.ref);
    const int size = count();
    if (row < size / 2) {
        for (int above = 0; above < row; ++above) ++positionOf_[rows_[above].ref];
        ++frontPosition_;
    } else {
        for (int below = row + 1; below < size; ++below) --positionOf_[rows_[below].ref];
    }
    rows_.erase(rows_.begin() + row);
    endRemoveRows();
}

void JobList::SetTick(int row, bool ticked) {
    Row& r = rows_[row];
    if (r.ticked == ticked) return;
    r.ticked = ticked;
    ticked_ += ticked ? 1 : -1;
    const QModelIndex at = index(row);
    emit dataChanged(at, at, {Qt::CheckStateRole});
}

int JobList::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant JobList::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= count()) return QVariant();
    const Row& row = rows_[index.row()];
    if (role == Qt::DisplayRole) return row.text;
    if (role == Qt::CheckStateRole) return row.ticked ? Qt::Checked : Qt::Unchecked;
    return QVariant();
}

bool JobList::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.row() >= count() || role != Qt::CheckStateRole) return false;
    setTicked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags JobList::flags(const QModelIndex& index) const {
    // Drops land on the list as a whole, never on a row.
    if (!index.isValid()) return Qt::ItemIsDropEnabled;
    return Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

QStringList JobList::mimeTypes() const {
    return {QStringLiteral("text/uri-list")};
}

bool JobList::canDropMimeData(const QMimeData* data, Qt::DropAction, int, int,
                              const QModelIndex&) const {
    return data && data->hasUrls();
}

bool JobList::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                           const QModelIndex& parent) {
    if (!canDropMimeData(data, action, row, column, parent)) return false;
    AddDroppedUrls(data->urls());
    return true;
}

Qt::DropActions JobList::supportedDropActions() const {
    return Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
}
