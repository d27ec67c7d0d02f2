// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "non_regular_files.h"

#include <QDir>
#include <QFile>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Creates pipes, sockets, devices, folders and links at a test's path, checks later that they are
// still of that kind, and runs two kinds of watchdog thread. HangGuard's thread ends the process
// when its time runs out, while PipeGuard's thread opens the pipe itself and lets the test go on.
// Both share a stop flag with their destructor under a mutex. The destructor sets it, wakes the
// thread and joins it, so neither thread outlives its guard.
constexpr auto kHangLimit = std::chrono::seconds(10);

QString MakeSocket(const QByteArray& name) {
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // One byte must stay for the terminating zero: with the 108 bytes that Linux gives sun_path, a
    // name of 107 bytes passes and one of 108 is refused.
    if (size_t(name.size()) >= sizeof address.sun_path) return "the socket path is too long";
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool bound =
        fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0) ::close(fd);  // the socket file stays
    return bound ? QString() : QString("no socket: ") + std::strerror(errno);
}

}  // namespace

// Apart from the folder case, path must be free: mkfifo, bind, mknod and the link fail on an
// existing name, while mkpath accepts a folder that is there.
QString MakeSpecialFile(SpecialKind kind, const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QByteArray name = QFile::encodeName(path);
    switch (kind) {
        case SpecialKind::Pipe:
            return ::mkfifo(name.constData(), 0600) == 0 ? QString() : "no pipe";
        case SpecialKind::Socket:
            return MakeSocket(name);
        case SpecialKind::Device:
            // The null device: whatever a faulty program did with it would do no harm.
            return ::mknod(name.constData(), S_IFCHR | 0600, makedev(1, 3)) == 0
                       ? QString()
                       : "making a device needs root";
        case SpecialKind::Folder:
            return QDir().mkpath(path) ? QString() : "no folder";
        case SpecialKind::LinkToPipe: {
            const QString pipe = path + "-pipe";
            if (::mkfifo(QFile::encodeName(pipe).constData(), 0600) != 0) return "no pipe";
            return QFile::link(pipe, path) ? QString() : "no link";
        }
    }
    return "unknown kind";
}

bool IsSpecialFile(SpecialKind kind, const QString& path) {
    struct stat st;
    // lstat looks at the link itself, so a link to a pipe counts as LinkToPipe and not as Pipe.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return false;
    switch (kind) {
        case SpecialKind::Pipe:
            return S_ISFIFO(st.st_mode);
        case SpecialKind::Socket:
            return S_ISSOCK(st.st_mode);
        case SpecialKind::Device:
            return S_ISCHR(st.st_mode);
        case SpecialKind::Folder:
            return S_ISDIR(st.st_mode);
        case SpecialKind::LinkToPipe:
            return S_ISLNK(st.st_mode) && IsSpecialFile(SpecialKind::Pipe, path + "-pipe");
    }
    return false;
}

struct HangGuard::State {
    std::mutex lock;
    std::condition_variable finished;
    bool done = false;
    std::thread watcher;
};

// The thread keeps the bare step pointer, so the text must live as long as the guard.
HangGuard::HangGuard(const char* step) : state_(std::make_unique<State>()) {
    state_->watcher = std::thread([state = state_.get(), step] {
        std::unique_lock<std::mutex> hold(state->lock);
        if (state->finished.wait_for(hold, kHangLimit, [state] { return state->done; })) return;
        std::fprintf(stderr, "FAIL!  : %s did not return: it blocks\n", step);
        std::fflush(stderr);
        // _Exit runs no destructors or exit handlers, which could wait on the blocked step.
        std::_Exit(1);
    });
}

HangGuard::~HangGuard() {
    {
        // Changing done under the lock keeps the watcher from missing the wake-up between its
        // check and its sleep.
        std::lock_guard<std::mutex> hold(state_->lock);
        state_->done = true;
    }
    state_->finished.notify_one();
    state_->watcher.join();
}

PipeGuard::PipeGuard(const QString& path, int seconds)
    : path_(QFile::encodeName(path)), wait_(seconds) {
    thread_ = std::thread([this] { Watch(); });
}

PipeGuard::~PipeGuard() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void PipeGuard::Watch() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (wake_.wait_for(lock, wait_, [this] { return stop_; })) return;
    int reader = -1;
    while (!stop_) {
        // A reader waiting in its open: give it a writer that goes at once (it reads the
        // end of the pipe). A writer waiting: give it a reader that stays and drains.
        const int writer = ::open(path_.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer >= 0) {
            ::close(writer);
            unblocked_ = true;
        } else if (reader < 0) {
            reader = ::open(path_.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            unblocked_ = reader >= 0;
        }
        char buffer[4096];
        // Emptying the pipe keeps a writer from blocking once it is full; the loop ends when
        // nothing is left to read.
        while (reader >= 0 && ::read(reader, buffer, sizeof(buffer)) > 0) {
        }
        // The wait gives up the mutex, so the destructor can set stop_ between two passes.
        wake_.wait_for(lock, std::chrono::milliseconds(100), [this] { return stop_; });
    }
    if (reader >= 0) ::close(reader);
}
