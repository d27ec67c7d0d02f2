// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QtGlobal>

class JobList;

// What a folder scan needs from the window: a turn of the event loop after every entry,
// so that the "break" button, the timers and the game stay alive while it runs.
class FolderScanHost {
  public:
    virtual ~FolderScanHost() = default;
    virtual void Yield() = 0;
};

// The folder a scan starts from, as its rows name it: a file of the scan gets the target
// sub-folder name + its own folder's path from position length on (1-based, that is from
// the "/" that ends the root's path).
struct ScanRoot {
    qint32 length = 0;  // length of the root's path with its trailing "/"
    QString name;       // the root's own name
};

// The root of a scan of folderPath. The file system root "/" has no name of its own; it is
// called "root", so that its files land in "<target>/root/..." as a drive's files land in a
// folder named after the drive.
ScanRoot ScanRootOf(const QString& folderPath);

// Adds every file below a folder to the job list as a ticked row with its target
// sub-folder, and adds up their sizes. Rows are appended without comparing them with the
// list and are not recorded in the pending-job store. A folder of the tree without files
// and sub-folders is recorded in the job list (JobList::AddScannedFolder), so that the
// copy of the tree has its empty folders too. JobList::breakRequested ends the scan: once
// it is set no further row or folder is added.
//
// What counts as a file: regular files, and symbolic links to regular files (with their
// target's size; a copy reads through the link). Links to folders are not followed, so a
// link that points back up the tree cannot make the scan loop, and no folder is scanned
// twice. Devices, pipes, sockets and dangling links are skipped: reading a pipe would wait
// forever, and a device is no file to copy. Hidden entries are included. Every entry that is
// not copied (those, links to folders, folders that cannot be listed with all they hold,
// paths too long for the system) is recorded with its reason (JobList::AddLeftOut).
class FolderScan {
  public:
    FolderScan(JobList& jobs, FolderScanHost& host, ScanRoot root);

    // Total size in bytes of the files below path. A folder that vanished or cannot be
    // listed contributes 0 and no rows, and is recorded as left out; the scan goes on with
    // the next entry.
    qint64 SizeOf(const QString& path);

  private:
    JobList& jobs_;
    FolderScanHost& host_;
    ScanRoot root_;
};
