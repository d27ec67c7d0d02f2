#include "fs_fixtures.h"

#include <QFile>
#include <QtTest>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <chrono>
#include <cstring>

void MakeFifo(const QString& path) {
    QVERIFY2(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0, qPrintable(path));
}

void MakeLink(const QString& destination, const QString& link) {
    QVERIFY2(::symlink(QFile::encodeName(destination).constData(),
                       QFile::encodeName(link).constData()) == 0,
             qPrintable(link));
}

void SetModifiedTime(const QString& path, qint64 seconds, qint64 nanoseconds) {
    const struct timespec times[2] = {{time_t(seconds), long(nanoseconds)},
                                      {time_t(seconds), long(nanoseconds)}};
    QVERIFY2(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0,
             qPrintable(path));
}

FileTimes ModifiedTime(const QString& path) {
    struct stat st = {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return {};
    return {qint64(st.st_mtim.tv_sec), qint64(st.st_mtim.tv_nsec)};
}

unsigned PermissionBits(const QString& path) {
    struct stat st = {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return 0;
    return unsigned(st.st_mode & 07777);
}

unsigned CurrentUmask() {
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return unsigned(mask);
}

BoundSocket::BoundSocket(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    if (size_t(name.size()) >= sizeof(address.sun_path)) return;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    fd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd_ < 0) return;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(fd_, 1) != 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

BoundSocket::~BoundSocket() {
    if (fd_ >= 0) ::close(fd_);
}

PipeWatchdog::PipeWatchdog(const QString& fifo, int seconds) {
    const QByteArray name = QFile::encodeName(fifo);
    thread_ = std::thread([this, name, seconds] {
        std::unique_lock<std::mutex> lock(mutex_);
        if (done_.wait_for(lock, std::chrono::seconds(seconds), [this] { return finished_; }))
            return;
        fired_ = true;
        // A reader that waits in open is let through by a writer, and one that waits in
        // read sees the end of the pipe once that writer closes; a writer that waits is let
        // through by a reader.
        const int writer = ::open(name.constData(), O_WRONLY | O_NONBLOCK);
        const int reader = ::open(name.constData(), O_RDONLY | O_NONBLOCK);
        if (writer >= 0) ::close(writer);
        if (reader >= 0) ::close(reader);
    });
}

PipeWatchdog::~PipeWatchdog() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        finished_ = true;
    }
    done_.notify_all();
    thread_.join();
}
