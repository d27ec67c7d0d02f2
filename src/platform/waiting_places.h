// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Where a path really lies: on a file system whose calls may wait for a server (a network
// share, a file system a program serves: FUSE, or autofs, which mounts one on first use) or
// on a local one. A path may reach a share through a link in a local folder (~/nas ->
// /mnt/share), so the path is followed level by level as the system would, with the links
// of local folders read where they lie, and compared with the mount points of such file
// systems; a look never reaches inside one, as it could wait there for as long as its
// server does not answer. What a folder's path leads to is kept, per thread, until the
// mount table changes, what a whole path leads to for a fifth of a second: a tree of small
// files looks at each of its folders once, and at each file (and whether the mount table
// changed) once for its several calls.

#include <QString>

namespace platform {

// Whether a call on the absolute path may wait for a server.
bool PlaceMayWait(const QString& path);
// Forgets what was found: the mount table is read again at the next look.
void ForgetPlaces();

}  // namespace platform
