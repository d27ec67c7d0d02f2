// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/file_api.h"

#include <QtGlobal>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

// Writes a file's data to the device on a helper thread while the copy goes on writing the
// next blocks, so that the copy does not stand still while the device works. One flush at a
// time; the copy's own logic stays on its thread: it starts a flush, looks whether it has
// ended, and waits for it before the file is closed.
class FlushBehind {
  public:
    // How a flush ended: what it covered (the file's first `end` bytes, written before it
    // started) and its error number, 0 when that data is on the device.
    struct Outcome {
        qint64 end = 0;
        int error = 0;
    };

    FlushBehind() = default;
    ~FlushBehind();
    FlushBehind(const FlushBehind&) = delete;
    FlushBehind& operator=(const FlushBehind&) = delete;

    // Starts flushing file, whose first `end` bytes are written. Only when none is in
    // flight; the handle must stay open until the outcome is taken.
    void Start(const platform::Handle& file, qint64 end);
    // A flush was started and its outcome not taken yet.
    bool InFlight() const { return inFlight_; }
    // The outcome of the flush in flight once it has ended; nothing while it runs or when
    // none was started.
    std::optional<Outcome> TakeIfEnded();
    // Waits for the flush in flight and takes its outcome; nothing when none was started.
    std::optional<Outcome> Wait();
    // Waits at most limit for the flush in flight to end, without taking its outcome; true
    // when none is running any more.
    bool WaitEnded(std::chrono::milliseconds limit);

  private:
    void Serve();

    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    // Shared with the helper, under mutex_.
    platform::Handle file_;
    Outcome outcome_;
    bool requested_ = false;
    bool ended_ = false;
    bool quit_ = false;
    // The copy's own view.
    bool inFlight_ = false;
};
