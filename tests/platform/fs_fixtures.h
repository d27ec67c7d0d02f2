#pragma once

#include <QString>
#include <QtGlobal>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

// What a test plants in its folders, made for real: names that are not regular files (a
// named pipe, a listening Unix socket, links of every kind) and file times. Each helper
// fails the test when the system refuses it.
void MakeFifo(const QString& path);
void MakeLink(const QString& destination, const QString& link);
// Sets a file's modification time (and its access time) to the nanosecond. A file dated
// in the past shows any later write in its time, however soon it comes: the file system's
// clock may not move between two writes that follow each other closely.
void SetModifiedTime(const QString& path, qint64 seconds, qint64 nanoseconds);
// The modification time and permission bits of the name itself.
struct FileTimes {
    qint64 seconds = 0;
    qint64 nanoseconds = 0;
    bool operator==(const FileTimes&) const = default;
};
FileTimes ModifiedTime(const QString& path);
unsigned PermissionBits(const QString& path);
unsigned CurrentUmask();

// A Unix socket bound at its path for as long as the object lives.
class BoundSocket {
  public:
    explicit BoundSocket(const QString& path);
    ~BoundSocket();
    BoundSocket(const BoundSocket&) = delete;
    BoundSocket& operator=(const BoundSocket&) = delete;
    bool bound() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
};

// Keeps a test from hanging on a named pipe: when the test still runs after the given
// time, the pipe's two ends are opened and closed once, which ends any open or read that
// waits on it, and fired() tells the test that it would have hung.
class PipeWatchdog {
  public:
    PipeWatchdog(const QString& fifo, int seconds);
    ~PipeWatchdog();
    PipeWatchdog(const PipeWatchdog&) = delete;
    PipeWatchdog& operator=(const PipeWatchdog&) = delete;
    bool fired() const { return fired_; }

  private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    std::atomic<bool> fired_{false};
    std::thread thread_;
};
