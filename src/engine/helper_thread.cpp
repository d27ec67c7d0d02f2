// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/helper_thread.h"

#include "platform/outside_task.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// How long each side spins before it sleeps: the owner longer than a file call on a warm
// cache takes, the helper longer than the copy's own work between two calls; a sleep and a
// wake-up together cost more than either on a busy machine.
constexpr auto kOwnerSpin = std::chrono::microseconds(250);
constexpr auto kHelperSpin = std::chrono::microseconds(1000);

enum Phase : int { kIdle, kRequested, kEnded };

void Pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

// Spins until done() or spin has passed; the clock is read only now and then.
template <typename Done>
bool SpinUntil(Done done, std::chrono::microseconds spin) {
    const auto end = std::chrono::steady_clock::now() + spin;
    for (;;) {
        for (int i = 0; i < 64; ++i) {
            if (done()) return true;
            Pause();
        }
        if (std::chrono::steady_clock::now() >= end) return done();
    }
}

}  // namespace

struct HelperThread::Shared {
    std::mutex mutex;
    std::condition_variable changed;
    std::atomic<int> phase{kIdle};
    // Written by the owner before phase becomes kRequested, read by the helper after.
    std::function<void()> task;
    // Under mutex.
    bool left = false;  // the owner is gone or has moved on: end after the task
    bool helperAsleep = false;
    bool ownerAsleep = false;

    bool Requested() const { return phase.load(std::memory_order_acquire) == kRequested; }
    bool Ended() const { return phase.load(std::memory_order_acquire) == kEnded; }

    static void Serve(const std::shared_ptr<Shared>& shared);
};

void HelperThread::Shared::Serve(const std::shared_ptr<Shared>& shared) {
    for (;;) {
        if (!SpinUntil([&] { return shared->Requested(); }, kHelperSpin)) {
            std::unique_lock lock(shared->mutex);
            shared->helperAsleep = true;
            shared->changed.wait(lock, [&] { return shared->Requested() || shared->left; });
            shared->helperAsleep = false;
            if (!shared->Requested()) return;
        }
        shared->task();
        shared->task = nullptr;
        shared->phase.store(kEnded, std::memory_order_release);
        std::lock_guard lock(shared->mutex);
        if (shared->ownerAsleep) shared->changed.notify_all();
        if (shared->left) return;
    }
}

HelperThread::HelperThread() = default;

HelperThread::~HelperThread() {
    if (!shared_) return;
    std::lock_guard lock(shared_->mutex);
    shared_->left = true;
    shared_->changed.notify_all();
}

void HelperThread::StartThread() {
    shared_ = std::make_shared<Shared>();
    // Outside the program's threads, signals blocked: a task held in a call that does not come
    // back neither takes the owner's signals nor holds up the program's end.
    platform::StartOutsideTask([shared = shared_] { Shared::Serve(shared); });
}

void HelperThread::Start(std::function<void()> task) {
    if (busy_) return;
    if (!shared_) StartThread();
    shared_->task = std::move(task);
    shared_->phase.store(kRequested, std::memory_order_release);
    busy_ = true;
    std::lock_guard lock(shared_->mutex);
    if (shared_->helperAsleep) shared_->changed.notify_all();
}

bool HelperThread::Ended() const {
    return !busy_ || shared_->Ended();
}

bool HelperThread::WaitEnded(std::chrono::microseconds limit) {
    if (!busy_) return true;
    Shared& shared = *shared_;
    if (SpinUntil([&] { return shared.Ended(); }, std::min(limit, kOwnerSpin))) return true;
    if (limit <= kOwnerSpin) return false;
    std::unique_lock lock(shared.mutex);
    shared.ownerAsleep = true;
    const bool ended =
        shared.changed.wait_for(lock, limit - kOwnerSpin, [&] { return shared.Ended(); });
    shared.ownerAsleep = false;
    return ended;
}

void HelperThread::Done() {
    if (!busy_) return;
    shared_->phase.store(kIdle, std::memory_order_relaxed);
    busy_ = false;
}

void HelperThread::Abandon() {
    if (!busy_) return;
    {
        std::lock_guard lock(shared_->mutex);
        shared_->left = true;
    }
    shared_.reset();
    busy_ = false;
}
