// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/stop_signals.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>

namespace {

// Ctrl+C, kill, and a terminal that went away (a dropped ssh session).
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

volatile std::sig_atomic_t gWriteEnd = -1;

void SetDisposition(int signal, void (*handler)(int)) {
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // Calls under way are restarted: the copy notices the request at its next yield.
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, nullptr);
}

void OnStopSignal(int signal) {
    const int savedErrno = errno;
    // From now on the signals act as they normally do.
    for (const int stop : kStopSignals) SetDisposition(stop, SIG_DFL);
    const char number = char(signal);
    if (gWriteEnd >= 0 && write(gWriteEnd, &number, 1) < 0) {
        // Nothing to do: the pipe is only full when a signal is already waiting in it.
    }
    errno = savedErrno;
}

}  // namespace

StopSignals::StopSignals() {
    if (pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) return;
    gWriteEnd = pipe_[1];
    notifier_ = new QSocketNotifier(pipe_[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &StopSignals::ReadPipe);
    for (const int stop : kStopSignals) SetDisposition(stop, OnStopSignal);
}

StopSignals::~StopSignals() {
    for (const int stop : kStopSignals) SetDisposition(stop, SIG_DFL);
    gWriteEnd = -1;
    for (int fd : pipe_)
        if (fd >= 0) close(fd);
}

void StopSignals::ReadPipe() {
    char number = 0;
    while (read(pipe_[0], &number, 1) == 1) {
        if (caught_ == 0) caught_ = number;
    }
    if (caught_ != 0) emit stopRequested();
}
