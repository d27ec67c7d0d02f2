// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/flush_behind.h"

FlushBehind::~FlushBehind() {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void FlushBehind::Start(const platform::Handle& file, qint64 end) {
    if (inFlight_) return;
    // The helper comes to life with the first flush, and serves every later one.
    if (!thread_.joinable()) thread_ = std::thread(&FlushBehind::Serve, this);
    {
        std::lock_guard lock(mutex_);
        file_ = file;
        outcome_ = {end, platform::kErrNone};
        requested_ = true;
        ended_ = false;
    }
    inFlight_ = true;
    changed_.notify_all();
}

std::optional<FlushBehind::Outcome> FlushBehind::TakeIfEnded() {
    if (!inFlight_) return std::nullopt;
    std::lock_guard lock(mutex_);
    if (!ended_) return std::nullopt;
    inFlight_ = false;
    return outcome_;
}

std::optional<FlushBehind::Outcome> FlushBehind::Wait() {
    if (!inFlight_) return std::nullopt;
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return ended_; });
    inFlight_ = false;
    return outcome_;
}

bool FlushBehind::WaitEnded(std::chrono::milliseconds limit) {
    if (!inFlight_) return true;
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [this] { return ended_; });
}

void FlushBehind::Serve() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return requested_ || quit_; });
        if (!requested_) return;
        requested_ = false;
        platform::Handle file = file_;
        lock.unlock();
        const int error = platform::Flush(file);
        lock.lock();
        outcome_.error = error;
        ended_ = true;
        changed_.notify_all();
    }
}
