// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Where the file calls of a thread run. A thread that must never sit in a call that does not
// come back (the window's, the console program's: a share whose server froze holds any call
// on it for as long as the freeze lasts) installs a runner for a while (CallsThrough); each
// file call of this layer that may wait for a server then runs through it, on another
// thread, and the runner decides how to wait for it. Calls on local disks run where they are
// made, as without a runner: handing each over would cost a tree of small files more than
// its copy. A call may wait for a server when what it works on lies on a network share or
// a file system a program serves (FUSE), also when reached through a link (see
// waiting_places.h), or where it lies is not known (a relative name, a
// file not opened here); an open file is where it was opened.
//
// A runner may give a call up (the user stopped the copy while it did not answer): the call
// then answers as a failure with kErrGivenUp, or the value its function names. The call
// itself goes on on its own and touches only what it owns; what it opens meanwhile it closes
// again.

#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace platform {

// A call given up while it did not answer (the copy was stopped).
inline constexpr int kErrGivenUp = 995;

// What a call works on, for a message about a call that does not answer: a name, or an
// open file.
struct CallSubject {
    QString path;
    int fd = -1;
    // The call closes the open file: nothing of it stays in use after it.
    bool closes = false;
    // A second name or open file the call works on (a rename's target, a source's times).
    QString otherPath;
    int otherFd = -1;
    // The name of the file or folder, also of an open one (as the system names it).
    QString Name() const;
};

class CallRunner {
  public:
    virtual ~CallRunner() = default;
    // Runs call and waits for it to end, or gives up waiting.
    virtual void Run(std::function<void()> call, const CallSubject& subject) = 0;
    // Waits for work already running elsewhere: ended(limit) waits at most limit and tells
    // whether it has ended. False when it gave up waiting.
    virtual bool Await(const std::function<bool(std::chrono::microseconds)>& ended,
                       const CallSubject& subject) = 0;
};

// The file calls of this thread run through runner while the object lives.
class CallsThrough {
  public:
    explicit CallsThrough(CallRunner& runner);
    ~CallsThrough();
    CallsThrough(const CallsThrough&) = delete;
    CallsThrough& operator=(const CallsThrough&) = delete;

  private:
    CallRunner* previous_;
};

// The runner of this thread's calls; nullptr while the calls run here. A call made while the
// runner waits (an event handled in its yield) runs here too.
CallRunner* TakeRunner();
void GiveBackRunner(CallRunner* runner);
// Whether this thread's calls run through a runner now.
bool HasRunner();
// Network file systems, and those a program serves (FUSE: sshfs, GVfs, rclone, ...), whose
// calls wait for as long as their server does not answer; autofs mounts one on first use.
bool MayWaitType(const QByteArray& type);
// Whether a call on subject may wait for a server (see above).
bool MayWait(const CallSubject& subject);
// Where the files this thread opens lie, for the calls on them; a closed one is forgotten.
void NoteOpened(int fd, bool mayWait);
void ForgetOpened(int fd);

// An open file that a given-up call still uses keeps its descriptor until that call ends, so
// that no file opened meanwhile gets its number and the call's later steps: CloseFile then
// leaves the close to that call (false), which closes it once it ends.
void HoldForGivenUpCall(int fd);
void ReleaseFromGivenUpCall(int fd);
bool CloseUnlessHeld(int fd);

// Runs call() through this thread's runner: its result, or givenUp when the runner gave it
// up. discard(result) tidies away what a given-up call produced once it ends after all.
template <typename R, typename Call, typename Discard>
R RunFileCall(R givenUp, const CallSubject& subject, Call call, Discard discard) {
    if (!HasRunner() || !MayWait(subject)) return call();
    CallRunner* runner = TakeRunner();
    struct Outcome {
        std::mutex mutex;
        std::optional<R> result;
        bool givenUp = false;
    };
    auto outcome = std::make_shared<Outcome>();
    const int held = subject.closes ? -1 : subject.fd;
    runner->Run(
        [outcome, held, call = std::move(call), discard = std::move(discard)]() mutable {
            R result = call();
            std::unique_lock lock(outcome->mutex);
            if (!outcome->givenUp) {
                outcome->result.emplace(std::move(result));
                return;
            }
            lock.unlock();
            discard(result);
            if (held >= 0) ReleaseFromGivenUpCall(held);
        },
        subject);
    GiveBackRunner(runner);
    std::lock_guard lock(outcome->mutex);
    // A call that ended just as the runner gave up still counts.
    if (outcome->result) return std::move(*outcome->result);
    outcome->givenUp = true;
    if (held >= 0) HoldForGivenUpCall(held);
    return givenUp;
}

template <typename R, typename Call>
R RunFileCall(R givenUp, const CallSubject& subject, Call call) {
    return RunFileCall(givenUp, subject, std::move(call), [](const R&) {});
}

// Waits for work running elsewhere through this thread's runner, or here without one (or
// when it works on a local disk); false when the runner gave up waiting.
bool AwaitElsewhere(const std::function<bool(std::chrono::microseconds)>& ended,
                    const CallSubject& subject);

}  // namespace platform
