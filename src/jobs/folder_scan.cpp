// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "folder_scan.h"

#include "jobs/job_entry.h"
#include "jobs/job_list.h"
#include "jobs/pending_job_store.h"
#include "platform/folder_listing.h"

namespace {

// The folder's path with its trailing "/". Only "/" separates: on this platform a
// backslash at the end of a name belongs to the name.
QString FolderPrefix(const QString& path) {
    return path.endsWith('/') ? path : path + '/';
}

// Why an entry of the listing is not copied; empty for a file or folder that is.
QString LeftOutReason(const platform::FolderEntry& entry, const QString& path) {
    using platform::FolderEntry;
    if (!FitsPathLimit(path)) return QStringLiteral("Слишком длинный путь, пропущено: ");
    if (entry.kind == FolderEntry::Folder)
        return entry.isLink ? QStringLiteral("Ссылка на папку не копируется, пропущена: ")
                            : QString();
    if (entry.kind == FolderEntry::RegularFile) return QString();
    return entry.isLink ? QStringLiteral("Ссылка не ведёт к обычному файлу, пропущена: ")
                        : QStringLiteral(
                              "Не обычный файл (канал, сокет или устройство), "
                              "пропущен: ");
}

}  // namespace

ScanRoot ScanRootOf(const QString& folderPath) {
    const QString r = FolderPrefix(folderPath);
    const QString withoutSlash = r.chopped(1);
    ScanRoot root;
    root.length = qint32(r.size());
    root.name = withoutSlash.mid(withoutSlash.lastIndexOf('/') + 1);
    if (root.name.isEmpty()) root.name = QStringLiteral("root");
    return root;
}

FolderScan::FolderScan(JobList& jobs, FolderScanHost& host, ScanRoot root)
    : jobs_(jobs), host_(host), root_(std::move(root)) {}

qint64 FolderScan::SizeOf(const QString& path) {
    if (jobs_.breakRequested) return 0;
    const QString q = FolderPrefix(path);
    QVector<platform::FolderEntry> entries;
    if (!platform::ListFolder(q, &entries)) {
        jobs_.AddLeftOut("Не могу прочитать папку " + path + ", всё в ней пропущено!");
        return 0;
    }
    // Every row of this folder ends the same way: separator, root name, sub-folder part.
    const QString subFolder = root_.name + q.mid(qMax(root_.length, 1) - 1);
    const QString rowTail = QLatin1String(PendingJobStore::kSubFolderSeparator) + subFolder;
    qint64 total = 0;
    // A file of its own or a sub-folder: the copy of either creates this folder on the way.
    bool madeByContents = false;
    for (const platform::FolderEntry& entry : entries) {
        const QString reason = LeftOutReason(entry, q + entry.name);
        if (!reason.isEmpty()) {
            if (!jobs_.breakRequested) jobs_.AddLeftOut(reason + q + entry.name);
        } else if (entry.kind == platform::FolderEntry::Folder) {
            total += SizeOf(q + entry.name);
            madeByContents = true;
        } else if (entry.kind == platform::FolderEntry::RegularFile) {
            total += entry.size;
            if (jobs_.breakRequested) return 0;
            jobs_.AppendScannedRow(q + entry.name + rowTail);
            madeByContents = true;
        }
        host_.Yield();
    }
    if (!madeByContents && !jobs_.breakRequested) jobs_.AddScannedFolder(subFolder);
    return total;
}
