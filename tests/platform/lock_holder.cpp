// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "lock_holder.h"

#include <QDeadlineTimer>
#include <QThread>

#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

// Forks a child that opens the file and sleeps with it open, while the parent polls until the lock
// shows. The destructor kills the child and waits for its end. Check holding() first: it stays
// false if the fork or open fails, or ten seconds pass.
LockHolder::LockHolder(const QString& path, platform::Access access, platform::Sharing sharing) {
    child_ = fork();
    if (child_ == 0) {
        const platform::OpenResult opened =
            platform::OpenFile(path, access, sharing, platform::Disposition::OpenExisting);
        if (opened.error != platform::kErrNone) _exit(1);
        for (;;) pause();
    }
    if (child_ < 0) return;
    // The child holds the file once its lock shows from outside.
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        if (platform::IsLockedElsewhere(path)) {
            holding_ = true;
            return;
        }
        int status = 0;
        if (waitpid(child_, &status, WNOHANG) == child_) {
            // The child is already reaped, so the destructor must not signal a number the system
            // may reuse.
            child_ = -1;
            return;
        }
        QThread::msleep(10);
    }
}

LockHolder::~LockHolder() {
    if (child_ <= 0) return;
    kill(child_, SIGKILL);
    int status = 0;
    waitpid(child_, &status, 0);
}
