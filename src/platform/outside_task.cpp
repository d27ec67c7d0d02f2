// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/outside_task.h"

#include "platform/call_runner.h"
#include "platform/mounts.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace platform {
namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kOutsideTasks = false;
#else
constexpr bool kOutsideTasks = true;
#endif

// The task's own stack, reserved, not committed: it uses what the thread's calls use.
constexpr size_t kStackSize = size_t(8) << 20;
constexpr size_t kGuardSize = size_t(64) << 10;

// Tasks (and the threads that wait for them) not yet ended.
std::atomic<int> gRunning{0};

struct Launch {
    std::function<void()> body;
    pid_t program;
};

// On the task. It runs with the thread-local data of the thread that started it (its errno,
// its allocator cache), which waits in the kernel and touches none of it until the task has
// ended.
int RunOnTask(void* argument) {
    const Launch& launch = *static_cast<Launch*>(argument);
    // Killed once the thread that waits for it is gone, that is once the program ended: in
    // a call it is killed as soon as the call returns.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != launch.program) return 0;  // the program ended before that
    launch.body();
    return 0;
}

// The mount id of an open file, from the kernel's own record of it: the file system is
// never asked.
int MountIdOf(int fd) {
    QFile info("/proc/self/fdinfo/" + QString::number(fd));
    if (!info.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : info.readAll().split('\n')) {
        if (line.startsWith("mnt_id:")) return line.mid(7).trimmed().toInt();
    }
    return -1;
}

// How long the program's end waits for its idle tasks, which end at once once their owners
// are gone, so that a normal end leaves nothing behind.
constexpr auto kIdleTasksEnd = std::chrono::milliseconds(100);

// At the program's end, while a task still runs (held in a call): the open files are closed
// but those on file systems that may wait for a server (closing one waits for the server, and
// the held call may be using it); they stay open with the task.
void CloseLocalFilesAtExit() {
    const auto end = std::chrono::steady_clock::now() + kIdleTasksEnd;
    while (gRunning.load() > 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    if (gRunning.load() == 0) return;
    std::fflush(nullptr);
    QFile table("/proc/self/mountinfo");
    const QSet<int> waiting = table.open(QIODevice::ReadOnly)
                                  ? MountIdsOfTypes(table.readAll(), MayWaitType)
                                  : QSet<int>();
    table.close();
    std::vector<int> open;
    if (DIR* listing = ::opendir("/proc/self/fd")) {
        while (const dirent* entry = ::readdir(listing)) {
            if (entry->d_name[0] != '.') open.push_back(std::atoi(entry->d_name));
        }
        ::closedir(listing);
    }
    for (const int fd : open) {
        const int mount = MountIdOf(fd);
        if (mount >= 0 && !waiting.contains(mount)) ::close(fd);
    }
}

// Starts the task and waits for it, signals blocked, on a thread of the program; without a
// task, runs body here.
void HostTask(Launch* launch) {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
    pid_t task = -1;
    void* stack = kOutsideTasks
                      ? ::mmap(nullptr, kStackSize, PROT_READ | PROT_WRITE,
                               MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK | MAP_NORESERVE, -1, 0)
                      : MAP_FAILED;
    if (stack != MAP_FAILED) {
        ::mprotect(stack, kGuardSize, PROT_NONE);
        // No CLONE_THREAD: not one of the program's threads. No exit signal: the program is
        // not told of its end, this thread waits for it (debuggers take it for a thread).
        task = ::clone(RunOnTask, static_cast<char*>(stack) + kStackSize,
                       CLONE_VM | CLONE_FS | CLONE_FILES | CLONE_SIGHAND | CLONE_SYSVSEM, launch);
    }
    if (task < 0) {
        launch->body();
    } else {
        // The raw call: the wrapper's cancellation bookkeeping would touch this thread's data,
        // which the task uses now.
        int status = 0;
        long waited = 0;
        do {
            waited = ::syscall(SYS_wait4, task, &status, __WCLONE, nullptr);
        } while (waited < 0 && errno == EINTR);
        if (waited == task && WIFSIGNALED(status)) ::kill(launch->program, WTERMSIG(status));
    }
    if (stack != MAP_FAILED) ::munmap(stack, kStackSize);
    delete launch;
    gRunning.fetch_sub(1);
}

}  // namespace

void StartOutsideTask(std::function<void()> body) {
    static const bool closesAtExit = std::atexit(CloseLocalFilesAtExit) == 0;
    (void)closesAtExit;
    gRunning.fetch_add(1);
    std::thread(HostTask, new Launch{std::move(body), ::getpid()}).detach();
}

}  // namespace platform
