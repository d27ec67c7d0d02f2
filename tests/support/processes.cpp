// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "processes.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

namespace {

// Finds the child processes of a process and waits for processes to end, both by reading /proc. A
// process whose stat file cannot be opened, or whose state is Z, counts as ended.
bool Running(qint64 pid) {
    QFile stat(QString("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return false;
    // "pid (name) state ...": the name may hold blanks and parentheses.
    const QByteArray text = stat.readAll();
    // In "42 (a) b) Z" the last parenthesis is at 8, so the state is read at 10.
    const qsizetype close = text.lastIndexOf(')');
    return close >= 0 && text.mid(close + 2, 1) != "Z";
}

}  // namespace

QList<qint64> ChildrenOfThreads(qint64 pid) {
    QList<qint64> found;
    const QString tasks = QString("/proc/%1/task").arg(pid);
    for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile children(tasks + "/" + task + "/children");
        if (!children.open(QIODevice::ReadOnly)) continue;
        // A blank list still splits into one empty piece, which would read as process 0.
        for (const QByteArray& child : children.readAll().simplified().split(' '))
            if (!child.isEmpty()) found << child.toLongLong();
    }
    return found;
}

bool WaitUntilEnded(const QList<qint64>& pids, int timeoutMs) {
    // One deadline serves the whole list, so the waits do not add up.
    const QDeadlineTimer deadline(timeoutMs);
    for (const qint64 pid : pids) {
        while (Running(pid)) {
            if (deadline.hasExpired()) return false;
            QThread::msleep(20);
        }
    }
    return true;
}
