// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "engine/copy_state.h"
#include "engine/flush_behind.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <chrono>
#include <deque>

class CopyHost;
struct Options;

// A 64-bit file offset as the two signed 32-bit words the file calls take: the halves
// of the offset in two's complement, the low half signed.
struct OffsetWords {
    qint32 high = 0;
    qint32 low = 0;
};

// Splits a byte offset 0 <= offset < 2^63; 6 GiB gives high 1, low -2147483648.
OffsetWords SplitOffset(double offset);

// Closes one handle (harmless when it is not open) and marks it closed.
void CloseHandleOf(platform::Handle& handle);
// Size in bytes of a named file; 0 when it cannot be opened.
double FileSizeOfName(const QString& path);
// Takes the sizes the existing-target question compares: the source's size measured at
// the start of the file and the present size of the partial file.
void MeasureForResume(CopyState& state);

// How the partial file is opened: for reading and writing, created when missing, or
// again for writing only once it exists (after a refresh point).
enum OpenPartialMode : int { kOpenOrCreate = 0, kReopenForWrite = 1 };

// What a window of blocks did: how many of its blocks reached the partial file before a
// stop (those it could not read included), and where its read failed (-1: it read whole):
// from failedFrom to failedEnd a read failed, and from there to the window's end nothing was
// read. The partial file holds zeros in both; the copy comes back to them later.
struct WindowOutcome {
    qint64 blocksMoved = 0;
    qint64 failedFrom = -1;
    qint64 failedEnd = -1;
};

// Moves blocks from the source to the partial file at the same offsets and opens, makes
// durable and closes the two files of a copy. Every outcome goes into the state
// (lastError, errorBreak, breakFlag), so the copy loop decides after each transfer.
//
// Durability: the refresh points hand the flush of the partial file to a helper thread
// and the copy goes on writing meanwhile. One flush is in flight at a time; the next one
// starts at the first refresh point 4 MiB or a quarter of a second after the last, and the
// copy waits (yielding) for the one in flight rather than run more than 4 MiB ahead of it.
// A resume trusts every whole block below the partial file's length that holds written
// data, so no written-looking block may stand there that the device has not taken. The
// file therefore grows only by its writes and is never given an end at or beyond its data
// (setting the end records that length at once, even the length the file already has,
// over data still in the cache, as written-looking zeros); its end is set only to shorten
// it. Each flush makes what was written before it durable together with that length. A
// length that a file system records over data still on its way covers only blocks it
// shows as not written (ext4's unwritten blocks, btrfs's holes), and a resume starts at the
// first of them. Closing the file waits for the flush in flight, then flushes the rest.
class BlockTransfer {
  public:
    // A flush of the partial file is due once this much has been written since the last
    // one started (or after a refresh interval): the resume point after a power cut lies at
    // most that far behind the copy.
    static constexpr qint64 kFlushBytes = 4 << 20;
    // A flush is due after this time too.
    static constexpr std::chrono::milliseconds kFlushInterval{250};

    BlockTransfer(CopyState& state, const Options& options, CopyHost& host);

    // Copies count bytes starting at the 1-based byte position. An unreadable block is
    // written as zeros unless the "don't ignore errors" option stops the copy; any
    // failed write stops it. False when the block could not be read. A read or write given
    // up after Stop (the share did not answer) leaves lastError kErrGivenUp, as the window
    // transfers do, and the copy stops as Stop stops it; a read given up writes nothing.
    bool TransferBlock(double position, qint32 count);
    // Copies count blocks of size bytes that start at the 1-based byte position, with one
    // write, read in clusters of at most 64 KiB. Where a read fails, the window is written
    // as far as it read and zeros after that, and the outcome says where: a failing read on
    // damaged media costs the device's retries, so nothing there is read again now. With
    // "don't ignore errors" each block of a failed window is read again on its own, and the
    // copy stops before the first that fails, as TransferBlock stops. A failed write is
    // found block by block.
    WindowOutcome TransferWindow(double position, qint64 count, qint32 size);
    // Writes count blocks of zeros at the 1-based position without reading the source:
    // a place the copy skips for now, so that the partial file grows only by its writes.
    // False when the write failed (the copy has stopped).
    bool SkipWindow(double position, qint64 count, qint32 size);

