#include "file_api.h"

#include "file_names.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

namespace platform {
namespace {

QByteArray Native(const QString& path) {
    return EncodeFileName(path);
}

// Takes an advisory lock on the whole file for this open file description. Write locks
// need a descriptor open for writing, so a read-only open takes the shared lock, which
// still keeps every writer out.
bool LockWhole(int fd, short type) {
    struct flock fl = {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0;
    return fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

int OpenFlags(Access access, Disposition disposition, Links links) {
    // Non-blocking for the open itself, so that a pipe that slipped past the type check
    // cannot stop the program; the flag is cleared once the file is known to be regular.
    int flags = O_CLOEXEC | O_NONBLOCK;
    if (links == Links::Refuse) flags |= O_NOFOLLOW;
    switch (access) {
        case Access::Read:
            flags |= O_RDONLY;
            break;
        case Access::Write:
            flags |= O_WRONLY;
            break;
        case Access::ReadWrite:
            flags |= O_RDWR;
            break;
    }
    if (disposition != Disposition::OpenExisting) flags |= O_CREAT;
    return flags;
}

}  // namespace

int ErrorFromErrno(int err) {
    switch (err) {
        case 0:
            return kErrNone;
        case ENOENT:
            return kErrFileNotFound;
        case ENOTDIR:
            return kErrPathNotFound;
        case ENOSPC:
        case EDQUOT:
            return kErrDiskFull;
        case ENXIO:
        case ENODEV:
        case ENOMEDIUM:
            return kErrNotReady;
        case EEXIST:
            return kErrAlreadyExists;
        case EACCES:
        case EPERM:
        case EBUSY:
        case ETXTBSY:
        case EAGAIN:
            return kErrAccessDenied;  // EAGAIN: a conflicting lock
        case EIO:
            return 23;  // data error, as a bad sector reports it
        case EISDIR:
            return 5;
        case EBADF:
            return 6;
        case EROFS:
            return 19;
        case ELOOP:
            return kErrIsLink;
        case ENAMETOOLONG:
            return 206;
        case EFBIG:
            return 223;
        default:
            return 10000 + err;
    }
}

namespace {

// Refuses what must not be opened, by looking at the name before any open: the error
// number, or kErrNone when the name is missing or a regular file (or a folder, which the
// open itself refuses).
int RefuseByType(const QByteArray& name, Links links) {
    struct stat st;
    const int found =
        links == Links::Refuse ? ::lstat(name.constData(), &st) : ::stat(name.constData(), &st);
    if (found != 0) return kErrNone;
    if (S_ISLNK(st.st_mode)) return kErrIsLink;
    if (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) return kErrNone;
    return kErrNotRegularFile;
}

}  // namespace

OpenResult OpenFile(const QString& path, Access access, Sharing sharing, Disposition disposition,
                    Links links) {
    OpenResult result;
    const QByteArray name = Native(path);
    if (name.isEmpty()) {
        result.error = kErrPathNotFound;
        return result;
    }
    result.error = RefuseByType(name, links);
    if (result.error != kErrNone) return result;
    bool existed = false;
    if (disposition == Disposition::OpenAlways) {
        struct stat st;
        existed = ::lstat(name.constData(), &st) == 0;
    }
    const int fd = ::open(name.constData(), OpenFlags(access, disposition, links), 0666);
    if (fd < 0) {
        result.error = ErrorFromErrno(errno);
        return result;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        result.error = S_ISDIR(st.st_mode) ? ErrorFromErrno(EISDIR) : kErrNotRegularFile;
        return result;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    const bool canWrite = access != Access::Read;
    const short lockType = (sharing == Sharing::Exclusive && canWrite) ? F_WRLCK : F_RDLCK;
    if (!LockWhole(fd, lockType)) {
        const int err = errno;
        ::close(fd);
        result.error = (err == EAGAIN || err == EACCES) ? kErrAccessDenied : ErrorFromErrno(err);
        return result;
    }
    // Emptying happens only once the lock is ours, so a file another copy holds is never cut.
    if (disposition == Disposition::CreateAlways && ftruncate(fd, 0) != 0) {
        const int err = errno;
        ::close(fd);
        result.error = ErrorFromErrno(err);
        return result;
    }
    result.handle.fd = fd;
    result.handle.position = 0;
    if (existed) result.error = kErrAlreadyExists;
    return result;
}

void CloseFile(Handle& h) {
    if (h.fd >= 0) ::close(h.fd);
    h.fd = -1;
    h.position = 0;
}

std::int64_t JoinOffset(std::int32_t high, std::int32_t low) {
    const std::uint64_t joined =
        (std::uint64_t(std::uint32_t(high)) << 32) | std::uint64_t(std::uint32_t(low));
    return std::int64_t(joined);
}

namespace {

// Moves count bytes at the joined offset with pread or pwrite, repeating short transfers.
// A read that meets the end of the file stops without an error; a write that makes no
// progress means the device takes nothing more.
template <typename Buffer, typename Transfer>
int TransferAt(Handle& h, std::int32_t high, std::int32_t low, Buffer buffer, std::int32_t count,
               std::int32_t* done, Transfer transfer, int errorWhenStuck) {
    const std::int64_t offset = JoinOffset(high, low);
    std::int32_t moved = 0;
    int error = h.fd < 0 ? ErrorFromErrno(EBADF) : kErrNone;
    while (error == kErrNone && moved < count) {
        const ssize_t n = transfer(h.fd, buffer + moved, size_t(count - moved), offset + moved);
        if (n < 0) {
            if (errno != EINTR) error = ErrorFromErrno(errno);
        } else if (n == 0) {
            error = errorWhenStuck;
            break;
        } else {
            moved += std::int32_t(n);
        }
    }
    h.position = offset + moved;
    if (done) *done = moved;
    return error;
}

}  // namespace

int ReadAt(Handle& h, std::int32_t high, std::int32_t low, char* buffer, std::int32_t count,
           std::int32_t* done) {
    return TransferAt(h, high, low, buffer, count, done, ::pread, kErrNone);
}

int WriteAt(Handle& h, std::int32_t high, std::int32_t low, const char* buffer, std::int32_t count,
            std::int32_t* done) {
    return TransferAt(h, high, low, buffer, count, done, ::pwrite, kErrDiskFull);
}

void Seek(Handle& h, std::int64_t offset) {
    h.position = offset;
}

int SetEndOfFile(Handle& h) {
    if (h.fd < 0) return ErrorFromErrno(EBADF);
    return ftruncate(h.fd, h.position) == 0 ? kErrNone : ErrorFromErrno(errno);
}

int Flush(Handle& h) {
    if (h.fd < 0) return ErrorFromErrno(EBADF);
    return fdatasync(h.fd) == 0 ? kErrNone : ErrorFromErrno(errno);
}

int FlushFolder(const QString& path) {
    const QByteArray name = Native(path);
    if (name.isEmpty()) return kErrPathNotFound;
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return ErrorFromErrno(errno);
    // A file system that cannot flush a folder (EINVAL) has nothing there to flush.
    const int error = (fsync(fd) == 0 || errno == EINVAL) ? kErrNone : ErrorFromErrno(errno);
    ::close(fd);
    return error;
}

std::int64_t SizeOfHandle(const Handle& h) {
    struct stat st;
    if (h.fd < 0 || fstat(h.fd, &st) != 0) return -1;
    return std::int64_t(st.st_size);
}

std::int64_t SizeOfName(const QString& path) {
    OpenResult r = OpenFile(path, Access::Read, Sharing::DenyWrite, Disposition::OpenExisting);
    if (r.error != kErrNone) return -1;
    const std::int64_t size = SizeOfHandle(r.handle);
    CloseFile(r.handle);
    return size;
}

bool IsFolder(const QString& path) {
    struct stat st;
    const QByteArray name = Native(path);
    return !name.isEmpty() && ::stat(name.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool SameFile(const QString& a, const QString& b) {
    struct stat first, second;
    const QByteArray nameA = Native(a), nameB = Native(b);
    return !nameA.isEmpty() && !nameB.isEmpty() && ::stat(nameA.constData(), &first) == 0 &&
           ::stat(nameB.constData(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

int FileState(const QString& path) {
    const QByteArray name = Native(path);
    if (name.isEmpty()) return -2;
    struct stat st;
    if (::stat(name.constData(), &st) == 0) return S_ISREG(st.st_mode) ? 1 : -1;
    if (errno != ENOENT) return -2;
    // The name is missing: that is "not found" only when its folder can be searched.
    const QByteArray folder = Native(QFileInfo(path).absolutePath());
    return (::stat(folder.constData(), &st) == 0 && S_ISDIR(st.st_mode)) ? -1 : -2;
}

bool IsLockedElsewhere(const QString& path) {
    const QByteArray name = Native(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct flock fl = {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    const bool locked = fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
    ::close(fd);
    return locked;
}

void DeleteQuietly(const QString& path) {
    if (IsLockedElsewhere(path)) return;
    ::unlink(Native(path).constData());
}

void RenameReplacing(const QString& from, const QString& to) {
    if (IsLockedElsewhere(to) || IsLockedElsewhere(from)) return;
    ::rename(Native(from).constData(), Native(to).constData());
}

bool IsLink(const QString& path) {
    struct stat st;
    const QByteArray name = Native(path);
    return !name.isEmpty() && ::lstat(name.constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

int RenameNoReplace(const QString& from, const QString& to) {
    if (IsLockedElsewhere(to) || IsLockedElsewhere(from)) return kErrAccessDenied;
    const QByteArray source = Native(from), target = Native(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) ==
        0)
        return kErrNone;
    if (errno != EINVAL && errno != ENOSYS) return ErrorFromErrno(errno);
    // A file system without the no-replace rename: a hard link is made only where the
    // name is free, and then the old name goes.
    if (::link(source.constData(), target.constData()) != 0) return ErrorFromErrno(errno);
    ::unlink(source.constData());
    return kErrNone;
}

void CreateFolder(const QString& path) {
    const QByteArray name = Native(path);
    if (!name.isEmpty()) ::mkdir(name.constData(), 0777);
}

}  // namespace platform
