// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

/* A small FUSE file system for the power-cut tests: it shows one backing file, "disk", as a
 * disk with a volatile write cache would hold it, and loses power at a signal.
 *
 *   fm_cutfs BACKING_FILE MOUNTPOINT [--seed=N] [--write-time-us=N] [FUSE options, e.g. -f]
 *
 * A write is acknowledged at once and kept in memory, the disk's cache. The cache reaches
 * the backing file on fsync or fdatasync of "disk" (which then also syncs the backing file,
 * so that a flushed write is really durable), and at random moments in between, a few
 * pages at a time and in no particular order, as a disk's cache writes back by itself.
 * SIGUSR1 is the power cut: what the cache holds is lost, and every later write is
 * acknowledged and dropped, a flush included. The backing file then holds exactly what the
 * disk would show after the power came back. At the end the counts of stored and dropped
 * writes go to standard error. --write-time-us makes every write take that long before it is
 * acknowledged, as on a slow disk, so that writes spend time on their way as they do there.
 *
 * Pages are 4 KiB; a write that covers part of a page is merged into the page as the
 * backing file or the cache holds it. Discards and zeroing requests are writes of zeros. */
#define FUSE_USE_VERSION 31
#define _GNU_SOURCE

#include <errno.h>
#include <fcntl.h>
#include <fuse.h>
#include <limits.h>
#include <linux/falloc.h>
#include <pthread.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#define PAGE 4096
/* The cache writes back on its own once it holds this many pages (64 MiB). */
#define CACHE_LIMIT 16384
/* One write in this many lets the cache write back a few pages by itself. */
#define WRITEBACK_CHANCE 8
#define WRITEBACK_PAGES 16

static const char kDiskName[] = "disk";

static struct {
    int fd;            /* the backing file */
    long long pages;   /* its size in pages */
    long long size;    /* its size in bytes */
    int* slotOf;       /* page -> cache slot, or -1 */
    long long* pageOf; /* cache slot -> page */
    char* data;        /* CACHE_LIMIT pages of cached data */
    int used;          /* cache slots in use: 0..used-1 */
    unsigned long long random;
    long writeTimeUs;
    pthread_mutex_t lock;
    /* Statistics for the report at the end. */
    long long storedWrites, droppedWrites, flushes, droppedFlushes, writtenBack;
} disk = {.fd = -1, .lock = PTHREAD_MUTEX_INITIALIZER};

static volatile sig_atomic_t cutRequested = 0;
static int powerIsOff = 0;

static void OnCut(int signal) {
    (void)signal;
    cutRequested = 1;
}

static unsigned NextRandom(void) {
    /* xorshift64*: quick, and reproducible from the seed. */
    disk.random ^= disk.random >> 12;
    disk.random ^= disk.random << 25;
    disk.random ^= disk.random >> 27;
    return (unsigned)((disk.random * 2685821657736338717ULL) >> 32);
}

/* Once the cut has come, the cache is gone for good. Called with the lock held. */
static int PowerOff(void) {
    if (cutRequested && !powerIsOff) {
        powerIsOff = 1;
        for (int slot = 0; slot < disk.used; ++slot) disk.slotOf[disk.pageOf[slot]] = -1;
        disk.used = 0;
    }
    return powerIsOff;
}

static int WriteBackingPage(long long page, const char* bytes) {
    const long long offset = page * PAGE;
    const long long length = disk.size - offset < PAGE ? disk.size - offset : PAGE;
    return pwrite(disk.fd, bytes, (size_t)length, (off_t)offset) == length ? 0 : -EIO;
}

/* Moves one cached page to the backing file and frees its slot. */
static int WriteBackSlot(int slot) {
    if (PowerOff()) return 0;
    const long long page = disk.pageOf[slot];
    const int error = WriteBackingPage(page, disk.data + (size_t)slot * PAGE);
    if (error) return error;
    ++disk.writtenBack;
    disk.slotOf[page] = -1;
    const int last = --disk.used;
    if (slot != last) {
        disk.pageOf[slot] = disk.pageOf[last];
        memcpy(disk.data + (size_t)slot * PAGE, disk.data + (size_t)last * PAGE, PAGE);
        disk.slotOf[disk.pageOf[slot]] = slot;
    }
    return 0;
}

static int WriteBackSome(int count) {
    for (int i = 0; i < count && disk.used > 0; ++i) {
        const int error = WriteBackSlot((int)(NextRandom() % (unsigned)disk.used));
        if (error) return error;
    }
    return 0;
}

static int WriteBackAll(void) {
    while (disk.used > 0 && !PowerOff()) {
        const int error = WriteBackSlot(disk.used - 1);
        if (error) return error;
    }
    return 0;
}

