// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

/* A small FUSE file system for the copy tests: it shows a backing folder as it is and
 * fails chosen operations the way a damaged or dying device does.
 *
 *   fm_faultfs BACKING MOUNTPOINT [--bad-read=FIRST-LAST]... [--dead-read=FIRST-LAST]...
 *              [--short-read=FIRST-LAST]... [--bad-write=FIRST-LAST]... [--bad-fsync]
 *              [--bad-folder-fsync] [--deny-unlink] [--write-back] [--read-log=FILE]
 *              [--bad-read-delay=MICROSECONDS]
 *              [--lose-at=OFFSET | --lose-in=OFFSET [--back-after-look | --back-at-loss]]
 *              [--append-only-opens] [--hard-links] [--plant-at-rename=PATH]
 *              [--freeze-at=OFFSET | --freeze-in=OFFSET [--freeze-for=SECONDS]]
 *              [--freeze-at-folder=PATH]
 *              [FUSE options, e.g. -f]
 *
 * --bad-read=FIRST-LAST   reads overlapping bytes FIRST..LAST (0-based, inclusive) of any
 *                         file fail with EIO until the ranges are healed; may be given
 *                         several times
 * --dead-read=FIRST-LAST  the same, but healing never reaches them
 * --short-read=FIRST-LAST a read overlapping bytes FIRST..LAST delivers only the bytes
 *                         before them (fewer than asked, or none), without an error, as a
 *                         network share answers whose server went away; healed as
 *                         --bad-read is
 * --bad-write=FIRST-LAST  the same as --bad-read for writes
 * --bad-fsync             every fsync and fdatasync fails with EIO
 * --bad-folder-fsync      every fsync of a folder fails with EIO
 * --deny-unlink           deleting a file fails with EPERM
 * --write-back            writes stay in the kernel's page cache and reach this program
 *                         only when they are written back, as on a local disk
 * --read-log=FILE         every read is appended to FILE as a line "ok OFFSET SIZE" or
 *                         "bad OFFSET SIZE", so that a test counts the failed reads and
 *                         sees their order
 * --bad-read-delay=MICROSECONDS
 *                         a failed read takes this long, as a failing disk's retries do
 * --lose-at=OFFSET        the share loses its server at the first read that reaches
 *                         byte OFFSET: that read delivers the bytes before it, later reads
 *                         deliver nothing, and every look at a file and every open fails
 *                         with ENOTCONN until the share comes back (SIGUSR1). Files opened
 *                         before the loss stay dead then: their reads and flushes fail with
 *                         EIO
 * --lose-in=OFFSET        the same, at the first read that holds byte OFFSET: a place a
 *                         copy reaches only after it went past it
 * --back-after-look       after the loss, the share is back once a look has failed, as a
 *                         share that reconnects when it is used again
 * --back-at-loss          the share is back at once, before anything looks at it: looks
 *                         and opens answer, only the files opened before the loss are dead,
 *                         as sshfs -o reconnect with a server that restarted at once
 * --append-only-opens     an existing file opened for reading and writing, or for writing
 *                         without O_APPEND or O_TRUNC, fails with EOPNOTSUPP, as GVfs's
 *                         FUSE bridge refuses it
 * --hard-links            hard links can be made (otherwise link() fails with ENOSYS);
 *                         either way a rename with flags (RENAME_NOREPLACE) fails with
 *                         EINVAL, as on many FUSE and network file systems
 * --plant-at-rename=PATH  when a rename with flags onto PATH (as seen from the mount
 *                         point, with its leading "/") is refused, another program's file
 *                         holding "planted" appears at PATH at that moment: a file that
 *                         takes the name between the refused rename and what the caller
 *                         does instead
 *
 * --freeze-at=OFFSET      the server freezes at the first read or write that reaches byte
 *                         OFFSET, as a share whose server was stopped (kill -STOP): that
 *                         call and every later one (looks, opens, reads, writes, flushes,
 *                         renames...) wait without an answer until the server thaws
 *                         (SIGUSR2); it writes "frozen" and a line break to its standard
 *                         output when it freezes, "thawed" when it thaws
 * --freeze-in=OFFSET      the same, at the first read or write that holds byte OFFSET: a
 *                         place a copy reaches only after it went past it (a place it
 *                         skipped, read by the passes that come back)
 * --freeze-for=SECONDS    the freeze ends by itself after SECONDS (also then SIGUSR2 ends it)
 * --freeze-at-folder=PATH the same freeze, at the first creation of the folder PATH (as seen
 *                         from the mount point, with its leading "/") or the first look that
 *                         finds it (an open of it): the creation happens once the server thaws
 *
 * SIGUSR1 heals the --bad-read and --bad-write ranges, as a scratched disc reads on a later
 * try or in another drive; once they are healed the program writes "healed" and a line
 * break to its standard output, so that a test knows when the next read succeeds.
 *
 * Otherwise files are opened with direct I/O, so every read and write reaches this
 * program with the offset and size the caller asked for, and the page cache never widens
 * a read to a failing range. */
