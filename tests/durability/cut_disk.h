// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QProcess>
#include <QString>

// The image file of a CutDisk and the file system made on it: "ext4", "xfs" or "btrfs".
struct DiskImage {
    QString path;
    QString fileSystem;
};

// A file system on a loop device whose backing file lies on the cut file system
// (fm_cutfs): a disk with a volatile write cache whose power a test can cut. Mounting it
// again after a cut replays the journal (the log), as a restart after a power failure does.
// Everything it mounted and attached is undone when it is destroyed, also when a test
// fails half way.
class CutDisk {
  public:
    // Shows the image file (in its own folder, which must hold nothing else that matters)
    // through the cut file system below work, attaches it to a loop device, makes the
    // image's file system on it when format is set, and mounts it at root(). seed chooses
    // the cache's write-back order.
    CutDisk(const DiskImage& image, const QString& work, quint64 seed, bool format);
    ~CutDisk();
    CutDisk(const CutDisk&) = delete;
    CutDisk& operator=(const CutDisk&) = delete;

    // "" once the file system is mounted, else what the machine refused or what failed.
    const QString& error() const { return error_; }
    QString root() const { return work_ + "/ext4"; }

    // From now on the disk stores nothing: what its cache held is lost, and every later
    // write and flush is acknowledged and dropped.
    void CutPower();
    // Unmounts the file system (lazily when something still holds it), detaches the loop
    // device and stops the cut file system; what went wrong, or "".
    QString Shutdown();
    // What the cut file system reported about the writes it stored and dropped.
    const QString& report() const { return report_; }

  private:
    QString Mount(const DiskImage& image, quint64 seed, bool format);

    QString work_;
    QProcess server_;
    QString device_;
    bool mounted_ = false;
    QString error_;
    QString report_;
};

// The image file for a CutDisk: a sparse file of the given size; "" or why it failed.
QString MakeDiskImage(const QString& path, qint64 bytes);
