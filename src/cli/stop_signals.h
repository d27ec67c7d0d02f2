// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>

class QSocketNotifier;

// SIGINT, SIGTERM and SIGHUP ask the program to stop as the Stop button does: the copy stops at its
// next yield, keeping its partial file and its pending job. The handler only writes the
// signal's number into a pipe (all a signal handler may safely do); the event loop reads it
// at the next yield and reports it. A second signal ends the program at once, in case it
// is stuck in a call that does not come back.
//
// One instance at a time, for the program's lifetime.
class StopSignals : public QObject {
    Q_OBJECT
  public:
    StopSignals();
    ~StopSignals() override;

    // The number of the signal that asked to stop, 0 while none did.
    int caught() const { return caught_; }

  signals:
    void stopRequested();

  private:
    void ReadPipe();

    int pipe_[2] = {-1, -1};
    QSocketNotifier* notifier_ = nullptr;
    int caught_ = 0;
};
