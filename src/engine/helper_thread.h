// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <chrono>
#include <functional>
#include <memory>

// A thread that runs one task at a time for its owner, so that the owner's thread never
// sits in a call that may not come back (a file call on a share whose server froze). The
// owner starts a task and waits for it in slices of its choosing, doing its own work in
// between. The hand-over costs little: each side spins a few microseconds before it
// sleeps, so a run of short tasks (the file calls of a tree of small files) keeps both
// threads awake.
//
// A task that does not end is never waited for to the end: Abandon leaves it to its thread,
// which ends after it, and the next task gets a fresh thread. Whatever such a task touches
// must be its own (captured by value or shared), as its owner has moved on. The thread is
// none of the program's own (platform::StartOutsideTask): one held in a call that does not
// come back does not keep the program from ending.
class HelperThread {
  public:
    HelperThread();
    // Ends an idle thread; a busy one is left to end after its task.
    ~HelperThread();
    HelperThread(const HelperThread&) = delete;
    HelperThread& operator=(const HelperThread&) = delete;

    // Starts task; only when none is busy.
    void Start(std::function<void()> task);
    // A task was started and the owner has not yet taken it as done.
    bool Busy() const { return busy_; }
    // The busy task has ended (a look that never waits); true when none is busy.
    bool Ended() const;
    // Waits at most limit for the busy task to end; true once it has (or none is busy).
    bool WaitEnded(std::chrono::microseconds limit);
    // The owner is done with the task that ended: the next one may start.
    void Done();
    // Leaves the busy task to its thread; nothing is busy afterwards.
    void Abandon();

  private:
    struct Shared;
    void StartThread();

    std::shared_ptr<Shared> shared_;
    bool busy_ = false;
};
