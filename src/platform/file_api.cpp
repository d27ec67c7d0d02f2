// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "file_api.h"

#include "file_names.h"
#include "folder_handle.h"
#include "platform/call_runner.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <linux/magic.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <vector>

namespace platform {
namespace {

QByteArray Native(const QString& path) {
    return EncodeFileName(path);
}

const char* At(const Place& place) {
    return place.name.constData();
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
        case Access::Append:
            flags |= O_WRONLY | O_APPEND;
            break;
    }
    if (disposition == Disposition::CreateAlways) flags |= O_CREAT;
    // Created only where the name is free; O_EXCL never follows a link either.
    if (disposition == Disposition::OpenAlways) flags |= O_CREAT | O_EXCL;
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

std::int64_t JoinOffset(std::int32_t high, std::int32_t low) {
    const std::uint64_t joined =
        (std::uint64_t(std::uint32_t(high)) << 32) | std::uint64_t(std::uint32_t(low));
    return std::int64_t(joined);
}

bool IsUnsupported(int error) {
    return error == ErrorFromErrno(EOPNOTSUPP);
}

bool IsUnreachable(int error) {
    return error == ErrorFromErrno(EIO) || error == ErrorFromErrno(ENODEV) ||
           IsLostConnection(error);
}

bool IsLostConnection(int error) {
    return error == ErrorFromErrno(ENOTCONN) || error == ErrorFromErrno(ESTALE);
}

void Seek(Handle& h, std::int64_t offset) {
    h.position = offset;
}

namespace {

unsigned ReadProcessUmask() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (!line.startsWith("Umask:")) continue;
            bool ok = false;
            const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
            if (ok) return mode_t(mask & 0777);
        }
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

}  // namespace

// Only the process itself changes its umask, and the program never sets one: it is read
// once, not for every file copied.
unsigned ProcessUmask() {
    static const unsigned mask = ReadProcessUmask();
    return mask;
}

// The calls themselves, made on the thread that calls them.
namespace here {

namespace {

NameKind KindOfMode(mode_t mode) {
    if (S_ISREG(mode)) return NameKind::Regular;
    if (S_ISDIR(mode)) return NameKind::Folder;
    if (S_ISLNK(mode)) return NameKind::Link;
    return NameKind::Special;
}

// The status of the name itself (Links::Refuse) or of what a final link reaches.
int StatName(const Place& place, Links links, struct stat* st) {
    return ::fstatat(place.folder, At(place), st, links == Links::Refuse ? AT_SYMLINK_NOFOLLOW : 0);
}

std::int64_t Nanoseconds(const struct timespec& t) {
    return std::int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

FileId IdOf(const struct stat& st) {
    return {std::uint64_t(st.st_dev), std::uint64_t(st.st_ino), true};
}

FileStamp StampOf(const struct stat& st) {
    return {IdOf(st), std::int64_t(st.st_size), Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim)};
}

// Refuses what must not be opened, by looking at the name before any open: the error
// number, or kErrNone when the name is missing or a regular file (or a folder, which the
// open itself refuses).
int RefuseByType(const Place& name, Links links) {
    struct stat st;
    if (StatName(name, links, &st) != 0) return kErrNone;
    switch (KindOfMode(st.st_mode)) {
        case NameKind::Link:
            return kErrIsLink;
        case NameKind::Special:
            return kErrNotRegularFile;
        default:
            return kErrNone;
    }
}

// The kernel's pseudo file systems show regular files whose size says nothing of their
// content (/proc/version is 0 bytes long, a sysfs attribute 4096): a copy by their size
// would be wrong, so they are refused like the other files that are no data.
bool OnPseudoFileSystem(int fd) {
    struct statfs fs;
    if (fstatfs(fd, &fs) != 0) return false;
    switch (fs.f_type) {
        case PROC_SUPER_MAGIC:
        case SYSFS_MAGIC:
        case DEBUGFS_MAGIC:
        case TRACEFS_MAGIC:
        case SECURITYFS_MAGIC:
        case CGROUP_SUPER_MAGIC:
        case CGROUP2_SUPER_MAGIC:
        case PSTOREFS_MAGIC:
        case BPF_FS_MAGIC:
            return true;
        default:
            return false;
    }
}

// Opens name. OpenAlways creates the file where the name is free, with no look first:
// O_EXCL neither follows a link nor opens what is there (created). Where the name is
// taken, what is there is looked at before it is opened instead (existed).
int OpenAtName(const Place& name, int flags, Links links, unsigned createMode, bool* created,
               bool* existed, int* refusal) {
    if (flags & O_EXCL) {
        const int fd = ::openat(name.folder, At(name), flags, createMode);
        *created = fd >= 0;
        if (fd >= 0 || errno != EEXIST) return fd;
        *existed = true;
        flags &= ~(O_CREAT | O_EXCL);
    }
    *refusal = RefuseByType(name, links);
    if (*refusal != kErrNone) return -1;
    return ::openat(name.folder, At(name), flags, createMode);
}

// Opens path with flags as OpenAtName does: the descriptor, or -1 with *error.
int OpenNamed(const QString& path, int flags, Links links, unsigned createMode, bool* created,
              bool* existed, int* error) {
    const Place name = PlaceOf(path);
    if (name.name.isEmpty()) {
        *error = kErrPathNotFound;
        return -1;
    }
    int refusal = kErrNone;
    const int fd = OpenAtName(name, flags, links, createMode & 07777, created, existed, &refusal);
    if (fd < 0) *error = refusal != kErrNone ? refusal : ErrorFromErrno(errno);
    return fd;
}

}  // namespace

OpenResult OpenFile(const QString& path, Access access, Sharing sharing, Disposition disposition,
                    Links links, unsigned createMode) {
    OpenResult result;
    const int flags = OpenFlags(access, disposition, links);
    bool created = false, existed = false;
    const int fd = OpenNamed(path, flags, links, createMode, &created, &existed, &result.error);
    if (fd < 0) return result;
    // A file the open created is a new regular file of a file system that takes files.
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (!created && OnPseudoFileSystem(fd))) {
        ::close(fd);
        result.error = S_ISDIR(st.st_mode) ? ErrorFromErrno(EISDIR) : kErrNotRegularFile;
        return result;
    }
    // The flags the file was opened with, O_NONBLOCK cleared (F_SETFL takes no others).
    fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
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
    result.handle.append = access == Access::Append;
    result.handle.position = result.handle.append ? std::int64_t(st.st_size) : 0;
    if (disposition != Disposition::CreateAlways) result.stamp = StampOf(st);
    if (existed) result.error = kErrAlreadyExists;
    return result;
}

OpenResult OpenToProbe(const QString& path) {
    OpenResult result;
    bool created = false, existed = false;
    result.handle.fd =
        OpenNamed(path, OpenFlags(Access::Read, Disposition::OpenExisting, Links::Follow),
                  Links::Follow, 0, &created, &existed, &result.error);
    return result;
}

OpenResult OpenReaderOf(const Handle& h) {
    OpenResult result;
    const QByteArray name = "/proc/self/fd/" + QByteArray::number(h.fd);
    const int fd = h.fd < 0 ? -1 : ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        result.error = ErrorFromErrno(h.fd < 0 ? EBADF : errno);
        return result;
    }
    result.handle.fd = fd;
    return result;
}

