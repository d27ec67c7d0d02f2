// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <functional>

namespace platform {

// Runs body on a task of its own that shares the program's memory, open files and signal
// handlers but is none of the program's threads. A call on a share whose server froze may
// wait in the kernel for as long as the freeze lasts, deaf to every signal (the kernel waits
// for the answer to a request the server has already taken), and the system ends a program
// only once all its threads are gone: a helper thread in such a call would hold up the end
// of the program (Ctrl-C, SIGTERM, the close box) until the server answers. A task outside
// the program does not: the program ends, and the task is killed as soon as its call
// returns, running nothing more. Meanwhile the files the program had open on local disks
// and pipes are closed as it ends (its locks and its output are free for the next run);
// those on shares stay open with the task until it is gone, as closing one waits for its
// server too.
//
// Signals are blocked on the task. A task that dies of a signal (a crash) ends the program
// by the same signal, as a crash of one of its threads would. Where the system refuses such
// a task (and under a sanitizer, whose per-thread state the task would share with the thread
// that started it), body runs on a thread of the program instead.
//
// body must touch only what stays valid while it runs: it may outlive whoever started it.
void StartOutsideTask(std::function<void()> body);

}  // namespace platform