/* The current content of a page: the cache's, else the backing file's. */
static int ReadPage(long long page, char* out) {
    const int slot = disk.slotOf[page];
    if (slot >= 0) {
        memcpy(out, disk.data + (size_t)slot * PAGE, PAGE);
        return 0;
    }
    memset(out, 0, PAGE);
    const long long offset = page * PAGE;
    const long long length = disk.size - offset < PAGE ? disk.size - offset : PAGE;
    return pread(disk.fd, out, (size_t)length, (off_t)offset) < 0 ? -errno : 0;
}

/* The cache slot holding a page, filled with its current content when it is new. */
static int CacheSlot(long long page, int* slotOut) {
    int slot = disk.slotOf[page];
    if (slot < 0) {
        if (disk.used == CACHE_LIMIT) {
            const int error = WriteBackSome(WRITEBACK_PAGES);
            if (error) return error;
            if (disk.used == CACHE_LIMIT) return -EIO;
        }
        slot = disk.used++;
        const int error = ReadPage(page, disk.data + (size_t)slot * PAGE);
        if (error) {
            --disk.used;
            return error;
        }
        disk.pageOf[slot] = page;
        disk.slotOf[page] = slot;
    }
    *slotOut = slot;
    return 0;
}

/* Puts bytes (or zeros when bytes is NULL) into the cache. */
static int CacheWrite(const char* bytes, size_t size, off_t offset) {
    if (offset < 0 || (long long)offset + (long long)size > disk.size) return -ENOSPC;
    ++disk.storedWrites;
    size_t done = 0;
    while (done < size) {
        const long long at = (long long)offset + (long long)done;
        const long long page = at / PAGE;
        const size_t within = (size_t)(at % PAGE);
        const size_t piece = size - done < PAGE - within ? size - done : PAGE - within;
        int slot;
        const int error = CacheSlot(page, &slot);
        if (error) return error;
        char* target = disk.data + (size_t)slot * PAGE + within;
        if (bytes)
            memcpy(target, bytes + done, piece);
        else
            memset(target, 0, piece);
        done += piece;
    }
    if (NextRandom() % WRITEBACK_CHANCE == 0) return WriteBackSome(1 + (int)(NextRandom() % 8));
    return 0;
}

static int IsDisk(const char* path) {
    return path[0] == '/' && strcmp(path + 1, kDiskName) == 0;
}

static void* Init(struct fuse_conn_info* conn, struct fuse_config* cfg) {
    (void)conn;
    cfg->direct_io = 1; /* every write reaches the cache here, none waits in the kernel */
    cfg->attr_timeout = 0;
    cfg->entry_timeout = 0;
    return NULL;
}

static int GetAttr(const char* path, struct stat* st, struct fuse_file_info* fi) {
    (void)fi;
    memset(st, 0, sizeof *st);
    if (strcmp(path, "/") == 0) {
        st->st_mode = S_IFDIR | 0755;
        st->st_nlink = 2;
        return 0;
    }
    if (!IsDisk(path)) return -ENOENT;
    st->st_mode = S_IFREG | 0600;
    st->st_nlink = 1;
    st->st_size = disk.size;
    return 0;
}

static int ReadDir(const char* path, void* buf, fuse_fill_dir_t fill, off_t offset,
                   struct fuse_file_info* fi, enum fuse_readdir_flags flags) {
    (void)offset;
    (void)fi;
    (void)flags;
    if (strcmp(path, "/") != 0) return -ENOENT;
    fill(buf, ".", NULL, 0, 0);
    fill(buf, "..", NULL, 0, 0);
    fill(buf, kDiskName, NULL, 0, 0);
    return 0;
}

static int Open(const char* path, struct fuse_file_info* fi) {
    if (!IsDisk(path)) return -ENOENT;
    fi->direct_io = 1;
    return 0;
}

static int Read(const char* path, char* buf, size_t size, off_t offset, struct fuse_file_info* fi) {
    (void)path;
    (void)fi;
    if (offset >= disk.size) return 0;
    if ((long long)offset + (long long)size > disk.size) size = (size_t)(disk.size - offset);
    pthread_mutex_lock(&disk.lock);
    PowerOff();
    size_t done = 0;
    int error = 0;
    char page[PAGE];
    while (done < size && !error) {
        const long long at = (long long)offset + (long long)done;
        const size_t within = (size_t)(at % PAGE);
        const size_t piece = size - done < PAGE - within ? size - done : PAGE - within;
        error = ReadPage(at / PAGE, page);
        memcpy(buf + done, page + within, piece);
        done += piece;
    }
    pthread_mutex_unlock(&disk.lock);
    return error ? error : (int)size;
}

