// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <vector>

// A file system mounted by a test for as long as the object lives. When the machine
// refuses the mount, mounted() is false and error() tells why, so that the test can skip
// with that reason.
class TestMount {
  public:
    virtual ~TestMount() = default;
    bool mounted() const { return mounted_; }
    const QString& error() const { return error_; }

  protected:
    bool mounted_ = false;
    QString error_;
};

// A small tmpfs, for a disk that fills up ("size=256k") or one that is read-only
// ("ro,size=64k").
class TmpfsMount : public TestMount {
  public:
    TmpfsMount(const QString& folder, const QString& options);
    ~TmpfsMount() override;
    // Changes the options of the mounted file system ("size=4m" to make room); "" when it
    // worked, else why not.
    QString Remount(const QString& options);

  private:
    QString folder_;
};

// The fault file system of the tests (fm_faultfs) showing a backing folder with the
// given faults ("--bad-read=FIRST-LAST", "--dead-read=FIRST-LAST", "--bad-fsync",
// "--bad-folder-fsync", "--deny-unlink"; fault_fs.c lists them all).
class FaultFsMount : public TestMount {
  public:
    FaultFsMount(const QString& backing, const QString& folder, const QStringList& faults);
    ~FaultFsMount() override;

    // Heals the "--bad-read" and "--bad-write" ranges, as a scratched disc reads on a later
    // try; the "--dead-read" ones stay. True once the file system has healed them, so the
    // next read already succeeds; false (after at most 10 s) when it did not answer.
    bool Heal();
    // With "--freeze-at=OFFSET" or "--freeze-at-folder=PATH": true once the server has
    // frozen (false after timeoutMs; 0 only looks);
    // Thaw ends the freeze (true once it has ended, or when there was none); Thawed: a
    // freeze with "--freeze-for=SECONDS" has ended by itself.
    bool WaitUntilFrozen(int timeoutMs = 10000);
    bool Thaw();
    bool Thawed();

  private:
    // Sends the server a signal and waits (at most 10 s) until it says answer once more.
    bool Signal(int signal, const QByteArray& answer);
    bool WaitToSay(const QByteArray& line, qsizetype before, int timeoutMs);

    QString folder_;
    QProcess server_;
    QByteArray output_;  // what the file system has said so far
};

// One read the fault file system served, as its "--read-log=FILE" records it.
struct LoggedRead {
    bool failed = false;
    qint64 offset = 0;
    qint64 size = 0;
};
// The reads of a read log in the order they were served; empty when there is none.
QList<LoggedRead> ReadLogOf(const QString& path);
// The index of the first read that reads again where an earlier read failed (a copy that
// comes back to its failed places); -1 when none does.
qsizetype FirstRetryOf(const QList<LoggedRead>& reads);
// How many bytes the reads that succeeded delivered in each cell of cellSize bytes, for a
// file of cells cells.
std::vector<qint64> BytesReadPerCell(const QList<LoggedRead>& reads, qint64 cellSize, qint64 cells);

// True when folder is the mount point of a mounted file system.
bool IsMountPoint(const QString& folder);

// Runs a system tool (at most 30 s); "" when it succeeded, else what went wrong. Its
// standard output goes to *output when that is given.
QString RunTool(const QString& program, const QStringList& arguments, QString* output = nullptr);

// Starts a FUSE server program (arguments without the foreground option, which is added)
// and waits until its file system is mounted at folder; "" when it is, else why not.
QString StartFuseServer(QProcess& server, const QString& program, const QStringList& arguments,
                        const QString& folder);
// Unmounts the server's file system (lazily when it is busy) and waits for the server to end.
void StopFuseServer(QProcess& server, const QString& folder);