    // The source the copy reads, as it was when its size was taken: a source that becomes
    // unreachable (its share lost its server) is opened again by this name once it answers
    // again, when it is still this file (the same size and modification time).
    void WatchSource(const QString& path, const platform::FileStamp& stamp);
    // How the source stands now against that stamp. Gone: it cannot be reached, also not
    // by its name (SourceGoneReason says why); a look that fails is never a change.
    enum class SourceLook { Same, Changed, Gone };
    SourceLook LookAtSource();
    // The same once the copy read the whole source, of end bytes. A source on a share is
    // first asked whether its handle still answers (a flush reaches the server): a share
    // that went away and came back within the last read-ahead left no read failing, only
    // the dead handle and the zeros the kernel kept from the read it answered short. The
    // source is then opened again by its name and must read as the partial file holds its
    // last unsure stretch; else it is Gone (the partial file keeps what is sure).
    SourceLook LookAtSourceAtEnd(qint64 end);
    // After a failed read: whether the source can still be reached. One that answers by its
    // name while its handle no longer does (a share that came back) is opened again by its
    // name (*reopened). Whether it changed is not looked at here.
    bool AnswersAfterFailedRead(bool* reopened);
    // Why the source is unreachable, after a transfer or look that found it so.
    const QString& SourceGoneReason() const { return goneReason_; }
    // True when the last transfer stopped because the source is unreachable: the copy of
    // this file stops (errorBreak), the run goes on (breakFlag stays).
    bool SourceGone() const { return !goneReason_.isEmpty(); }
    // Stops the copy of this file (not the run) for a source that is gone, with its status
    // line: the path and the system's reason.
    void StopForGoneSource(int error);
    // After the source went away while the copy read it front to back: a share whose server
    // went away may have answered the reads in flight short, and the kernel keeps the rest
    // of those pages as zeros that later reads deliver as data (sshfs reads so through the
    // page cache). So the partial file ends at the last whole block before the zeros that
    // end what the copy wrote within the source's read-ahead twice and a read; all of it
    // when that is zeros alone. The next copy reads it again. The shorter length reaches the
    // device with the partial file's closing flush.
    void DropUnsureTail();

    // Opens the source into sourceHandle, checking that it can be read (another program
    // may read it, none may write it). -1: open; otherwise the error number of the open.
    qint32 ProbeSource(const QString& path);
    bool OpenSourceExclusive(const QString& path);
    // Why the last open of the source failed (0 when it did not).
    int SourceOpenError() const { return sourceOpenError_; }
    // The source as that open found it.
    const platform::FileStamp& OpenedSourceStamp() const { return openedSourceStamp_; }
    // The partial file the handle holds (its device and inode), as its open found it.
    const platform::FileId& PartialId() const { return partialId_; }
    // Opens the partial file into targetHandle without sharing. An open that finds the
    // file it was to create still sets the handle but counts as a failure. Where the file
    // system refuses to open an existing file for reading and writing (GVfs), it is opened
    // for appending: the copy writes on at its end, and reads it through another open.
    bool OpenPartial(const QString& path, int mode);
    // The same, giving its error number (kErrAlreadyExists when it found the file it was
    // to create).
    int OpenPartialWithError(const QString& path, int mode);
    // The partial file takes writes at its end only, and the error number of the refused
    // open for reading and writing.
    bool AppendOnly() const { return state_.targetHandle.append; }
    int ReadWriteRefusal() const { return readWriteRefusal_; }
    // Ends an older, longer partial file where the copy goes on writing (nothing happens
    // when it is not longer): the bytes beyond are copied anew, and the length the file
    // system records at once for the cut covers only bytes a resume trusts anyway. False,
    // with lastError, when the cut failed.
    bool CutOlderData(qint64 offset);
    // The refresh point of the partial file at path: ends it after the last block written (an
    // older, longer file is cut there, and that cut is flushed at once), takes the outcome
    // of a flush that has ended and starts the next one when it is due. The file stays
    // open, as a flush may be running behind the copy. False when a flush failed; lastError
    // then holds its error number and the file ends where the copy would have stopped with
    // a flush at every refresh point: at the first of them the device may not have taken.
    bool ReopenPartial(const QString& path);
    // 0 while path still names the open partial file, else why not (a link or another file
    // put in its place): the flushes and the final rename look before they act on it.
    int PartialNameError(const QString& path) const;
    // The copy runs at most 4 MiB ahead of the flush in flight: waits at most limit for it
    // to end once it is that far behind. True when the copy may write on.
    bool WaitForFlushRoom(std::chrono::milliseconds limit);
    // Closes the source and, after writing its data to the device (the flush in flight
    // first), the partial file. Returns the error number of the first flush that failed,
    // 0 when the data is safely written or no partial file was open.
    int CloseBoth();
    // The same for the partial file alone: the source stays open.
    int ClosePartial();
    // Closes the partial file without writing it to the device, for a flush of the whole
    // file system that completes a group of files (the flush in flight is waited for);
    // the error number of that flush, or 0.
    int ClosePartialUnflushed();
    // Puts everything written so far on the device (the flush in flight first) and keeps
    // the file open; 0, or the error number of the first flush that failed.
    int FlushAll();
    // How far the data the copy wrote into the partial file since it was opened is known
    // to be on the device: the end the last flush that succeeded covered.
    qint64 DurableEnd() const { return durableEnd_; }