static int Write(const char* path, const char* buf, size_t size, off_t offset,
                 struct fuse_file_info* fi) {
    (void)path;
    (void)fi;
    pthread_mutex_lock(&disk.lock);
    int error = 0;
    if (PowerOff())
        ++disk.droppedWrites;
    else
        error = CacheWrite(buf, size, offset);
    pthread_mutex_unlock(&disk.lock);
    if (disk.writeTimeUs > 0) usleep((useconds_t)disk.writeTimeUs);
    return error ? error : (int)size;
}

static int Fsync(const char* path, int dataOnly, struct fuse_file_info* fi) {
    (void)path;
    (void)dataOnly;
    (void)fi;
    pthread_mutex_lock(&disk.lock);
    int error = 0;
    if (PowerOff()) {
        ++disk.droppedFlushes;
    } else {
        ++disk.flushes;
        error = WriteBackAll();
        if (!error && !PowerOff() && fsync(disk.fd) != 0) error = -errno;
    }
    pthread_mutex_unlock(&disk.lock);
    return error;
}

static int Fallocate(const char* path, int mode, off_t offset, off_t length,
                     struct fuse_file_info* fi) {
    (void)path;
    (void)fi;
    if (!(mode & (FALLOC_FL_PUNCH_HOLE | FALLOC_FL_ZERO_RANGE))) return 0; /* all allocated */
    pthread_mutex_lock(&disk.lock);
    int error = 0;
    if (PowerOff()) {
        ++disk.droppedWrites;
    } else {
        for (off_t done = 0; done < length && !error; done += 1 << 20) {
            const off_t piece = length - done < (1 << 20) ? length - done : (1 << 20);
            error = CacheWrite(NULL, (size_t)piece, offset + done);
        }
    }
    pthread_mutex_unlock(&disk.lock);
    return error;
}

static int Truncate(const char* path, off_t size, struct fuse_file_info* fi) {
    (void)path;
    (void)fi;
    return size == disk.size ? 0 : -EPERM; /* a disk keeps its size */
}

static void Destroy(void* data) {
    (void)data;
    fprintf(stderr,
            "cutfs: %lld writes stored, %lld dropped after the cut; %lld flushes, %lld dropped; "
            "%lld pages written back; power %s\n",
            disk.storedWrites, disk.droppedWrites, disk.flushes, disk.droppedFlushes,
            disk.writtenBack, powerIsOff ? "cut" : "on");
}

static const struct fuse_operations operations = {
    .getattr = GetAttr,
    .truncate = Truncate,
    .open = Open,
    .read = Read,
    .write = Write,
    .fsync = Fsync,
    .readdir = ReadDir,
    .init = Init,
    .destroy = Destroy,
    .fallocate = Fallocate,
};

static int OpenBacking(const char* path) {
    disk.fd = open(path, O_RDWR | O_CLOEXEC);
    struct stat st;
    if (disk.fd < 0 || fstat(disk.fd, &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    disk.size = (long long)st.st_size;
    disk.pages = (disk.size + PAGE - 1) / PAGE;
    disk.slotOf = malloc(sizeof(int) * (size_t)(disk.pages ? disk.pages : 1));
    disk.pageOf = malloc(sizeof(long long) * CACHE_LIMIT);
    disk.data = malloc((size_t)CACHE_LIMIT * PAGE);
    if (!disk.slotOf || !disk.pageOf || !disk.data) return 0;
    for (long long page = 0; page < disk.pages; ++page) disk.slotOf[page] = -1;
    return 1;
}

int main(int argc, char** argv) {
    disk.random = 0x9E3779B97F4A7C15ULL;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (strncmp(argv[i], "--seed=", 7) == 0)
            disk.random ^= strtoull(argv[i] + 7, NULL, 10) * 0xBF58476D1CE4E5B9ULL + 1;
        else if (strncmp(argv[i], "--write-time-us=", 16) == 0)
            disk.writeTimeUs = strtol(argv[i] + 16, NULL, 10);
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    argv[argc] = NULL;
    if (argc < 3 || !OpenBacking(argv[1])) {
        fprintf(stderr,
                "usage: %s BACKING_FILE MOUNTPOINT [--seed=N] [--write-time-us=N] [FUSE options]\n",
                argv[0]);
        return 2;
    }
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = OnCut;
    action.sa_flags = SA_RESTART;
    sigaction(SIGUSR1, &action, NULL);
    /* FUSE sees the arguments without the backing file. */
    for (int i = 1; i < argc; ++i) argv[i] = argv[i + 1];
    --argc;
    return fuse_main(argc, argv, &operations, NULL);
}
