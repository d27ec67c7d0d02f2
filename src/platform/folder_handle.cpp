// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "folder_handle.h"

#include "file_api.h"
#include "file_names.h"
#include "platform/call_runner.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <optional>

namespace platform {
namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
constexpr QStringView kThrough = u"/proc/self/fd/";

// The descriptor number of "/proc/self/fd/N/..." and where the name below it starts; -1
// for any other path.
int DescriptorIn(QStringView path, qsizetype* nameAt) {
    if (!path.startsWith(kThrough)) return -1;
    const qsizetype slash = path.indexOf(u'/', kThrough.size());
    if (slash <= kThrough.size() || slash + 1 >= path.size()) return -1;
    int fd = 0;
    for (const QChar digit : path.mid(kThrough.size(), slash - kThrough.size())) {
        if (!digit.isDigit() || fd > (1 << 24)) return -1;
        fd = fd * 10 + digit.digitValue();
    }
    *nameAt = slash + 1;
    return fd;
}

// What stands at a sub-folder's name that could not be opened as a folder without following
// a link: a link, something else that is no folder, or the open's own failure.
int RefusalAt(int parent, const QByteArray& name, int openError) {
    struct stat st;
    if (::fstatat(parent, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return ErrorFromErrno(openError);
    if (S_ISLNK(st.st_mode)) return kErrIsLink;
    if (!S_ISDIR(st.st_mode)) return kErrPathNotFound;
    return ErrorFromErrno(openError);
}

// A folder as its open ended, on the thread the open ran on.
struct Opened {
    int fd = -1;
    int error = kErrGivenUp;
    bool created = false;
};

// An open that ends after it was given up closes what it opened; a folder it made stays,
// empty, for the next run.
void CloseLate(const Opened& opened) {
    if (opened.fd >= 0) ::close(opened.fd);
}

Opened OpenOrMake(int parent, const QByteArray& name, bool create) {
    // The open comes first, so that a folder that is there costs no failing mkdir. mkdirat
    // never follows a link at the name either: it fails with EEXIST, and the open after it
    // refuses the link.
    Opened opened;
    opened.fd = ::openat(parent, name.constData(), kFolderFlags | O_NOFOLLOW);
    if (opened.fd < 0 && errno == ENOENT && create) {
        opened.created = ::mkdirat(parent, name.constData(), 0700) == 0;
        opened.fd = ::openat(parent, name.constData(), kFolderFlags | O_NOFOLLOW);
    }
    opened.error = opened.fd >= 0 ? kErrNone : RefusalAt(parent, name, errno);
    return opened;
}

CallSubject InFolder(int fd) {
    CallSubject subject;
    subject.fd = fd;
    return subject;
}

}  // namespace

int OpenFolder(const QString& path, FolderHandle* folder) {
    const QByteArray name = EncodeFileName(path);
    if (name.isEmpty()) return kErrPathNotFound;
    CallSubject named;
    named.path = path;
    const Opened opened = RunFileCall(
        Opened{}, named,
        [name] {
            Opened o;
            o.fd = ::open(name.constData(), kFolderFlags);
            o.error = o.fd >= 0 ? kErrNone : ErrorFromErrno(errno);
            return o;
        },
        CloseLate);
    folder->fd = opened.fd;
    NoteOpened(folder->fd, MayWait(named));
    return opened.error;
}

int OpenSubFolder(const FolderHandle& parent, const QString& name, bool create,
                  FolderHandle* folder, bool* created) {
    if (created) *created = false;
    const QByteArray native = EncodeFileName(name);
    if (native.isEmpty() || native.contains('/')) return kErrPathNotFound;
    const int in = parent.fd;
    const Opened opened = RunFileCall(
        Opened{}, InFolder(parent.fd),
        [in, native, create] { return OpenOrMake(in, native, create); }, CloseLate);
    if (created) *created = opened.created;
    folder->fd = opened.fd;
    NoteOpened(folder->fd, MayWait(InFolder(parent.fd)));
    return opened.error;
}

void CloseFolder(FolderHandle& folder) {
    ForgetOpened(folder.fd);
    // A folder's close never waits for its file system: there is nothing to write back.
    if (folder.isOpen() && CloseUnlessHeld(folder.fd)) ::close(folder.fd);
    folder.fd = -1;
}

int PathThrough(const FolderHandle& folder, QString* path) {
    path->clear();
    if (!folder.isOpen()) return kErrNone;
    const int fd = folder.fd;
    const std::optional<QString> through = RunFileCall(
        std::optional<QString>(), InFolder(folder.fd), [fd]() -> std::optional<QString> {
            const QString named = kThrough.toString() + QString::number(fd);
            struct stat reached, held;
            // The path must reach this very folder; a system without /proc has no such path.
            if (::stat(EncodeFileName(named).constData(), &reached) != 0 ||
                ::fstat(fd, &held) != 0 || reached.st_dev != held.st_dev ||
                reached.st_ino != held.st_ino)
                return QString();
            return named;
        });
    if (!through) return kErrGivenUp;
    *path = *through;
    return kErrNone;
}

int HeldFolderOf(const QString& path) {
    qsizetype nameAt = 0;
    return DescriptorIn(path, &nameAt);
}

Place PlaceOf(const QString& path) {
    qsizetype nameAt = 0;
    const int fd = DescriptorIn(path, &nameAt);
    if (fd < 0) return {AT_FDCWD, EncodeFileName(path)};
    return {fd, EncodeFileName(path.mid(nameAt))};
}

namespace {

int TakeModeAndTimeHere(int folder, const QString& sourceFolder) {
    struct stat st;
    if (::stat(EncodeFileName(sourceFolder).constData(), &st) != 0) return ErrorFromErrno(errno);
    if (!S_ISDIR(st.st_mode)) return kErrPathNotFound;
    if (::fchmod(folder, st.st_mode & 0777 & ~mode_t(ProcessUmask())) != 0)
        return ErrorFromErrno(errno);
    const struct timespec times[2] = {{0, UTIME_OMIT}, st.st_mtim};
    return ::futimens(folder, times) == 0 ? kErrNone : ErrorFromErrno(errno);
}

}  // namespace

int TakeFolderModeAndTime(const FolderHandle& folder, const QString& sourceFolder) {
    const int fd = folder.fd;
    CallSubject subject = InFolder(fd);
    subject.otherPath = sourceFolder;
    return RunFileCall(kErrGivenUp, subject,
                       [fd, sourceFolder] { return TakeModeAndTimeHere(fd, sourceFolder); });
}

int GiveUsualFolderMode(const FolderHandle& folder) {
    const int fd = folder.fd;
    return RunFileCall(kErrGivenUp, InFolder(folder.fd), [fd] {
        return ::fchmod(fd, 0777 & ~mode_t(ProcessUmask())) == 0 ? kErrNone : ErrorFromErrno(errno);
    });
}

}  // namespace platform
