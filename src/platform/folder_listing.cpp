// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "folder_listing.h"

#include "file_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace platform {
namespace {

bool IsDotOrDotDot(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

void TakeKind(const struct stat& st, FolderEntry* entry) {
    if (S_ISREG(st.st_mode)) {
        entry->kind = FolderEntry::RegularFile;
        entry->size = std::int64_t(st.st_size);
    } else if (S_ISDIR(st.st_mode)) {
        entry->kind = FolderEntry::Folder;
    }
}

// Kind and size of one entry; false when it is gone already.
bool Inspect(int folderFd, const struct dirent* d, FolderEntry* entry) {
    // A folder needs no look at its inode: the listing's type says enough.
    if (d->d_type == DT_DIR) {
        entry->kind = FolderEntry::Folder;
        return true;
    }
    struct stat st;
    if (fstatat(folderFd, d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (S_ISLNK(st.st_mode)) {
        entry->isLink = true;
        if (fstatat(folderFd, d->d_name, &st, 0) != 0) return true;  // dangling: Other
    }
    TakeKind(st, entry);
    return true;
}

}  // namespace

bool ListFolder(const QString& path, QVector<FolderEntry>* entries) {
    entries->clear();
    const QByteArray name = EncodeFileName(path);
    if (name.isEmpty()) return false;
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    DIR* folder = fdopendir(fd);
    if (!folder) {
        ::close(fd);
        return false;
    }
    while (const struct dirent* d = readdir(folder)) {
        if (IsDotOrDotDot(d->d_name)) continue;
        FolderEntry entry;
        if (!Inspect(fd, d, &entry)) continue;
        entry.name = DecodeFileName(QByteArray(d->d_name, qsizetype(std::strlen(d->d_name))));
        entries->append(std::move(entry));
    }
    closedir(folder);  // closes fd as well
    return true;
}

}  // namespace platform
