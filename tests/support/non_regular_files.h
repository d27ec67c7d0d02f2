// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Things that are no regular file, made at the place of a file for the tests: a named
// pipe, a socket, a device, a folder, a link to a pipe; and the guards that keep a test
// from hanging on them.

#include <QByteArray>
#include <QString>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

enum class SpecialKind { Pipe, Socket, Device, Folder, LinkToPipe };
Q_DECLARE_METATYPE(SpecialKind)

// Makes one at path; "" when it is there, else why the machine refused (a device needs
// root).
QString MakeSpecialFile(SpecialKind kind, const QString& path);
// True while path is still what MakeSpecialFile made there.
bool IsSpecialFile(SpecialKind kind, const QString& path);

// Keeps a test from hanging on a pipe: should the program under test block opening or
// reading the pipe (waiting for its other end), the guard, after the given wait, opens that
// other end so that the call returns, and records that it had to. A program that never
// opens the pipe never meets the guard.
class PipeGuard {
  public:
    explicit PipeGuard(const QString& path, int seconds = 20);
    ~PipeGuard();
    PipeGuard(const PipeGuard&) = delete;
    PipeGuard& operator=(const PipeGuard&) = delete;
    bool hadToUnblock() const { return unblocked_; }

  private:
    void Watch();

    QByteArray path_;
    std::chrono::seconds wait_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::atomic<bool> unblocked_{false};
    std::thread thread_;
};

// Ends the test program with a failure when a step takes longer than a few seconds: a
// step that blocks on a pipe would otherwise never return.
class HangGuard {
  public:
    explicit HangGuard(const char* step);
    ~HangGuard();
    HangGuard(const HangGuard&) = delete;
    HangGuard& operator=(const HangGuard&) = delete;

  private:
    struct State;
    std::unique_ptr<State> state_;
};
