// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Handle-based file access in the shape the copy engine is written against: explicit
// access, sharing and creation rules, 64-bit offsets passed as two signed 32-bit words,
// and Windows-style error numbers as results. This is the only place that calls the
// POSIX file functions; everything above it speaks in these terms.

#include <QString>
#include <chrono>
#include <cstdint>
#include <vector>

namespace platform {

// Error numbers the callers decide on. Every other failure maps to a positive number
// of its own (see ErrorFromErrno); success is 0.
inline constexpr int kErrNone = 0;
inline constexpr int kErrFileNotFound = 2;
inline constexpr int kErrPathNotFound = 3;
inline constexpr int kErrDiskFull = 112;       // ENOSPC, EDQUOT
inline constexpr int kErrNotReady = 21;        // ENXIO, ENODEV, ENOMEDIUM
inline constexpr int kErrAlreadyExists = 183;  // EEXIST, or OpenAlways finding the file
inline constexpr int kErrAccessDenied = 70;    // EACCES, EPERM, EBUSY, ETXTBSY, a held lock
inline constexpr int kErrChannelBusy = 55;     // a program channel that is already open
inline constexpr int kErrNotRegularFile = 1;   // a pipe, socket, device or pseudo file
inline constexpr int kErrIsLink = 1921;        // a symbolic link where links are refused

int ErrorFromErrno(int err);

// An open file and its current position (the position a Windows handle carries: it is
// where the last read or write ended, and where SetEndOfFile cuts).
struct Handle {
    int fd = -1;
    std::int64_t position = 0;
    // Opened for appending: every write lands at the end, so one elsewhere is refused.
    bool append = false;
    bool isOpen() const { return fd >= 0; }
};

// Append: for writing at the end only (O_WRONLY | O_APPEND), where a file system refuses
// to open an existing file for reading and writing (GVfs); the position starts at the end.
enum class Access { Read, Write, ReadWrite, Append };
enum class Disposition {
    OpenExisting,  // fail when the file is missing
    OpenAlways,    // open, or create when missing; finding the file reports kErrAlreadyExists
    CreateAlways,  // create, or empty an existing file
};
// Share mode 0 ("nobody else may use it") and the probe's deny-write open are advisory
// open-file-description locks: exclusive where the access allows a write lock, shared
// otherwise. A lock held elsewhere (another process, or another open of this one)
// makes the open fail with kErrAccessDenied.
enum class Sharing { Exclusive, DenyWrite };
// Whether the name may be a symbolic link. Sources may be links the user chose; the files
// the program writes (partial files, targets, backups, parts) are never opened through
// one, so that a link planted in a shared folder cannot choose where the data goes.
enum class Links { Follow, Refuse };

// What one file is and how it stands: the file itself (device and inode), its size and
// the times of its last data change and last change of any kind, to the nanosecond. Two
// stamps of one file differ once anybody has written into it.
struct FileId {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool valid = false;
    bool operator==(const FileId&) const = default;
};
struct FileStamp {
    FileId id;
    std::int64_t size = 0;
    std::int64_t modified = 0;  // nanoseconds since 1970
    std::int64_t changed = 0;
    bool operator==(const FileStamp&) const = default;
};
struct OpenResult {
    Handle handle;  // open also when error is kErrAlreadyExists after OpenAlways
    int error = kErrNone;
    // The file once it was opened (its size: 0 after CreateAlways emptied it, when the
    // stamp is not valid).
    FileStamp stamp;
};

// Only regular files are opened: a pipe, socket or device at the name gives
// kErrNotRegularFile without being opened (a file of /proc, /sys and the kernel's other
// pseudo file systems, whose size says nothing, gives it once open) (opening a pipe would block, a
// device may act on the open), and a folder gives an error too. With Links::Refuse a link at the
// name gives kErrIsLink, also a dangling one that an open with O_CREAT would create through.
// OpenAlways creates only a name that is free at that very moment: a file (or a dangling
// link) that appears between a look and the open is found, never created through.
// createMode: the permission bits of a file the open creates, narrowed by the umask.
OpenResult OpenFile(const QString& path, Access access, Sharing sharing, Disposition disposition,
                    Links links = Links::Follow, unsigned createMode = 0666);
// Opens the file at path for reading only to see that it answers by its name (a share asks
// its server for an open, where it may answer a look at a file opened before from its
// cache): the name is looked at first as OpenFile looks, but the open file is neither locked
// nor looked at. For a flush of its own, then closing.
OpenResult OpenToProbe(const QString& path);
// Closes the handle (harmless when it is not open) and marks it closed.
void CloseFile(Handle& h);
// A second open of the very file an open handle holds, for reading only and without a
// lock (the handle's own lock would refuse one): what a file opened for appending is read
// through.
OpenResult OpenReaderOf(const Handle& h);

// Joins the two words of an offset: high and low are the two halves of a 64-bit
// two's-complement number, the low half taken as unsigned.
std::int64_t JoinOffset(std::int32_t high, std::int32_t low);

// Positioned transfers: one seek to (high, low) from the start of the file, then the
// transfer (on a handle opened for appending, a write elsewhere than at its position, the
// file's end, fails without writing); the
// transfer; the handle's position ends after the bytes moved; *done tells how many bytes
// moved. A read reaching the end of the file stops early without an error. A read that
// delivers less than asked before the file's end is a failed read (a network share whose
// server went away answers so, without an error): its error number, or the one of the
// look at the file's size when that fails too.
int ReadAt(Handle& h, std::int32_t high, std::int32_t low, char* buffer, std::int32_t count,
           std::int32_t* done);
int WriteAt(Handle& h, std::int32_t high, std::int32_t low, const char* buffer, std::int32_t count,
            std::int32_t* done);
// One read of a run (ReadRun): its offset from the file's start and its size, and how it
// ended, as ReadAt ends.
struct RunRead {
    std::int64_t offset = 0;
    std::int32_t count = 0;
    int error = kErrNone;
    std::int32_t done = 0;
    bool Whole() const { return error == kErrNone && done == count; }
};
// What ends a run of reads early: the first read that fails, or none.
enum class RunEnd { AtFailure, Never };
// Makes the reads one after another as ReadAt makes each, with one call: a thread whose
// calls run through a runner hands the whole run over at once instead of each read. The
// data of each read lies in buffer after that of the reads before it. The run ends after
// the first read that did not read whole when end says so, and after the read during which
// limit has passed since it began. Returns how many reads were made (the others are left as
// they were), or -1 when the run was given up: then nothing was read into buffer, and the
// run stops at its next read.
int ReadRun(Handle& h, std::vector<RunRead>& reads, char* buffer, RunEnd end,
            std::chrono::microseconds limit);
// After a failed read: the error number of a look at the open file when it cannot be
// reached any more (its share or device is gone: the look fails with EIO, ENOTCONN, ESTALE
// or ENODEV); kErrNone while it still answers.
int UnreachableError(const Handle& h);
// True for the error numbers of a file that cannot be reached (EIO, ENODEV, ENOTCONN,
// ESTALE), as UnreachableError gives them.
bool IsUnreachable(int error);
// True for the error numbers only a lost connection gives (ENOTCONN, ESTALE), whatever
// answers a moment later.
bool IsLostConnection(int error);
// True for the error number of an operation the file system does not offer (EOPNOTSUPP).
bool IsUnsupported(int error);
// Moves the position without transferring (SetFilePointer).
void Seek(Handle& h, std::int64_t offset);
// Cuts or extends the file at its current position (SetEndOfFile); added bytes read as 0.
int SetEndOfFile(Handle& h);
// Writes the file's data so far to the device before returning (FlushFileBuffers).
int Flush(Handle& h);
// Writes the folder's entries to the device before returning, so that a file created in
// it or renamed into it is still there after a power cut; 0 or the error number.
int FlushFolder(const QString& path);
// Writes everything of the file system that holds path (a folder) to the device before
// returning: the data, sizes and names of many files at once, for one flush of the device;
// 0 or the error number.
int FlushFileSystemOf(const QString& path);

// Where the first block of an open file lies below its size that holds no written data:
// an unwritten extent (allocated, reads as zeros) or a hole (nothing allocated). After a
// power cut, ext4 shows so the blocks whose data it had begun to write back but not
// finished, and btrfs (with its default "no holes" format) may have recorded a size over a
// range whose data never reached the device, which is then a hole. -1 when there is none
// or the file system cannot tell.
std::int64_t FirstUnwrittenOffset(const Handle& h);
// Size of an open file; -1 when it cannot be read.
std::int64_t SizeOfHandle(const Handle& h);
// Size of a named file opened for reading without sharing; -1 when it cannot be opened
// (with Links::Refuse, also when the name is a link).
std::int64_t SizeOfName(const QString& path, Links links = Links::Follow);

// The stamp of an open file; not valid when it cannot be read.
FileStamp StampOfHandle(const Handle& h);
// The stamp of the name itself (a link is a file of its own here); not valid when nothing
// is there. A file made anew in place of a removed one may get its inode number again,
// but not its stamp.
FileStamp StampOfName(const QString& path);

// Which of the source's permission bits a written file takes: a copy takes them narrowed by
// the umask, as cp does; a backup takes them as they are, so that it can take the file's
// place again. Never the set-user, set-group or sticky bit.
enum class ModeBits { WithinUmask, Exact };
// The process's umask, read without changing it (setting it to learn it would leave a
// moment in which files are created with another mask).
unsigned ProcessUmask();
// Gives a written file what a copy keeps of its source, as cp and rsync -t do: the
// source's permission bits and its modification time to the nanosecond. Must come after
// the last write. 0, or the error number of the step that failed.
int TakeModeAndTime(Handle& target, const Handle& source, ModeBits bits = ModeBits::WithinUmask);

// Gives the file at `to` the read and write permission bits of the file at `from`, as
// they are, and no execute bit: a data file of the program is never a program. 0, or the
// error number of the step that failed.
int TakeDataFileMode(const QString& to, const QString& from);

bool IsFolder(const QString& path);
// True when both names reach the same existing file (a link, a hard link, "." or ".."
// in one of them).
bool SameFile(const QString& a, const QString& b);
// 1: a regular file of that name exists; -1: no such file (a folder does not count);
// -2: the name cannot be looked up at all (its folder is missing, the name is malformed,
// the folder cannot be searched).
int FileState(const QString& path);
// What stands at the name itself, a final link not followed (the folders on the way are
// followed). Unreachable: the name cannot be looked up at all, as for FileState's -2.
enum class NameKind { Missing, Unreachable, Regular, Folder, Link, Special };
NameKind KindOfName(const QString& path);
// True when the last part of path is no longer than its folder's file system allows
// (asked of the folder; NAME_MAX when the folder cannot say).
bool NameFits(const QString& path);
// True when another open file description holds a lock on the file (it is being
// written by another copy), so that deleting or replacing it must not happen.
bool IsLockedElsewhere(const QString& path);
// Deletes a file; a file that another copy holds open is left alone. Errors are ignored.
void DeleteQuietly(const QString& path);
// Renames from over to in one step (to is replaced, never deleted first); nothing
// happens when to is held by another copy. Errors are ignored.
void RenameReplacing(const QString& from, const QString& to);
// True when the name itself is a symbolic link (dangling or not).
bool IsLink(const QString& path);
// Renames from to to only when nothing exists at to (not even a dangling link): 0, or
// kErrAlreadyExists when the name is taken, or the rename's own error number. Neither
// name is held by another copy when it renames.
int RenameNoReplace(const QString& from, const QString& to);
// Renames from to to, replacing to only when it is still the very file replaceable
// stamps, unchanged (the name itself, a link included); with replaceable not valid, to
// must be free. kErrAlreadyExists when another file holds the name, or that file was
// changed meanwhile. A file that takes the name between the look and the rename is the
// one moment this cannot see.
int RenameOnto(const QString& from, const QString& to, const FileStamp& replaceable);
// Creates one folder level; an existing folder or any failure is ignored.
void CreateFolder(const QString& path);

}  // namespace platform
