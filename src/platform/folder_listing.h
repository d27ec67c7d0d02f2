// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Listing one folder (the find-first/find-next service): every entry in the order the
// file system gives it, hidden ones included, "." and ".." left out.

#include <QString>
#include <QVector>
#include <cstdint>

namespace platform {

struct FolderEntry {
    enum Kind { RegularFile, Folder, Other };
    QString name;  // decoded with DecodeFileName, so every name can be opened again
    Kind kind = Other;
    bool isLink = false;    // a symbolic link; kind and size are those of its target
    std::int64_t size = 0;  // bytes of a regular file, 0 otherwise
};

// Reads the whole folder and closes it again before returning, so that a caller that
// walks a deep tree keeps no folder open while it descends. A dangling link has the kind
// Other; an entry that vanished between listing and looking at it is left out. False
// when the folder cannot be opened (missing, not a folder, no permission); an error in
// the middle of the listing ends it with the entries read so far.
bool ListFolder(const QString& path, QVector<FolderEntry>* entries);

}  // namespace platform
