// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "file_length.h"

#include "platform/file_api.h"
#include "slicer/range_copy.h"

namespace resize {

bool SetFileLength(const QString& fileName, std::int64_t size, const QString& backupFile) {
    // The file is the one the user named, so a link there is followed, as truncate(1) does;
    // only regular files are opened (a pipe, socket or device is refused unopened).
    platform::OpenResult file =
        platform::OpenFile(fileName, platform::Access::ReadWrite, platform::Sharing::Exclusive,
                           platform::Disposition::OpenExisting);
    if (file.error != platform::kErrNone) return false;
    // The backup is read through the locked handle, so nobody can change the file between
    // the copy and the cut; it keeps the file's permission bits and modification time. A
    // backup name that is the file itself (or a link to it) finds the file locked, and the
    // copy fails.
    const std::int64_t length = platform::SizeOfHandle(file.handle);
    bool done = backupFile.isEmpty() ||
                (length >= 0 && slicer::CopyRangeToFile(file.handle, 0, length, backupFile,
                                                        slicer::Metadata::FromSource));
    if (done) {
        // Reading moved the handle's position, so it is set for every size, 0 included.
        platform::Seek(file.handle, size);
        done = platform::SetEndOfFile(file.handle) == platform::kErrNone;
    }
    platform::CloseFile(file.handle);
    return done;
}

}  // namespace resize