#define FUSE_USE_VERSION 31

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <fuse.h>
#include <fuse_lowlevel.h>
#include <limits.h>
#include <signal.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#define MAX_BAD_RANGES 128

static struct {
    char backing[PATH_MAX];
    struct Ranges {
        long long first[MAX_BAD_RANGES];
        long long last[MAX_BAD_RANGES];
        int count;
        int healable; /* SIGUSR1 ends these faults */
    } badReads, deadReads, shortReads, badWrites;
    int badFsync;
    int badFolderFsync;
    int denyUnlink;
    int hardLinks;
    char plantAt[PATH_MAX]; /* empty: nothing is planted */
    int writeBack;
    int readLog; /* descriptor of the read log, or -1 */
    long badReadDelay;
    long long loseAt; /* -1: never */
    int loseIn;       /* only a read that holds byte loseAt loses the server */
    int backAfterLook;
    int backAtLoss;
    int appendOnlyOpens;
    long long freezeAt;          /* -1: never */
    int freezeIn;                /* only a call that holds byte freezeAt freezes */
    long freezeFor;              /* seconds; 0: until SIGUSR2 */
    char freezeFolder[PATH_MAX]; /* empty: no freeze at a folder */
} config = {.readLog = -1, .loseAt = -1, .freezeAt = -1};

/* Set by SIGUSR1: the bad ranges read and write again. */
static atomic_int healed;

/* The lost share: down while it has no server; files opened before a loss stay dead. */
#define MAX_FDS 4096
static atomic_int lost, down;
static atomic_int openedLost[MAX_FDS]; /* 1: opened before the loss */

/* The freeze: 0 before it, 1 while frozen, 2 once thawed (it happens once). */
static atomic_int freezeState;

static void Say(const char* text, size_t size) {
    const ssize_t n = write(STDOUT_FILENO, text, size);
    (void)n;
}

static void Thaw(int signal) {
    (void)signal;
    if (atomic_exchange(&freezeState, 2) == 1) Say("thawed\n", 7);
}

static void StartFreeze(void) {
    int before = 0;
    if (atomic_compare_exchange_strong(&freezeState, &before, 1)) Say("frozen\n", 7);
}

/* The call that reaches the freeze's offset starts it. */
static void FreezeAt(off_t offset, size_t size) {
    if (config.freezeAt < 0 || (long long)offset + (long long)size <= config.freezeAt) return;
    if (config.freezeIn && (long long)offset > config.freezeAt) return;
    StartFreeze();
}

/* A call on the folder of --freeze-at-folder starts it. */
static void FreezeAtFolder(const char* path) {
    if (config.freezeFolder[0] != '\0' && strcmp(path, config.freezeFolder) == 0) StartFreeze();
}

/* Every call waits while the server is frozen; an unmount (the session ending) ends the wait
 * too, so that the server can end. */
static void WaitWhileFrozen(void) {
    struct timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    while (atomic_load(&freezeState) == 1) {
        struct timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        if (config.freezeFor > 0 && now.tv_sec - start.tv_sec >= config.freezeFor) {
            Thaw(0);
            break;
        }
        struct fuse_context* context = fuse_get_context();
        if (context && context->fuse && fuse_session_exited(fuse_get_session(context->fuse))) break;
        usleep(10000);
    }
}

static void Heal(int signal) {
    (void)signal;
    atomic_store(&healed, 1);
    atomic_store(&down, 0);
    static const char message[] = "healed\n";
    const ssize_t n = write(STDOUT_FILENO, message, sizeof message - 1);
    (void)n;
}