void CloseFile(Handle& h) {
    if (h.fd >= 0) ::close(h.fd);
    h.fd = -1;
    h.position = 0;
    h.append = false;
}

namespace {

// Moves count bytes at the joined offset with pread or pwrite, repeating short transfers.
// A read that gets nothing more stops without an error; a write that makes no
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

// Why a read that delivered nothing more at offset stopped: the end of the file (none), or,
// where the file is larger, a failed read. A network share that lost its server answers
// so (a short read, then nothing) instead of with an error.
int WhyReadEnded(const Handle& h, std::int64_t offset) {
    struct stat st;
    if (fstat(h.fd, &st) != 0) return ErrorFromErrno(errno);
    return offset < std::int64_t(st.st_size) ? ErrorFromErrno(EIO) : kErrNone;
}

}  // namespace

int ReadAt(Handle& h, std::int32_t high, std::int32_t low, char* buffer, std::int32_t count,
           std::int32_t* done) {
    std::int32_t moved = 0;
    int error = TransferAt(h, high, low, buffer, count, &moved, ::pread, kErrNone);
    if (error == kErrNone && moved < count) error = WhyReadEnded(h, h.position);
    if (done) *done = moved;
    return error;
}

// A run of reads; stop, when given, ends it early once it is set (the run was given up).
int ReadRun(Handle& h, std::vector<RunRead>& reads, char* buffer, RunEnd end,
            std::chrono::microseconds limit, const std::atomic<bool>* stop) {
    const auto until = std::chrono::steady_clock::now() + limit;
    int made = 0;
    for (RunRead& read : reads) {
        if (stop && stop->load(std::memory_order_relaxed)) break;
        read.error = here::ReadAt(h, std::int32_t(std::uint64_t(read.offset) >> 32),
                                  std::int32_t(std::uint32_t(std::uint64_t(read.offset))), buffer,
                                  read.count, &read.done);
        buffer += read.count;
        ++made;
        if ((end == RunEnd::AtFailure && !read.Whole()) ||
            std::chrono::steady_clock::now() >= until)
            break;
    }
    return made;
}