    // Records a failed write (or flush) of the partial file and stops the copy run.
    void StopForWriteError(int error);

  private:
    using Clock = std::chrono::steady_clock;

    // After the window at start failed to read: reads each block it did not deliver on its
    // own, up to the first that fails (*stopAt, its error in *readError); false then.
    bool ReadBlocksUpToFailure(qint64 start, qint64 first, qint64 count, qint32 size,
                               qint64* stopAt, int* readError);
    // One read of blocks [first, end) of the window: its error and the bytes it delivered.
    struct PartRead {
        int error = 0;
        qint32 done = 0;
        bool gone = false;  // the source is unreachable: the copy of this file stops
    };
    PartRead ReadPart(qint64 start, qint64 first, qint64 end, qint32 size);
    // After a failure (a read's error number, or none for a look): true while the source
    // answers, or once it was opened again by its name as the same file (the read may then
    // be tried again: *reopened).
    bool ReachSource(int failure, bool mayReopen, bool* reopened);
    // A read of the source at a 0-based offset; *gone when it failed because the source is
    // unreachable (opened again by its name once, when it answers so).
    int ReadSource(qint64 offset, char* buffer, qint32 count, qint32* done, bool* gone);
    // Where the data the partial file holds since from ends: after its last byte that is not
    // zero; from when there is none or it cannot be read back.
    qint64 EndOfDataSince(qint64 from);
    // Where what the copy read before end may not be the source's data after the source
    // went away: twice the source's read-ahead and a read before it.
    qint64 UnsureFrom(qint64 end);
    // Reads size bytes of the partial file at from without moving its write position; false
    // when they cannot all be read.
    bool ReadBackPartial(qint64 from, char* buffer, qint64 size);
    // After the source was opened again: true when it reads now as the copy holds it over
    // the unsure stretch before offset (the partial file up to windowFrom, then the window's
    // buffer).
    bool HoldsWhatSourceReads(qint64 offset, qint64 windowFrom);
    // The error number of a flush of the source's handle when that fails as an unreachable
    // file's does while a flush of fresh, an open of the same name, succeeds; else kErrNone.
    int DeadHandleError(platform::Handle& fresh);
    // The window's read stops before the block: false.
    static bool StopBefore(qint64 block, int error, qint64* stopAt, int* readError);
    // Writes the window's first count blocks; false, the copy stopped, when one fails.
    bool WriteBlocks(qint64 start, qint64 count, qint32 size);
    // Makes a flush that ended count: false when it failed.
    bool TakeFlushOutcome(const FlushBehind::Outcome& outcome);
    void StartFlush();
    // After a failed flush: the file ends at the first refresh point not known to be on
    // the device, or keeps its length when there was none; never grows.
    void CutBackToDurable();

    CopyState& state_;
    const Options& options_;
    CopyHost& host_;
    QString sourcePath_;
    platform::FileStamp sourceStamp_;
    qint64 sourceReadAhead_ = -1;  // -1: not asked yet
    qint64 windowStart_ = 0;       // the offset of the window (or block) being read
    QString goneReason_;
    int readWriteRefusal_ = 0;
    QByteArray window_;
    FlushBehind flusher_;
    // The partial file's length when it was opened: beyond the first write position it is
    // older data, which the first refresh point past it cuts.
    qint64 olderEnd_ = 0;
    // Where and when the last flush started, and the refresh points since the end of the
    // last flush that succeeded.
    qint64 flushStartEnd_ = 0;
    Clock::time_point flushStartTime_;
    std::deque<qint64> unflushedRefreshEnds_;
    QString partialPath_;  // the file the partial handle was opened as
    int sourceOpenError_ = 0;
    platform::FileStamp openedSourceStamp_;
    platform::FileId partialId_;
    qint64 durableEnd_ = 0;
};