static int BackingPath(char* out, const char* path) {
    const int n = snprintf(out, PATH_MAX, "%s%s", config.backing, path);
    return (n < 0 || n >= PATH_MAX) ? -ENAMETOOLONG : 0;
}

static int Overlaps(const struct Ranges* bad, off_t offset, size_t size) {
    if (size == 0) return 0;
    if (bad->healable && atomic_load(&healed)) return 0;
    const long long first = (long long)offset;
    const long long last = first + (long long)size - 1;
    for (int i = 0; i < bad->count; ++i) {
        if (first <= bad->last[i] && last >= bad->first[i]) return 1;
    }
    return 0;
}

/* Takes "FIRST-LAST" into ranges; returns 0 when it is malformed or one too many. */
static int AddRange(struct Ranges* bad, const char* text) {
    long long first, last;
    if (bad->count == MAX_BAD_RANGES || sscanf(text, "%lld-%lld", &first, &last) != 2 ||
        first < 0 || last < first) {
        return 0;
    }
    bad->first[bad->count] = first;
    bad->last[bad->count] = last;
    ++bad->count;
    return 1;
}

static void* Init(struct fuse_conn_info* conn, struct fuse_config* cfg) {
    if (config.writeBack) conn->want |= FUSE_CAP_WRITEBACK_CACHE;
    cfg->direct_io = !config.writeBack;
    cfg->use_ino = 1;
    cfg->attr_timeout = 0;
    cfg->entry_timeout = 0;
    cfg->negative_timeout = 0;
    return NULL;
}

/* A share that is down answers nothing; one that comes back on the next look does so after
 * failing this one. */
static int ShareDown(void) {
    if (!atomic_load(&down)) return 0;
    if (config.backAfterLook) atomic_store(&down, 0);
    return 1;
}

static void LoseShare(void) {
    if (atomic_exchange(&lost, 1)) return;
    for (int fd = 0; fd < MAX_FDS; ++fd) {
        if (fcntl(fd, F_GETFD) != -1) atomic_store(&openedLost[fd], 1);
    }
    atomic_store(&down, !config.backAtLoss);
}

static void TakeOpened(int fd) {
    if (fd < MAX_FDS) atomic_store(&openedLost[fd], 0);
}

static int GetAttr(const char* path, struct stat* st, struct fuse_file_info* fi) {
    WaitWhileFrozen();
    if (ShareDown()) return -ENOTCONN;
    if (fi) return fstat((int)fi->fh, st) == 0 ? 0 : -errno;
    char real[PATH_MAX];
    const int bad = BackingPath(real, path);
    if (bad) return bad;
    if (lstat(real, st) != 0) return -errno;
    if (S_ISDIR(st->st_mode)) {
        FreezeAtFolder(path);
        WaitWhileFrozen();
    }
    return 0;
}

static int ReadDir(const char* path, void* buf, fuse_fill_dir_t fill, off_t offset,
                   struct fuse_file_info* fi, enum fuse_readdir_flags flags) {
    WaitWhileFrozen();
    (void)offset;
    (void)fi;
    (void)flags;
    char real[PATH_MAX];
    const int bad = BackingPath(real, path);
    if (bad) return bad;
    DIR* dir = opendir(real);
    if (!dir) return -errno;
    struct dirent* entry;
    while ((entry = readdir(dir)) != NULL) fill(buf, entry->d_name, NULL, 0, 0);
    closedir(dir);
    return 0;
}

static int Open(const char* path, struct fuse_file_info* fi) {
    WaitWhileFrozen();
    char real[PATH_MAX];
    const int bad = BackingPath(real, path);
    if (bad) return bad;
    if (ShareDown()) return -ENOTCONN;
    const int access = fi->flags & O_ACCMODE;
    if (config.appendOnlyOpens &&
        (access == O_RDWR || (access == O_WRONLY && !(fi->flags & (O_APPEND | O_TRUNC))))) {
        return -EOPNOTSUPP;
    }
    const int fd = open(real, fi->flags);
    if (fd < 0) return -errno;
    TakeOpened(fd);
    fi->fh = (uint64_t)fd;
    fi->direct_io = !config.writeBack;
    return 0;
}

