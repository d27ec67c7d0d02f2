// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/call_runner.h"

#include "platform/file_names.h"
#include "platform/folder_handle.h"
#include "platform/waiting_places.h"

#include <QHash>
#include <QSet>

#include <unistd.h>
#include <climits>
#include <vector>

namespace platform {
namespace {

thread_local CallRunner* gRunner = nullptr;

// The descriptors that given-up calls still use, how many calls each, and those whose close
// waits for them; under gHeldMutex.
std::mutex gHeldMutex;
QHash<int, int> gHeld;
QSet<int> gCloseWhenReleased;

thread_local std::vector<signed char> gOpenedMayWait;  // per descriptor: 0 unknown, 1, 2

bool FdMayWait(int fd);

bool PathMayWait(const QString& path) {
    if (path.isEmpty()) return false;
    if (!path.startsWith('/')) return true;
    // A name below a held folder lies where that folder lies.
    const int held = HeldFolderOf(path);
    if (held >= 0) return FdMayWait(held);
    return PlaceMayWait(path);
}

bool FdMayWait(int fd) {
    if (fd < 0) return false;
    return size_t(fd) >= gOpenedMayWait.size() || gOpenedMayWait[size_t(fd)] != 1;
}

}  // namespace

bool MayWaitType(const QByteArray& type) {
    static const QSet<QByteArray> kNetwork = {"nfs",   "nfs4", "cifs",   "smb3",  "smbfs",
                                              "ncpfs", "afs",  "ceph",   "9p",    "glusterfs",
                                              "davfs", "coda", "autofs", "lustre"};
    return type.startsWith("fuse") || kNetwork.contains(type);
}

bool MayWait(const CallSubject& subject) {
    return FdMayWait(subject.fd) || FdMayWait(subject.otherFd) || PathMayWait(subject.path) ||
           PathMayWait(subject.otherPath);
}

void NoteOpened(int fd, bool mayWait) {
    if (fd < 0) return;
    if (size_t(fd) >= gOpenedMayWait.size()) gOpenedMayWait.resize(size_t(fd) + 64, 0);
    gOpenedMayWait[size_t(fd)] = mayWait ? 2 : 1;
}

void ForgetOpened(int fd) {
    if (fd >= 0 && size_t(fd) < gOpenedMayWait.size()) gOpenedMayWait[size_t(fd)] = 0;
}

void HoldForGivenUpCall(int fd) {
    std::lock_guard lock(gHeldMutex);
    ++gHeld[fd];
}

void ReleaseFromGivenUpCall(int fd) {
    std::unique_lock lock(gHeldMutex);
    if (--gHeld[fd] > 0) return;
    gHeld.remove(fd);
    if (!gCloseWhenReleased.remove(fd)) return;
    lock.unlock();
    ::close(fd);
}

bool CloseUnlessHeld(int fd) {
    std::lock_guard lock(gHeldMutex);
    if (!gHeld.contains(fd)) return true;
    gCloseWhenReleased.insert(fd);
    return false;
}

QString CallSubject::Name() const {
    if (fd < 0) return path;
    // The system's name of an open file, read from the link itself: asking it never waits
    // for the file's device, as a look at where the link leads would.
    char name[PATH_MAX];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t size = ::readlink(link.constData(), name, sizeof name);
    return size > 0 ? DecodeFileName(QByteArray(name, size)) : QString();
}

CallsThrough::CallsThrough(CallRunner& runner) : previous_(gRunner) {
    gRunner = &runner;
    // A share mounted since the last run is known, and a link changed since leads anew.
    ForgetPlaces();
}

CallsThrough::~CallsThrough() {
    gRunner = previous_;
}

CallRunner* TakeRunner() {
    CallRunner* runner = gRunner;
    gRunner = nullptr;
    return runner;
}

void GiveBackRunner(CallRunner* runner) {
    gRunner = runner;
}

bool HasRunner() {
    return gRunner != nullptr;
}

bool AwaitElsewhere(const std::function<bool(std::chrono::microseconds)>& ended,
                    const CallSubject& subject) {
    if (!HasRunner() || !MayWait(subject)) {
        while (!ended(std::chrono::seconds(1))) {
        }
        return true;
    }
    CallRunner* runner = TakeRunner();
    const bool done = runner->Await(ended, subject);
    GiveBackRunner(runner);
    return done;
}

}  // namespace platform
