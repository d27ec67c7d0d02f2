// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Folders held open by their descriptors, so that the names below a folder are reached from
// the folder itself and not from a path that someone may change meanwhile: a folder of a
// copied tree that is swapped for a link while the copy runs cannot send the copy elsewhere.
//
// The calls run through this thread's runner where they may wait for a server
// (call_runner.h); a given-up call answers kErrGivenUp.

#include <QByteArray>
#include <QString>

#include <fcntl.h>

namespace platform {

struct FolderHandle {
    int fd = -1;
    bool isOpen() const { return fd >= 0; }
};

// Opens the folder at path; a link there is followed, as a folder the user named may be
// one. 0 or the error number.
int OpenFolder(const QString& path, FolderHandle* folder);
// Opens the folder name inside parent without following a link. A missing folder is
// created first, for the owner alone (the copy gives it its final permission bits once its
// contents are written) when create is set; created tells whether this call made it. A
// link at the name gives kErrIsLink, anything else that is no folder kErrPathNotFound.
int OpenSubFolder(const FolderHandle& parent, const QString& name, bool create,
                  FolderHandle* folder, bool* created = nullptr);
// A folder that a given-up call still uses is closed once that call ends.
void CloseFolder(FolderHandle& folder);
// A path that names the open folder itself: the names below it are looked up from the
// descriptor, whatever has become of the path it was opened by. Empty when the system
// offers no such path (/proc is not mounted). 0, or kErrGivenUp.
int PathThrough(const FolderHandle& folder, QString* path);

// A name as the *at() calls take it. A path below one that PathThrough gives is looked up
// from the held folder's descriptor itself, as the kernel would resolve it through /proc,
// but without a walk through /proc for every call: the copy of a tree makes dozens of
// calls per file. Every other path is taken as it is, from the working folder.
struct Place {
    int folder = AT_FDCWD;
    QByteArray name;  // empty when the path cannot be a file name
    bool below() const { return folder != AT_FDCWD; }
};
Place PlaceOf(const QString& path);
// The held folder's descriptor of a path below one that PathThrough gives; -1 for any other.
int HeldFolderOf(const QString& path);

// Gives the folder the permission bits of sourceFolder within the umask (never the
// set-user, set-group or sticky bit) and its modification time, as cp -p and rsync -pt do.
// 0, or the error number of the step that failed.
int TakeFolderModeAndTime(const FolderHandle& folder, const QString& sourceFolder);
// Gives the folder the bits mkdir gives a new folder: 0777 within the umask.
int GiveUsualFolderMode(const FolderHandle& folder);

}  // namespace platform