/* The file of --plant-at-rename, when a rename onto path is refused. */
static void PlantIfDue(const char* path) {
    if (config.plantAt[0] == '\0' || strcmp(path, config.plantAt) != 0) return;
    char real[PATH_MAX];
    if (BackingPath(real, config.plantAt)) return;
    const int fd = open(real, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return;
    const ssize_t written = write(fd, "planted", 7);
    (void)written;
    close(fd);
}

static int Create(const char* path, mode_t mode, struct fuse_file_info* fi) {
    WaitWhileFrozen();
    char real[PATH_MAX];
    const int bad = BackingPath(real, path);
    if (bad) return bad;
    const int fd = open(real, fi->flags | O_CREAT, mode);
    if (fd < 0) return -errno;
    TakeOpened(fd);
    fi->fh = (uint64_t)fd;
    fi->direct_io = !config.writeBack;
    return 0;
}

/* One line per read, written with one call to a file opened for appending, so that the
 * lines of reads served at the same time never mix. */
static void LogRead(const char* outcome, off_t offset, size_t size) {
    if (config.readLog < 0) return;
    char line[80];
    const int n = snprintf(line, sizeof line, "%s %lld %zu\n", outcome, (long long)offset, size);
    const ssize_t written = write(config.readLog, line, (size_t)n);
    (void)written;
}

static int Read(const char* path, char* buf, size_t size, off_t offset, struct fuse_file_info* fi) {
    (void)path;
    FreezeAt(offset, size);
    WaitWhileFrozen();
    if (Overlaps(&config.badReads, offset, size) || Overlaps(&config.deadReads, offset, size)) {
        LogRead("bad", offset, size);
        if (config.badReadDelay > 0) usleep((useconds_t)config.badReadDelay);
        return -EIO;
    }
    LogRead("ok", offset, size);
    const int fd = (int)fi->fh;
    if (atomic_load(&down)) return 0;
    if (fd < MAX_FDS && atomic_load(&openedLost[fd])) return -EIO;
    /* A read that reaches a short range, or the loss, delivers what lies before it. */
    long long end = (long long)offset + (long long)size;
    if (config.loseAt >= 0 && !atomic_load(&lost) && end > config.loseAt &&
        (!config.loseIn || (long long)offset <= config.loseAt)) {
        end = config.loseAt > offset ? config.loseAt : offset;
        LoseShare();
    }
    if (Overlaps(&config.shortReads, offset, size)) {
        for (int i = 0; i < config.shortReads.count; ++i) {
            const long long first = config.shortReads.first[i];
            if (first < end && config.shortReads.last[i] >= (long long)offset) {
                end = first > offset ? first : offset;
            }
        }
    }
    const ssize_t n = pread(fd, buf, (size_t)(end - offset), offset);
    return n < 0 ? -errno : (int)n;
}

static int Write(const char* path, const char* buf, size_t size, off_t offset,
                 struct fuse_file_info* fi) {
    (void)path;
    FreezeAt(offset, size);
    WaitWhileFrozen();
    if (Overlaps(&config.badWrites, offset, size)) return -EIO;
    const ssize_t n = pwrite((int)fi->fh, buf, size, offset);
    return n < 0 ? -errno : (int)n;
}

static int Truncate(const char* path, off_t size, struct fuse_file_info* fi) {
    WaitWhileFrozen();
    if (fi) return ftruncate((int)fi->fh, size) == 0 ? 0 : -errno;
    char real[PATH_MAX];
    const int bad = BackingPath(real, path);
    if (bad) return bad;
    return truncate(real, size) == 0 ? 0 : -errno;
}

/* The kernel keeps the times of a file in write-back mode itself and hands them over when
 * the file is flushed; without this a flush fails. */
static int SetTimes(const char* path, const struct timespec times[2], struct fuse_file_info* fi) {
    WaitWhileFrozen();
    if (fi) return futimens((int)fi->fh, times) == 0 ? 0 : -errno;
    char real[PATH_MAX];
    const int bad = BackingPath(real, path);
    if (bad) return bad;
    return utimensat(AT_FDCWD, real, times, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : -errno;
}

static int Fsync(const char* path, int dataOnly, struct fuse_file_info* fi) {
    WaitWhileFrozen();
    (void)path;
    if (config.badFsync) return -EIO;
    const int fd = (int)fi->fh;
    if (fd < MAX_FDS && atomic_load(&openedLost[fd])) return -EIO;
    const int rc = dataOnly ? fdatasync(fd) : fsync(fd);
    return rc == 0 ? 0 : -errno;
}

static int FsyncFolder(const char* path, int dataOnly, struct fuse_file_info* fi) {
    WaitWhileFrozen();
    (void)dataOnly;
    (void)fi;
    if (config.badFolderFsync) return -EIO;
    char real[PATH_MAX];
    const int bad = BackingPath(real, path);
    if (bad) return bad;
    const int fd = open(real, O_RDONLY | O_DIRECTORY);
    if (fd < 0) return -errno;
    const int rc = fsync(fd) == 0 ? 0 : -errno;
    close(fd);
    return rc;
}

static int Release(const char* path, struct fuse_file_info* fi) {
    (void)path;
    close((int)fi->fh);
    return 0;
}

static int Unlink(const char* path) {
    WaitWhileFrozen();
    if (config.denyUnlink) return -EPERM;
    char real[PATH_MAX];
    const int bad = BackingPath(real, path);
    if (bad) return bad;
    return unlink(real) == 0 ? 0 : -errno;
}

static int Rename(const char* from, const char* to, unsigned int flags) {
    WaitWhileFrozen();
    if (flags) {
        PlantIfDue(to);
        return -EINVAL;
    }
    char realFrom[PATH_MAX], realTo[PATH_MAX];
    int bad = BackingPath(realFrom, from);
    if (!bad) bad = BackingPath(realTo, to);
    if (bad) return bad;
    return rename(realFrom, realTo) == 0 ? 0 : -errno;
}

static int Link(const char* from, const char* to) {
    if (!config.hardLinks) return -ENOSYS;
    char realFrom[PATH_MAX], realTo[PATH_MAX];
    int bad = BackingPath(realFrom, from);
    if (!bad) bad = BackingPath(realTo, to);
    if (bad) return bad;
    return link(realFrom, realTo) == 0 ? 0 : -errno;
}

static int MakeDir(const char* path, mode_t mode) {
    FreezeAtFolder(path);
    WaitWhileFrozen();
    char real[PATH_MAX];
    const int bad = BackingPath(real, path);
    if (bad) return bad;
    return mkdir(real, mode) == 0 ? 0 : -errno;
}

static int RemoveDir(const char* path) {
    WaitWhileFrozen();
    char real[PATH_MAX];
    const int bad = BackingPath(real, path);
    if (bad) return bad;
    return rmdir(real) == 0 ? 0 : -errno;
}

static const struct fuse_operations operations = {
    .getattr = GetAttr,
    .mkdir = MakeDir,
    .unlink = Unlink,
    .rmdir = RemoveDir,
    .rename = Rename,
    .link = Link,
    .truncate = Truncate,
    .open = Open,
    .read = Read,
    .write = Write,
    .release = Release,
    .fsync = Fsync,
    .fsyncdir = FsyncFolder,
    .readdir = ReadDir,
    .init = Init,
    .create = Create,
    .utimens = SetTimes,
};

/* Takes this program's own options out of argv; returns 0 on a bad option. */
static int TakeOwnOptions(int* argc, char** argv) {
    int kept = 1;
    for (int i = 1; i < *argc; ++i) {
        const char* arg = argv[i];
        if (strncmp(arg, "--bad-read=", 11) == 0) {
            if (!AddRange(&config.badReads, arg + 11)) return 0;
        } else if (strncmp(arg, "--dead-read=", 12) == 0) {
            if (!AddRange(&config.deadReads, arg + 12)) return 0;
        } else if (strncmp(arg, "--short-read=", 13) == 0) {
            if (!AddRange(&config.shortReads, arg + 13)) return 0;
        } else if (strncmp(arg, "--lose-at=", 10) == 0) {
            if (sscanf(arg + 10, "%lld", &config.loseAt) != 1 || config.loseAt < 0) return 0;
        } else if (strncmp(arg, "--lose-in=", 10) == 0) {
            if (sscanf(arg + 10, "%lld", &config.loseAt) != 1 || config.loseAt < 0) return 0;
            config.loseIn = 1;
        } else if (strcmp(arg, "--back-after-look") == 0) {
            config.backAfterLook = 1;
        } else if (strcmp(arg, "--back-at-loss") == 0) {
            config.backAtLoss = 1;
        } else if (strcmp(arg, "--append-only-opens") == 0) {
            config.appendOnlyOpens = 1;
        } else if (strcmp(arg, "--hard-links") == 0) {
            config.hardLinks = 1;
        } else if (strncmp(arg, "--plant-at-rename=", 18) == 0) {
            if (snprintf(config.plantAt, PATH_MAX, "%s", arg + 18) >= PATH_MAX) return 0;
        } else if (strncmp(arg, "--freeze-at=", 12) == 0) {
            if (sscanf(arg + 12, "%lld", &config.freezeAt) != 1 || config.freezeAt < 0) return 0;
        } else if (strncmp(arg, "--freeze-in=", 12) == 0) {
            if (sscanf(arg + 12, "%lld", &config.freezeAt) != 1 || config.freezeAt < 0) return 0;
            config.freezeIn = 1;
        } else if (strncmp(arg, "--freeze-at-folder=", 19) == 0) {
            if (snprintf(config.freezeFolder, PATH_MAX, "%s", arg + 19) >= PATH_MAX) return 0;
        } else if (strncmp(arg, "--freeze-for=", 13) == 0) {
            config.freezeFor = atol(arg + 13);
            if (config.freezeFor <= 0) return 0;
        } else if (strncmp(arg, "--bad-write=", 12) == 0) {
            if (!AddRange(&config.badWrites, arg + 12)) return 0;
        } else if (strcmp(arg, "--bad-fsync") == 0) {
            config.badFsync = 1;
        } else if (strcmp(arg, "--bad-folder-fsync") == 0) {
            config.badFolderFsync = 1;
        } else if (strcmp(arg, "--deny-unlink") == 0) {
            config.denyUnlink = 1;
        } else if (strcmp(arg, "--write-back") == 0) {
            config.writeBack = 1;
        } else if (strncmp(arg, "--read-log=", 11) == 0) {
            config.readLog = open(arg + 11, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
            if (config.readLog < 0) return 0;
        } else if (strncmp(arg, "--bad-read-delay=", 17) == 0) {
            config.badReadDelay = atol(arg + 17);
            if (config.badReadDelay <= 0) return 0;
        } else {
            argv[kept++] = argv[i];
        }
    }
    *argc = kept;
    argv[kept] = NULL;
    return 1;
}

int main(int argc, char** argv) {
    if (!TakeOwnOptions(&argc, argv) || argc < 3 || !realpath(argv[1], config.backing)) {
        fprintf(stderr,
                "usage: %s BACKING MOUNTPOINT [--bad-read=FIRST-LAST]... "
                "[--dead-read=FIRST-LAST]... [--short-read=FIRST-LAST]... "
                "[--bad-write=FIRST-LAST]... [--bad-fsync] [--bad-folder-fsync] [--deny-unlink] "
                "[--write-back] [--read-log=FILE] [--bad-read-delay=MICROSECONDS] "
                "[--lose-at=OFFSET | --lose-in=OFFSET [--back-after-look | --back-at-loss]] "
                "[--append-only-opens] "
                "[--hard-links] [--plant-at-create=PATH] [--freeze-at=OFFSET | --freeze-in=OFFSET "
                "[--freeze-for=SECONDS]] [--freeze-at-folder=PATH] "
                "[FUSE options]\n",
                argv[0]);
        return 2;
    }
    config.badReads.healable = 1;
    config.shortReads.healable = 1;
    config.badWrites.healable = 1;
    struct sigaction heal;
    memset(&heal, 0, sizeof heal);
    heal.sa_handler = Heal;
    heal.sa_flags = SA_RESTART;
    sigemptyset(&heal.sa_mask);
    sigaction(SIGUSR1, &heal, NULL);
    struct sigaction thaw = heal;
    thaw.sa_handler = Thaw;
    sigaction(SIGUSR2, &thaw, NULL);
    /* FUSE sees the arguments without the backing folder. */
    for (int i = 1; i < argc; ++i) argv[i] = argv[i + 1];
    --argc;
    return fuse_main(argc, argv, &operations, NULL);
}
