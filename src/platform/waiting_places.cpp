// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/waiting_places.h"

#include "platform/call_runner.h"
#include "platform/file_names.h"
#include "platform/mounts.h"

#include <QFile>
#include <QHash>
#include <QSet>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#include <chrono>
#include <climits>

namespace platform {
namespace {

// Where a path leads: the path without links, or a place whose calls may wait (then the
// rest of the path was not followed).
struct Reached {
    bool mayWait = false;
    QString real;
};

// The mount points of such file systems, read from the mount table of this thread's view,
// and the folders looked up since; per thread, as only a thread with a runner asks.
struct Places {
    QSet<QString> points;
    int table = -1;  // the mount table, open: it shows a change by poll
    std::chrono::steady_clock::time_point namesSince;
    QHash<QString, Reached> folders;  // by the folder's path as asked
    QHash<QString, bool> names;       // whole paths, since the last look at the table
};
thread_local Places gPlaces;

// What a whole path leads to is known for this long, as the several calls on one file come
// in a quick row.
constexpr auto kNamesKept = std::chrono::milliseconds(200);
// More folders (or paths) than a run's tree has are forgotten at once.
constexpr qsizetype kKept = 8192;
// The links followed for one path at most, as the system allows (ELOOP).
constexpr int kMaxLinks = 40;

void ReadMountTable() {
    QFile table("/proc/self/mounts");
    const QStringList points = table.open(QIODevice::ReadOnly)
                                   ? MountPointsOfTypes(table.readAll(), MayWaitType)
                                   : QStringList();
    gPlaces.points = QSet<QString>(points.begin(), points.end());
    gPlaces.folders.clear();
    gPlaces.names.clear();
}

void ForgetNamesNowAndThen() {
    const auto now = std::chrono::steady_clock::now();
    if (now - gPlaces.namesSince < kNamesKept) return;
    gPlaces.namesSince = now;
    gPlaces.names.clear();
}

// Before a path is followed: a mount table that changed (a share mounted or gone) is read
// again, and all found before it forgotten.
void LookAtMounts() {
    if (gPlaces.table < 0) {
        gPlaces.table = ::open("/proc/self/mounts", O_RDONLY | O_CLOEXEC);
        ReadMountTable();
        return;
    }
    struct pollfd look = {gPlaces.table, POLLPRI, 0};
    if (::poll(&look, 1, 0) > 0 && (look.revents & (POLLERR | POLLPRI)) != 0) ReadMountTable();
}

template <typename Value>
void Keep(QHash<QString, Value>& kept, const QString& key, const Value& value) {
    if (kept.size() >= kKept) kept.clear();
    kept.insert(key, value);
}

QString ParentOf(const QString& real) {
    const qsizetype slash = real.lastIndexOf('/');
    return slash <= 0 ? QStringLiteral("/") : real.left(slash);
}

Reached Follow(QString path, int* links);

// The link at real (a path without links, in a local folder) and where it leads.
Reached FollowLink(const QString& real, int* links) {
    if (++*links > kMaxLinks) return {true, real};  // the call fails, wherever it runs
    char target[PATH_MAX];
    const ssize_t size = ::readlink(EncodeFileName(real).constData(), target, sizeof target);
    if (size <= 0) return {false, real};
    const QString to = DecodeFileName(QByteArray(target, size));
    return Follow(to.startsWith('/') ? to : ParentOf(real) + '/' + to, links);
}

// The name inside folder, a local folder's path without links.
Reached Step(const QString& folder, const QString& name, int* links) {
    if (name.isEmpty() || name == ".") return {false, folder};
    if (name == "..") return {false, ParentOf(folder)};
    const QString real = folder == "/" ? '/' + name : folder + '/' + name;
    // A mount point's own look is answered by its file system.
    if (gPlaces.points.contains(real)) return {true, real};
    // In a local folder, and no mount point: the look stays on the local file system.
    struct stat st;
    if (::lstat(EncodeFileName(real).constData(), &st) != 0 || !S_ISLNK(st.st_mode))
        return {false, real};
    return FollowLink(real, links);
}

Reached FolderOf(const QString& folder, int* links) {
    const auto known = gPlaces.folders.constFind(folder);
    if (known != gPlaces.folders.constEnd()) return known.value();
    const Reached reached = Follow(folder, links);
    Keep(gPlaces.folders, folder, reached);
    return reached;
}

// The folder a path lies in is followed once (and kept), its last name again after a
// while: that name may change meanwhile (a file that is copied, a name that is made).
Reached Follow(QString path, int* links) {
    while (path.size() > 1 && path.endsWith('/')) path.chop(1);
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0) return {true, path};
    if (path == "/") return {gPlaces.points.contains(path), path};
    const Reached folder = FolderOf(slash == 0 ? QStringLiteral("/") : path.left(slash), links);
    if (folder.mayWait) return folder;
    return Step(folder.real, path.mid(slash + 1), links);
}

}  // namespace

bool PlaceMayWait(const QString& path) {
    ForgetNamesNowAndThen();
    if (gPlaces.table >= 0) {
        const auto known = gPlaces.names.constFind(path);
        if (known != gPlaces.names.constEnd()) return known.value();
    }
    LookAtMounts();
    int links = 0;
    const bool mayWait = Follow(path, &links).mayWait;
    Keep(gPlaces.names, path, mayWait);
    return mayWait;
}

void ForgetPlaces() {
    if (gPlaces.table >= 0) ::close(gPlaces.table);
    gPlaces.table = -1;
}

}  // namespace platform