int UnreachableError(const Handle& h) {
    struct stat st;
    if (h.fd < 0 || fstat(h.fd, &st) == 0) return kErrNone;
    const int err = errno;
    if (err != EIO && err != ENOTCONN && err != ESTALE && err != ENODEV) return kErrNone;
    return ErrorFromErrno(err);
}

int WriteAt(Handle& h, std::int32_t high, std::int32_t low, const char* buffer, std::int32_t count,
            std::int32_t* done) {
    // A file opened for appending takes every write at its end, whatever the offset says.
    if (h.append && JoinOffset(high, low) != h.position) {
        if (done) *done = 0;
        return ErrorFromErrno(ESPIPE);
    }
    return TransferAt(h, high, low, buffer, count, done, ::pwrite, kErrDiskFull);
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
    const Place name = PlaceOf(path);
    if (name.name.isEmpty()) return kErrPathNotFound;
    const int fd = ::openat(name.folder, At(name), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return ErrorFromErrno(errno);
    // A file system that cannot flush a folder (EINVAL) has nothing there to flush.
    const int error = (fsync(fd) == 0 || errno == EINVAL) ? kErrNone : ErrorFromErrno(errno);
    ::close(fd);
    return error;
}

int FlushFileSystemOf(const QString& path) {
    const Place name = PlaceOf(path);
    if (name.name.isEmpty()) return kErrPathNotFound;
    const int fd = ::openat(name.folder, At(name), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return ErrorFromErrno(errno);
    const int error = syncfs(fd) == 0 ? kErrNone : ErrorFromErrno(errno);
    ::close(fd);
    return error;
}

std::int64_t SizeOfHandle(const Handle& h) {
    struct stat st;
    if (h.fd < 0 || fstat(h.fd, &st) != 0) return -1;
    return std::int64_t(st.st_size);
}

std::int64_t FirstUnwrittenOffset(const Handle& h) {
    if (h.fd < 0) return -1;
    // The file systems count unwritten extents whose data is not in the page cache as
    // holes too, so one look for the first hole finds both.
    const std::int64_t size = here::SizeOfHandle(h);
    const off_t hole = ::lseek(h.fd, 0, SEEK_HOLE);
    return hole >= 0 && hole < size ? std::int64_t(hole) : -1;
}

std::int64_t SizeOfName(const QString& path, Links links) {
    OpenResult r = here::OpenFile(path, Access::Read, Sharing::DenyWrite, Disposition::OpenExisting,
                                  links, 0666);
    if (r.error != kErrNone) return -1;
    const std::int64_t size = here::SizeOfHandle(r.handle);
    here::CloseFile(r.handle);
    return size;
}

FileStamp StampOfHandle(const Handle& h) {
    struct stat st;
    if (h.fd < 0 || fstat(h.fd, &st) != 0) return {};
    return StampOf(st);
}

FileStamp StampOfName(const QString& path) {
    struct stat st;
    const Place name = PlaceOf(path);
    if (name.name.isEmpty() || StatName(name, Links::Refuse, &st) != 0) return {};
    return StampOf(st);
}

int TakeModeAndTime(Handle& target, const Handle& source, ModeBits bits) {
    struct stat st;
    if (source.fd < 0 || fstat(source.fd, &st) != 0) return ErrorFromErrno(errno);
    if (target.fd < 0) return ErrorFromErrno(EBADF);
    const mode_t mask = bits == ModeBits::WithinUmask ? ~ProcessUmask() : 0777;
    if (fchmod(target.fd, st.st_mode & 0777 & mask) != 0) return ErrorFromErrno(errno);
    // The access time is the copy's own; only the modification time is the source's.
    const struct timespec times[2] = {{0, UTIME_OMIT}, st.st_mtim};
    return futimens(target.fd, times) == 0 ? kErrNone : ErrorFromErrno(errno);
}

int TakeDataFileMode(const QString& to, const QString& from) {
    struct stat st;
    const Place source = PlaceOf(from), target = PlaceOf(to);
    if (source.name.isEmpty() || StatName(source, Links::Follow, &st) != 0)
        return ErrorFromErrno(errno);
    return ::fchmodat(target.folder, At(target), st.st_mode & 0666, 0) == 0 ? kErrNone
                                                                            : ErrorFromErrno(errno);
}

bool IsFolder(const QString& path) {
    struct stat st;
    const Place name = PlaceOf(path);
    return !name.name.isEmpty() && StatName(name, Links::Follow, &st) == 0 && S_ISDIR(st.st_mode);
}

bool SameFile(const QString& a, const QString& b) {
    struct stat first, second;
    const Place nameA = PlaceOf(a), nameB = PlaceOf(b);
    // The second name first: a copy asks about a target that mostly does not exist yet.
    return !nameA.name.isEmpty() && !nameB.name.isEmpty() &&
           StatName(nameB, Links::Follow, &second) == 0 &&
           StatName(nameA, Links::Follow, &first) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

namespace {

// Looks the name up, following a final link or not. A missing name is Missing only when
// its folder can be searched; otherwise the name cannot be looked up at all.
NameKind LookUp(const QString& path, Links links) {
    const Place name = PlaceOf(path);
    if (name.name.isEmpty()) return NameKind::Unreachable;
    struct stat st;
    if (StatName(name, links, &st) == 0) return KindOfMode(st.st_mode);
    if (errno != ENOENT) return NameKind::Unreachable;
    // A name right below a held folder is looked up in that very folder, which is there.
    if (name.below() && !name.name.contains('/')) return NameKind::Missing;
    const QByteArray folder = Native(QFileInfo(path).absolutePath());
    return (::stat(folder.constData(), &st) == 0 && S_ISDIR(st.st_mode)) ? NameKind::Missing
                                                                         : NameKind::Unreachable;
}

}  // namespace

int FileState(const QString& path) {
    switch (LookUp(path, Links::Follow)) {
        case NameKind::Regular:
            return 1;
        case NameKind::Unreachable:
            return -2;
        default:
            return -1;
    }
}

NameKind KindOfName(const QString& path) {
    return LookUp(path, Links::Refuse);
}

bool NameFits(const QString& path) {
    const QFileInfo info(path);
    const Place name = PlaceOf(path);
    // A name right below a held folder: the limit of that very folder.
    const long limit = name.below() && !name.name.contains('/')
                           ? ::fpathconf(name.folder, _PC_NAME_MAX)
                           : ::pathconf(Native(info.absolutePath()).constData(), _PC_NAME_MAX);
    return Native(info.fileName()).size() <= (limit > 0 ? limit : NAME_MAX);
}

bool IsLockedElsewhere(const QString& path) {
    // Only a regular file can be held by a copy (a link counts as the file it reaches); a
    // pipe or device is never opened for the look, as opening a device may act on it.
    const Place name = PlaceOf(path);
    struct stat st;
    if (StatName(name, Links::Follow, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    const int fd = ::openat(name.folder, At(name), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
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
    const Place name = PlaceOf(path);
    ::unlinkat(name.folder, At(name), 0);
}

void RenameReplacing(const QString& from, const QString& to) {
    if (IsLockedElsewhere(to) || IsLockedElsewhere(from)) return;
    const Place source = PlaceOf(from), target = PlaceOf(to);
    ::renameat(source.folder, At(source), target.folder, At(target));
}

namespace {

bool SameInode(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// For a file system that knows neither the no-replace rename nor hard links (many FUSE file
// systems): the name is taken first with an empty file of the program's own, which only a
// free name allows, and the rename then replaces that file and no other. A look at the
// name before the rename would leave a moment in which a file put there is replaced.
int RenameOntoPlaceholder(const Place& source, const Place& target) {
    const int fd = ::openat(target.folder, At(target),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return errno == EEXIST ? kErrAlreadyExists : ErrorFromErrno(errno);
    struct stat placeholder, present;
    const bool known = fstat(fd, &placeholder) == 0;
    ::close(fd);
    // Somebody who took the placeholder away and put a file there keeps that file.
    if (!known || StatName(target, Links::Refuse, &present) != 0 ||
        !SameInode(placeholder, present))
        return kErrAlreadyExists;
    if (::renameat(source.folder, At(source), target.folder, At(target)) == 0) return kErrNone;
    const int err = errno;
    if (StatName(target, Links::Refuse, &present) == 0 && SameInode(placeholder, present))
        ::unlinkat(target.folder, At(target), 0);
    return ErrorFromErrno(err);
}

}  // namespace

int RenameNoReplace(const QString& from, const QString& to) {
    if (IsLockedElsewhere(to) || IsLockedElsewhere(from)) return kErrAccessDenied;
    const Place source = PlaceOf(from), target = PlaceOf(to);
    if (::renameat2(source.folder, At(source), target.folder, At(target), RENAME_NOREPLACE) == 0)
        return kErrNone;
    if (errno != EINVAL && errno != ENOSYS) return ErrorFromErrno(errno);
    // A file system without the no-replace rename: a hard link is made only where the
    // name is free, and then the old name goes.
    if (::linkat(source.folder, At(source), target.folder, At(target), 0) == 0) {
        ::unlinkat(source.folder, At(source), 0);
        return kErrNone;
    }
    if (errno == EEXIST) return kErrAlreadyExists;
    if (errno != EPERM && errno != ENOSYS && errno != EOPNOTSUPP) return ErrorFromErrno(errno);
    return RenameOntoPlaceholder(source, target);
}

int RenameOnto(const QString& from, const QString& to, const FileStamp& replaceable) {
    if (!replaceable.id.valid) return RenameNoReplace(from, to);
    const FileStamp present = StampOfName(to);
    if (!present.id.valid) return RenameNoReplace(from, to);
    if (present != replaceable) return kErrAlreadyExists;
    if (IsLockedElsewhere(to) || IsLockedElsewhere(from)) return kErrAccessDenied;
    const Place source = PlaceOf(from), target = PlaceOf(to);
    return ::renameat(source.folder, At(source), target.folder, At(target)) == 0
               ? kErrNone
               : ErrorFromErrno(errno);
}

void CreateFolder(const QString& path) {
    const Place name = PlaceOf(path);
    if (!name.name.isEmpty()) ::mkdirat(name.folder, At(name), 0777);
}

}  // namespace here

// The calls as the rest of the program makes them: through this thread's runner, if any. A
// given-up call answers as a failure that leaves the user's files as they are: nothing
// found, nothing to delete or replace, no size, no name that fits less.
namespace {

CallSubject Named(const QString& path, const QString& other = QString()) {
    CallSubject subject;
    subject.path = path;
    subject.otherPath = other;
    return subject;
}

CallSubject Opened(const Handle& h) {
    CallSubject subject;
    subject.fd = h.fd;
    return subject;
}

OpenResult GivenUpOpen() {
    OpenResult result;
    result.error = kErrGivenUp;
    return result;
}

// An open that ends after it was given up closes what it opened.
void CloseOpened(OpenResult& opened) {
    here::CloseFile(opened.handle);
}

// A transfer as it ended on the helper: its error, the bytes moved and the position after.
struct Moved {
    int error = kErrGivenUp;
    std::int32_t done = 0;
    std::int64_t position = 0;
};

}  // namespace

OpenResult OpenFile(const QString& path, Access access, Sharing sharing, Disposition disposition,
                    Links links, unsigned createMode) {
    const OpenResult opened = RunFileCall(
        GivenUpOpen(), Named(path),
        [=] { return here::OpenFile(path, access, sharing, disposition, links, createMode); },
        CloseOpened);
    NoteOpened(opened.handle.fd, MayWait(Named(path)));
    return opened;
}

void CloseFile(Handle& h) {
    if (h.fd >= 0 && CloseUnlessHeld(h.fd)) {
        Handle closing = h;
        CallSubject subject = Opened(h);
        subject.closes = true;
        RunFileCall(0, subject, [closing]() mutable {
            here::CloseFile(closing);
            return 0;
        });
    }
    ForgetOpened(h.fd);
    h.fd = -1;
    h.position = 0;
    h.append = false;
}

OpenResult OpenToProbe(const QString& path) {
    const OpenResult opened = RunFileCall(
        GivenUpOpen(), Named(path), [path] { return here::OpenToProbe(path); }, CloseOpened);
    NoteOpened(opened.handle.fd, MayWait(Named(path)));
    return opened;
}

OpenResult OpenReaderOf(const Handle& h) {
    const Handle of = h;
    const OpenResult opened = RunFileCall(
        GivenUpOpen(), Opened(h), [of] { return here::OpenReaderOf(of); }, CloseOpened);
    NoteOpened(opened.handle.fd, MayWait(Opened(h)));
    return opened;
}

// The data goes through a buffer of the call's own, so that a transfer given up never
// reads or writes the caller's memory later.
int ReadAt(Handle& h, std::int32_t high, std::int32_t low, char* buffer, std::int32_t count,
           std::int32_t* done) {
    if (!HasRunner() || !MayWait(Opened(h))) return here::ReadAt(h, high, low, buffer, count, done);
    const std::shared_ptr<char[]> own(new char[size_t(std::max(count, 0))]);
    const Moved moved = RunFileCall(Moved{}, Opened(h), [h, high, low, own, count]() mutable {
        Moved m;
        m.error = here::ReadAt(h, high, low, own.get(), count, &m.done);
        m.position = h.position;
        return m;
    });
    if (moved.error != kErrGivenUp) {
        std::memcpy(buffer, own.get(), size_t(moved.done));
        h.position = moved.position;
    }
    if (done) *done = moved.done;
    return moved.error;
}

int ReadRun(Handle& h, std::vector<RunRead>& reads, char* buffer, RunEnd end,
            std::chrono::microseconds limit) {
    if (!HasRunner() || !MayWait(Opened(h)))
        return here::ReadRun(h, reads, buffer, end, limit, nullptr);
    std::int64_t total = 0;
    for (const RunRead& read : reads) total += std::max(read.count, 0);
    struct Run {
        int made = -1;
        std::vector<RunRead> reads;
        std::int64_t position = 0;
    };
    const std::shared_ptr<char[]> own(new char[size_t(total)]);
    // Set once the run is given up: its next read is not made.
    const auto stop = std::make_shared<std::atomic<bool>>(false);
    const Run run = RunFileCall(Run{}, Opened(h), [h, own, stop, reads, end, limit]() mutable {
        Run r;
        r.made = here::ReadRun(h, reads, own.get(), end, limit, stop.get());
        r.reads = std::move(reads);
        r.position = h.position;
        return r;
    });
    if (run.made < 0) {
        stop->store(true, std::memory_order_relaxed);
        return -1;
    }
    reads = run.reads;
    std::int64_t delivered = 0;
    for (int i = 0; i < run.made; ++i) delivered += reads[size_t(i)].count;
    std::memcpy(buffer, own.get(), size_t(delivered));
    h.position = run.position;
    return run.made;
}

int WriteAt(Handle& h, std::int32_t high, std::int32_t low, const char* buffer, std::int32_t count,
            std::int32_t* done) {
    if (!HasRunner() || !MayWait(Opened(h)))
        return here::WriteAt(h, high, low, buffer, count, done);
    const std::shared_ptr<char[]> own(new char[size_t(std::max(count, 0))]);
    std::memcpy(own.get(), buffer, size_t(std::max(count, 0)));
    const Moved moved = RunFileCall(Moved{}, Opened(h), [h, high, low, own, count]() mutable {
        Moved m;
        m.error = here::WriteAt(h, high, low, own.get(), count, &m.done);
        m.position = h.position;
        return m;
    });
    if (moved.error != kErrGivenUp) h.position = moved.position;
    if (done) *done = moved.done;
    return moved.error;
}

int UnreachableError(const Handle& h) {
    return RunFileCall(kErrGivenUp, Opened(h), [h] { return here::UnreachableError(h); });
}

int SetEndOfFile(Handle& h) {
    return RunFileCall(kErrGivenUp, Opened(h), [h]() mutable { return here::SetEndOfFile(h); });
}

int Flush(Handle& h) {
    return RunFileCall(kErrGivenUp, Opened(h), [h]() mutable { return here::Flush(h); });
}

int FlushFolder(const QString& path) {
    return RunFileCall(kErrGivenUp, Named(path), [path] { return here::FlushFolder(path); });
}

int FlushFileSystemOf(const QString& path) {
    return RunFileCall(kErrGivenUp, Named(path), [path] { return here::FlushFileSystemOf(path); });
}

std::int64_t SizeOfHandle(const Handle& h) {
    return RunFileCall(std::int64_t(-1), Opened(h), [h] { return here::SizeOfHandle(h); });
}

std::int64_t FirstUnwrittenOffset(const Handle& h) {
    return RunFileCall(std::int64_t(-1), Opened(h), [h] { return here::FirstUnwrittenOffset(h); });
}

std::int64_t SizeOfName(const QString& path, Links links) {
    return RunFileCall(std::int64_t(-1), Named(path),
                       [path, links] { return here::SizeOfName(path, links); });
}

FileStamp StampOfHandle(const Handle& h) {
    return RunFileCall(FileStamp{}, Opened(h), [h] { return here::StampOfHandle(h); });
}

FileStamp StampOfName(const QString& path) {
    return RunFileCall(FileStamp{}, Named(path), [path] { return here::StampOfName(path); });
}

int TakeModeAndTime(Handle& target, const Handle& source, ModeBits bits) {
    CallSubject subject = Opened(target);
    subject.otherFd = source.fd;
    return RunFileCall(kErrGivenUp, subject, [target, source, bits]() mutable {
        return here::TakeModeAndTime(target, source, bits);
    });
}

int TakeDataFileMode(const QString& to, const QString& from) {
    return RunFileCall(kErrGivenUp, Named(to, from),
                       [to, from] { return here::TakeDataFileMode(to, from); });
}

bool IsFolder(const QString& path) {
    return RunFileCall(false, Named(path), [path] { return here::IsFolder(path); });
}

bool SameFile(const QString& a, const QString& b) {
    return RunFileCall(false, Named(a, b), [a, b] { return here::SameFile(a, b); });
}

int FileState(const QString& path) {
    return RunFileCall(-2, Named(path), [path] { return here::FileState(path); });
}

NameKind KindOfName(const QString& path) {
    return RunFileCall(NameKind::Unreachable, Named(path),
                       [path] { return here::KindOfName(path); });
}

bool NameFits(const QString& path) {
    return RunFileCall(true, Named(path), [path] { return here::NameFits(path); });
}

bool IsLockedElsewhere(const QString& path) {
    return RunFileCall(true, Named(path), [path] { return here::IsLockedElsewhere(path); });
}

void DeleteQuietly(const QString& path) {
    RunFileCall(0, Named(path), [path] {
        here::DeleteQuietly(path);
        return 0;
    });
}

void RenameReplacing(const QString& from, const QString& to) {
    RunFileCall(0, Named(to, from), [from, to] {
        here::RenameReplacing(from, to);
        return 0;
    });
}

bool IsLink(const QString& path) {
    return KindOfName(path) == NameKind::Link;
}

int RenameNoReplace(const QString& from, const QString& to) {
    return RunFileCall(kErrGivenUp, Named(to, from),
                       [from, to] { return here::RenameNoReplace(from, to); });
}

int RenameOnto(const QString& from, const QString& to, const FileStamp& replaceable) {
    return RunFileCall(kErrGivenUp, Named(to, from),
                       [from, to, replaceable] { return here::RenameOnto(from, to, replaceable); });
}

void CreateFolder(const QString& path) {
    RunFileCall(0, Named(path), [path] {
        here::CreateFolder(path);
        return 0;
    });
}

}  // namespace platform
