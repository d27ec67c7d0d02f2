// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Dropping a file's cached pages, seen through the kernel's own account of which pages of
// the file are in memory (mincore on a mapping of it).
#include "platform/file_api.h"
#include "platform/page_cache.h"
#include "test_env.h"

#include <QtTest>

#include <sys/mman.h>
#include <sys/vfs.h>
#include <unistd.h>

using namespace platform;

namespace {

constexpr qint64 kPages = 64;

// Which pages of the file are in memory, one flag per page.
QList<bool> CachedPages(const Handle& h, qint64 bytes) {
    const long page = sysconf(_SC_PAGESIZE);
    void* mapped = mmap(nullptr, size_t(bytes), PROT_READ, MAP_SHARED, h.fd, 0);
    if (mapped == MAP_FAILED) return {};
    std::vector<unsigned char> resident(size_t((bytes + page - 1) / page));
    QList<bool> cached;
    if (mincore(mapped, size_t(bytes), resident.data()) == 0) {
        for (unsigned char r : resident) cached << ((r & 1) != 0);
    }
    munmap(mapped, size_t(bytes));
    return cached;
}

// On tmpfs the cache is where the files are kept; nothing can be dropped there.
bool OnTmpfs(const QString& folder) {
    struct statfs fs;
    return statfs(QFile::encodeName(folder).constData(), &fs) == 0 && fs.f_type == 0x01021994;
}

// A file of the given size, written, flushed, read whole into the cache and left open.
void OpenCachedFile(const QString& path, qint64 bytes, Handle* file) {
    WriteTestFile(path, PatternBytes(bytes));
    OpenResult opened = OpenFile(path, Access::Read, Sharing::DenyWrite, Disposition::OpenExisting);
    QCOMPARE(opened.error, kErrNone);
    *file = opened.handle;
    QByteArray buffer(int(bytes), '\0');
    QCOMPARE(ReadAt(*file, 0, 0, buffer.data(), qint32(bytes), nullptr), kErrNone);
    QCOMPARE(Flush(*file), kErrNone);
}

}  // namespace

class PageCacheTest : public QObject {
    Q_OBJECT

  private slots:
    void dropsTheCachedPagesOfTheFile();
    void dropsTheCachedPagesOfARange_data();
    void dropsTheCachedPagesOfARange();
    void aClosedHandleIsAnError();
};

void PageCacheTest::dropsTheCachedPagesOfTheFile() {
    TestEnv env;
    if (OnTmpfs(env.root()))
        QSKIP("the test folder is on tmpfs, which keeps its files in the cache");
    const qint64 page = sysconf(_SC_PAGESIZE);
    const qint64 bytes = kPages * page;
    Handle file;
    OpenCachedFile(env.root() + "/file", bytes, &file);
    if (QTest::currentTestFailed()) return;
    QCOMPARE(CachedPages(file, bytes), QList<bool>(kPages, true));

    QCOMPARE(DropCachedPages(file), kErrNone);
    QCOMPARE(CachedPages(file, bytes), QList<bool>(kPages, false));
    CloseFile(file);
}

void PageCacheTest::dropsTheCachedPagesOfARange_data() {
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<qint64>("length");
    QTest::newRow("a block in the middle") << qint64(5 << 20) + 512 << qint64(512);
    QTest::newRow("the last block") << qint64((8 << 20) - 32768) << qint64(32768);
    QTest::newRow("the first block") << qint64(0) << qint64(4096);
}

// Of a file that is in the cache whole, the range's pages come from the device at the next
// read, while the pages far from it stay cached.
void PageCacheTest::dropsTheCachedPagesOfARange() {
    QFETCH(qint64, offset);
    QFETCH(qint64, length);
    TestEnv env;
    if (OnTmpfs(env.root()))
        QSKIP("the test folder is on tmpfs, which keeps its files in the cache");
    const qint64 page = sysconf(_SC_PAGESIZE);
    const qint64 bytes = 8 << 20;
    Handle file;
    OpenCachedFile(env.root() + "/file", bytes, &file);
    if (QTest::currentTestFailed()) return;

    QCOMPARE(DropCachedRange(file, offset, length), kErrNone);
    const QList<bool> cached = CachedPages(file, bytes);
    QCOMPARE(cached.size(), bytes / page);
    for (qint64 p = offset / page; p * page < offset + length; ++p) QVERIFY(!cached[p]);
    // Pages more than the largest group of pages (2 MiB) away stay.
    const qint64 far = offset < (4 << 20) ? bytes - page : 0;
    QVERIFY(cached[far / page]);
    CloseFile(file);
}

void PageCacheTest::aClosedHandleIsAnError() {
    QVERIFY(DropCachedPages(Handle{}) != kErrNone);
    QVERIFY(DropCachedRange(Handle{}, 0, 512) != kErrNone);
}

QTEST_GUILESS_MAIN(PageCacheTest)
#include "test_page_cache.moc"
