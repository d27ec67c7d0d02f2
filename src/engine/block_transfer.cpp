// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/block_transfer.h"

#include "app/options.h"
#include "engine/copy_host.h"
#include "platform/call_runner.h"
#include "platform/error_reasons.h"
#include "platform/page_cache.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr double kTwoTo32 = 4294967296.0;

// The largest single read of a window.
constexpr qint64 kLargestRead = 64 << 10;

// A positioned read or write at a 0-based offset, through the offset words of the file calls.
int ReadPiece(platform::Handle& file, qint64 offset, char* buffer, qint32 count, qint32* done) {
    const OffsetWords words = SplitOffset(double(offset));
    return platform::ReadAt(file, words.high, words.low, buffer, count, done);
}

int WritePiece(platform::Handle& file, qint64 offset, const char* buffer, qint32 count,
               qint32* done) {
    const OffsetWords words = SplitOffset(double(offset));
    return platform::WriteAt(file, words.high, words.low, buffer, count, done);
}

}  // namespace

OffsetWords SplitOffset(double offset) {
    const double high = std::floor(offset / kTwoTo32);
    double low = offset - high * kTwoTo32;
    if (low > 2147483647.0) low -= kTwoTo32;
    return {qint32(high), qint32(low)};
}

void CloseHandleOf(platform::Handle& handle) {
    platform::CloseFile(handle);
}

double FileSizeOfName(const QString& path) {
    const qint64 size = platform::SizeOfName(path);
    return size < 0 ? 0.0 : double(size);
}

void MeasureForResume(CopyState& state) {
    state.dialogSourceSize = state.sourceSize;
    // The existing file is measured by its own name: a link there measures nothing (and
    // its destination is not looked into), as it is never resumed either.
    const qint64 size = platform::SizeOfName(state.dialogPartial, platform::Links::Refuse);
    state.partialSize = size < 0 ? 0.0 : double(size);
}

BlockTransfer::BlockTransfer(CopyState& state, const Options& options, CopyHost& host)
    : state_(state), options_(options), host_(host) {}

bool BlockTransfer::TransferBlock(double position, qint32 count) {
    if (count <= 0) return true;
    // Zero-filled anew for every block: a short or failed read leaves zeros, never the
    // bytes of an earlier block.
    state_.blockBuffer.fill('\0', count);
    const OffsetWords words = SplitOffset(position - 1);
    state_.highWord = state_.highWordCopy = words.high;
    state_.lowWord = state_.lowWordCopy = words.low;

    bool gone = false;
    windowStart_ = qint64(position) - 1;
    state_.lastError =
        ReadSource(qint64(position) - 1, state_.blockBuffer.data(), count, nullptr, &gone);
    if (gone) {
        DropUnsureTail();
        StopForGoneSource(state_.lastError);
        return false;
    }
    if (state_.lastError == platform::kErrGivenUp) return false;
    const bool read = state_.lastError <= 0;
    if (!read && options_.DEE) {
        state_.errorBreak = true;
        state_.breakFlag = true;
        host_.ShowStatus("Break: error read block " + QString::number(qint64(position)));
        return false;
    }
    state_.lastError = 0;
    const int writeError =
        platform::WriteAt(state_.targetHandle, state_.highWordCopy, state_.lowWordCopy,
                          state_.blockBuffer.constData(), count, nullptr);
    // Every failed write stops the copy, not only a full disk: a block that did not land
    // would otherwise end up as a damaged file reported as copied. One given up after Stop
    // stops it as Stop does.
    if (writeError == platform::kErrGivenUp)
        state_.lastError = writeError;
    else if (writeError != platform::kErrNone)
        StopForWriteError(writeError);
    return read;
}

WindowOutcome BlockTransfer::TransferWindow(double position, qint64 count, qint32 size) {
    WindowOutcome outcome;
    if (count <= 0 || size <= 0) return outcome;
    const qint64 start = qint64(position) - 1;
    windowStart_ = start;
    window_.resize(count * size);
    // Read in clusters of at most 64 KiB, as GNU ddrescue reads: where one fails, the rest
    // of the window is not read now (zeros, left for later), so the place to trim sector by
    // sector is that cluster alone.
    const qint64 cluster = std::max<qint64>(1, kLargestRead / size);
    PartRead window;
    qint64 failedEnd = count;
    for (qint64 first = 0; first < count; first += cluster) {
        const qint64 end = std::min(count, first + cluster);
        window = ReadPart(start, first, end, size);
        if (window.error <= platform::kErrNone) continue;
        // Stopped while a read did not answer: nothing of the window is written.
        if (window.error == platform::kErrGivenUp) {
            state_.lastError = window.error;
            return outcome;
        }
        window.done += qint32(first * size);
        failedEnd = end;
        std::memset(window_.data() + end * size, 0, size_t((count - end) * size));
        break;
    }
    // The whole blocks the read delivered stand (a disk reports the bytes before a bad
    // sector).
    qint64 delivered = window.error > platform::kErrNone ? window.done / size : count;
    qint64 stopAt = count;
    int readError = window.error;
    // A source that is gone stops the copy of this file after what it delivered.
    if (window.gone)
        stopAt = delivered;
    else if (delivered < count && options_.DEE &&
             ReadBlocksUpToFailure(start, delivered, count, size, &stopAt, &readError))
        delivered = count;
    // The blocks before an unreadable one are written even when the copy stops there, as
    // they would be one by one.
    if (stopAt > 0 && !WriteBlocks(start, stopAt, size)) return outcome;
    outcome.blocksMoved = stopAt;
    if (stopAt == count && !SourceGone()) {
        if (delivered < count) {
            outcome.failedFrom = start + delivered * size;
            outcome.failedEnd = start + failedEnd * size;
        }
        state_.lastError = platform::kErrNone;
        return outcome;
    }
    if (SourceGone()) {
        DropUnsureTail();
        StopForGoneSource(readError);
        return outcome;
    }
    state_.lastError = readError;
    state_.errorBreak = true;
    state_.breakFlag = true;
    host_.ShowStatus("Break: error read block " + QString::number(start + stopAt * size + 1));
    return outcome;
}

bool BlockTransfer::SkipWindow(double position, qint64 count, qint32 size) {
    if (count <= 0 || size <= 0) return true;
    window_.fill('\0', count * size);
    return WriteBlocks(qint64(position) - 1, count, size);
}

bool BlockTransfer::ReadBlocksUpToFailure(qint64 start, qint64 first, qint64 count, qint32 size,
                                          qint64* stopAt, int* readError) {
    // A window of one block has just failed the read of its own.
    if (count == 1) return StopBefore(0, *readError, stopAt, readError);
    for (qint64 block = first; block < count; ++block) {
        const PartRead part = ReadPart(start, block, block + 1, size);
        if (part.error > platform::kErrNone)
            return StopBefore(block, part.error, stopAt, readError);
    }
    return true;
}

BlockTransfer::PartRead BlockTransfer::ReadPart(qint64 start, qint64 first, qint64 end,
                                                qint32 size) {
    char* at = window_.data() + first * size;
    const qint32 bytes = qint32((end - first) * size);
    PartRead part;
    part.error = ReadSource(start + first * size, at, bytes, &part.done, &part.gone);
    // Zeros after what the read delivered: a short read (a source that shrank) or a failed
    // one leaves zeros, never the bytes of an earlier window.
    std::memset(at + part.done, 0, size_t(bytes - part.done));
    return part;
}

int BlockTransfer::ReadSource(qint64 offset, char* buffer, qint32 count, qint32* done, bool* gone) {
    *gone = false;
    int error = ReadPiece(state_.sourceHandle, offset, buffer, count, done);
    // A read given up after Stop says nothing about the source.
    if (error <= platform::kErrNone || error == platform::kErrGivenUp) return error;
    bool reopened = false;
    *gone = !ReachSource(error, true, &reopened);
    if (!reopened) return error;
    // What the copy read last through the old handle may be zeros the kernel kept from
    // reads the share answered short when it went away: the file stops unless it reads the
    // same now.
    if (!HoldsWhatSourceReads(offset, windowStart_)) {
        goneReason_ = platform::ReasonOf(error);
        *gone = true;
        return error;
    }
    // The share answers again: the read is made once more through the new handle.
    error = ReadPiece(state_.sourceHandle, offset, buffer, count, done);
    if (error > platform::kErrNone) *gone = !ReachSource(error, false, &reopened);
    return error;
}

bool BlockTransfer::HoldsWhatSourceReads(qint64 offset, qint64 windowFrom) {
    const qint64 from = UnsureFrom(offset);
    QByteArray now(offset - from, '\0');
    QByteArray held(now.size(), '\0');
    qint32 done = 0;
    if (ReadPiece(state_.sourceHandle, from, now.data(), qint32(now.size()), &done) !=
            platform::kErrNone ||
        done != now.size())
        return false;
    // Below the window it is in the partial file, within it in the window's buffer.
    const qint64 split = std::clamp(windowFrom, from, offset);
    if (!ReadBackPartial(from, held.data(), split - from)) return false;
    std::memcpy(held.data() + (split - from), window_.constData() + (split - windowStart_),
                size_t(offset - split));
    return now == held;
}

bool BlockTransfer::ReachSource(int failure, bool mayReopen, bool* reopened) {
    *reopened = false;
    int lost = platform::UnreachableError(state_.sourceHandle);
    if (lost == platform::kErrNone && platform::IsLostConnection(failure)) lost = failure;
    if (lost == platform::kErrNone && failure != platform::kErrNone && !sourcePath_.isEmpty()) {
        // A share may answer the look from its cache (sshfs does): an open by name asks its
        // server.
        platform::OpenResult probe = platform::OpenToProbe(sourcePath_);
        if (platform::IsUnreachable(probe.error)) lost = probe.error;
        // A share that reconnected answers by name while the files opened before stay dead
        // (sshfs): a flush of the handle fails where one of the name's succeeds.
        else if (probe.error == platform::kErrNone && mayReopen)
            lost = DeadHandleError(probe.handle);
        CloseHandleOf(probe.handle);
    }
    if (lost == platform::kErrNone) return true;
    goneReason_ = platform::ReasonOf(lost);
    if (!mayReopen || sourcePath_.isEmpty()) return false;
    // The dead handle goes first: its lock would refuse the new open of the same file.
    CloseHandleOf(state_.sourceHandle);
    platform::OpenResult again =
        platform::OpenFile(sourcePath_, platform::Access::Read, platform::Sharing::Exclusive,
                           platform::Disposition::OpenExisting);
    const platform::FileStamp stamp = platform::StampOfHandle(again.handle);
    if (again.error != platform::kErrNone || stamp.size != sourceStamp_.size ||
        stamp.modified != sourceStamp_.modified) {
        CloseHandleOf(again.handle);
        return false;
    }
    state_.sourceHandle = again.handle;
    sourceStamp_ = stamp;
    goneReason_.clear();
    *reopened = true;
    return true;
}

int BlockTransfer::DeadHandleError(platform::Handle& fresh) {
    const int error = platform::Flush(state_.sourceHandle);
    if (!platform::IsUnreachable(error) || platform::Flush(fresh) != platform::kErrNone)
        return platform::kErrNone;
    return error;
}

void BlockTransfer::WatchSource(const QString& path, const platform::FileStamp& stamp) {
    sourcePath_ = path;
    sourceStamp_ = stamp;
    // Asked of the system only once a read fails: most files never need it.
    sourceReadAhead_ = -1;
    goneReason_.clear();
}

BlockTransfer::SourceLook BlockTransfer::LookAtSource() {
    if (SourceGone()) return SourceLook::Gone;
    platform::FileStamp now = platform::StampOfHandle(state_.sourceHandle);
    if (!now.id.valid) {
        bool reopened = false;
        if (!ReachSource(platform::kErrNone, true, &reopened)) return SourceLook::Gone;
        now = platform::StampOfHandle(state_.sourceHandle);
    }
    return now == sourceStamp_ ? SourceLook::Same : SourceLook::Changed;
}

BlockTransfer::SourceLook BlockTransfer::LookAtSourceAtEnd(qint64 end) {
    platform::CallSubject source;
    source.fd = state_.sourceHandle.fd;
    if (SourceGone() || !platform::MayWait(source)) return LookAtSource();
    const int error = platform::Flush(state_.sourceHandle);
    if (!platform::IsUnreachable(error)) return LookAtSource();
    bool reopened = false;
    if (!ReachSource(error, true, &reopened)) return SourceLook::Gone;
    // Everything is written: the partial file holds all of the stretch.
    if (reopened && !HoldsWhatSourceReads(end, end)) {
        goneReason_ = platform::ReasonOf(error);
        return SourceLook::Gone;
    }
    return LookAtSource();
}

bool BlockTransfer::AnswersAfterFailedRead(bool* reopened) {
    *reopened = false;
    // The failure's own error number is not known here: any stands for it.
    return !SourceGone() && ReachSource(platform::kErrNotReady, true, reopened);
}

void BlockTransfer::StopForGoneSource(int error) {
    state_.lastError = error;
    state_.errorBreak = true;
    host_.ShowStatus("Источник " + sourcePath_ + " недоступен: " + goneReason_);
}

void BlockTransfer::DropUnsureTail() {
    platform::Handle& partial = state_.targetHandle;
    if (!partial.isOpen()) return;
    const qint64 block = std::max<qint64>(state_.blockSize, 1);
    const qint64 end = partial.position;
    const qint64 from = UnsureFrom(end);
    // The flush in flight ends first: it would count its end as on the device.
    if (const auto ended = flusher_.Wait(); ended) TakeFlushOutcome(*ended);
    const qint64 keep = std::min(end, EndOfDataSince(from) / block * block);
    if (platform::SizeOfHandle(partial) > keep) {
        platform::Seek(partial, keep);
        platform::SetEndOfFile(partial);
    }
    durableEnd_ = std::min(durableEnd_, keep);
}

qint64 BlockTransfer::UnsureFrom(qint64 end) {
    if (sourceReadAhead_ < 0) sourceReadAhead_ = platform::ReadAheadOf(sourceStamp_.id.device);
    return std::max<qint64>(0, end - 2 * sourceReadAhead_ - kLargestRead);
}

qint64 BlockTransfer::EndOfDataSince(qint64 from) {
    QByteArray tail(state_.targetHandle.position - from, '\0');
    if (!ReadBackPartial(from, tail.data(), tail.size())) return from;
    qsizetype last = tail.size();
    while (last > 0 && tail[last - 1] == '\0') --last;
    return from + last;
}

bool BlockTransfer::ReadBackPartial(qint64 from, char* buffer, qint64 size) {
    if (size <= 0) return true;
    platform::Handle& partial = state_.targetHandle;
    const qint64 position = partial.position;
    // A partial file open for appending only is read through an open of its own.
    platform::OpenResult reader;
    if (AppendOnly()) reader = platform::OpenReaderOf(partial);
    qint32 done = 0;
    const int error =
        ReadPiece(AppendOnly() ? reader.handle : partial, from, buffer, qint32(size), &done);
    platform::CloseFile(reader.handle);
    partial.position = position;
    return error == platform::kErrNone && done == size;
}

bool BlockTransfer::StopBefore(qint64 block, int error, qint64* stopAt, int* readError) {
    *stopAt = block;
    *readError = error;
    return false;
}

bool BlockTransfer::WriteBlocks(qint64 start, qint64 count, qint32 size) {
    qint32 done = 0;
    const int error =
        WritePiece(state_.targetHandle, start, window_.constData(), qint32(count * size), &done);
    if (error == platform::kErrNone) return true;
    // A write given up after Stop is not made again: the copy stops as Stop stops it.
    if (error == platform::kErrGivenUp) {
        state_.lastError = error;
        return false;
    }
    // A write that failed is made again block by block from the first block it did not write
    // whole, so that the partial file ends where block-by-block writes would stop.
    for (qint64 block = done / size; block < count; ++block) {
        const int error = WritePiece(state_.targetHandle, start + block * size,
                                     window_.constData() + block * size, size, nullptr);
        if (error != platform::kErrNone) {
            StopForWriteError(error);
            return false;
        }
    }
    return true;
}

void BlockTransfer::StopForWriteError(int error) {
    state_.lastError = error;
    state_.errorBreak = true;
    state_.breakFlag = true;
    host_.ShowFailure("Error: can't write!",
                      " " + partialPath_ + " (" + platform::ReasonOf(error) + ")");
}

qint32 BlockTransfer::ProbeSource(const QString& path) {
    // The source handle is the one channel of a copy; finding it still open means a
    // handle was left behind by an earlier file, which must never happen.
    if (state_.sourceHandle.isOpen()) return platform::kErrChannelBusy;
    // An open for reading without sharing takes the lock a check would take (the shared
    // one, which keeps every writer out), so the one open is the check.
    if (OpenSourceExclusive(path)) return -1;
    return sourceOpenError_;
}

bool BlockTransfer::OpenSourceExclusive(const QString& path) {
    platform::OpenResult opened =
        platform::OpenFile(path, platform::Access::Read, platform::Sharing::Exclusive,
                           platform::Disposition::OpenExisting);
    state_.sourceHandle = opened.handle;
    sourceOpenError_ = opened.error;
    openedSourceStamp_ = opened.stamp;
    return opened.error == platform::kErrNone;
}

bool BlockTransfer::OpenPartial(const QString& path, int mode) {
    return OpenPartialWithError(path, mode) == platform::kErrNone;
}

int BlockTransfer::OpenPartialWithError(const QString& path, int mode) {
    // The partial file is never opened through a link: one planted at its name would choose
    // where the data goes. A new one is the owner's alone until the copy is complete and
    // takes the source's permissions.
    constexpr platform::Links kNoLinks = platform::Links::Refuse;
    constexpr unsigned kOwnerOnly = 0600;
    platform::OpenResult opened;
    if (mode == kReopenForWrite) {
        opened = platform::OpenFile(path, platform::Access::Write, platform::Sharing::Exclusive,
                                    platform::Disposition::OpenExisting, kNoLinks);
    } else {
        const platform::Disposition disposition =
            platform::KindOfName(path) == platform::NameKind::Regular
                ? platform::Disposition::OpenExisting
                : platform::Disposition::OpenAlways;
        opened = platform::OpenFile(path, platform::Access::ReadWrite, platform::Sharing::Exclusive,
                                    disposition, kNoLinks, kOwnerOnly);
        // GVfs opens an existing file for appending only: a resume writes on at its end.
        readWriteRefusal_ = platform::kErrNone;
        if (disposition == platform::Disposition::OpenExisting &&
            platform::IsUnsupported(opened.error)) {
            readWriteRefusal_ = opened.error;
            opened = platform::OpenFile(path, platform::Access::Append,
                                        platform::Sharing::Exclusive, disposition, kNoLinks);
        }
    }
    state_.targetHandle = opened.handle;
    partialPath_ = path;
    olderEnd_ = opened.handle.isOpen() ? opened.stamp.size : 0;
    partialId_ = opened.handle.isOpen() ? opened.stamp.id : platform::FileId{};
    flushStartEnd_ = 0;
    flushStartTime_ = Clock::now();
    unflushedRefreshEnds_.clear();
    durableEnd_ = 0;
    return opened.error;
}

bool BlockTransfer::CutOlderData(qint64 offset) {
    platform::Handle& partial = state_.targetHandle;
    olderEnd_ = 0;
    if (platform::SizeOfHandle(partial) <= offset) return true;
    platform::Seek(partial, offset);
    const int error = platform::SetEndOfFile(partial);
    if (error != platform::kErrNone) state_.lastError = error;
    return error == platform::kErrNone;
}

bool BlockTransfer::ReopenPartial(const QString& path) {
    platform::Handle& partial = state_.targetHandle;
    unflushedRefreshEnds_.push_back(partial.position);
    // An older, longer partial file (written over from an earlier point) ends after the
    // last block written, and that cut reaches the device at once: until then a power cut
    // could bring back older bytes below the size that a resume would trust.
    const bool cut = olderEnd_ > partial.position;
    const bool due = cut || partial.position - flushStartEnd_ >= kFlushBytes ||
                     Clock::now() - flushStartTime_ >= kFlushInterval;
    // Before each flush the name must still hold the file being written (the final rename
    // looks again): a link or another file put in its place while the copy yielded stops
    // the copy as a failed write.
    int error = due ? PartialNameError(path) : platform::kErrNone;
    if (error == platform::kErrNone && cut) {
        error = platform::SetEndOfFile(partial);
        olderEnd_ = 0;
    }
    if (const auto ended = flusher_.TakeIfEnded(); ended && !TakeFlushOutcome(*ended)) {
        state_.lastError = ended->error;
        return false;
    }
    if (error == platform::kErrNone && due && !flusher_.InFlight()) StartFlush();
    if (error != platform::kErrNone) state_.lastError = error;
    return error == platform::kErrNone;
}

bool BlockTransfer::WaitForFlushRoom(std::chrono::milliseconds limit) {
    if (!flusher_.InFlight() || state_.targetHandle.position - flushStartEnd_ < kFlushBytes)
        return true;
    return flusher_.WaitEnded(limit);
}

int BlockTransfer::PartialNameError(const QString& path) const {
    // The file the handle holds is the one it was opened as.
    const platform::FileId named = platform::StampOfName(path).id;
    if (partialId_.valid && named == partialId_) return platform::kErrNone;
    // Neither the name nor the handle answers (a share that lost its server): the flush or
    // the rename that follows fails with the reason.
    if (!named.valid && !platform::StampOfHandle(state_.targetHandle).id.valid)
        return platform::kErrNone;
    switch (platform::KindOfName(path)) {
        case platform::NameKind::Link:
            return platform::kErrIsLink;
        case platform::NameKind::Missing:
            return platform::kErrFileNotFound;
        default:
            return platform::kErrAlreadyExists;
    }
}

void BlockTransfer::StartFlush() {
    flushStartEnd_ = state_.targetHandle.position;
    flushStartTime_ = Clock::now();
    flusher_.Start(state_.targetHandle, flushStartEnd_);
}

bool BlockTransfer::TakeFlushOutcome(const FlushBehind::Outcome& outcome) {
    if (outcome.error != platform::kErrNone) {
        CutBackToDurable();
        return false;
    }
    while (!unflushedRefreshEnds_.empty() && unflushedRefreshEnds_.front() <= outcome.end)
        unflushedRefreshEnds_.pop_front();
    durableEnd_ = std::max(durableEnd_, outcome.end);
    return true;
}

void BlockTransfer::CutBackToDurable() {
    platform::Handle& partial = state_.targetHandle;
    if (unflushedRefreshEnds_.empty()) return;
    const qint64 end = unflushedRefreshEnds_.front();
    if (end >= platform::SizeOfHandle(partial)) return;
    platform::Seek(partial, end);
    platform::SetEndOfFile(partial);
}

int BlockTransfer::CloseBoth() {
    CloseHandleOf(state_.sourceHandle);
    return ClosePartial();
}

int BlockTransfer::ClosePartial() {
    const int error = state_.targetHandle.isOpen() ? FlushAll() : platform::kErrNone;
    CloseHandleOf(state_.targetHandle);
    return error;
}

int BlockTransfer::ClosePartialUnflushed() {
    int error = platform::kErrNone;
    if (const auto ended = flusher_.Wait(); ended && !TakeFlushOutcome(*ended))
        error = ended->error;
    CloseHandleOf(state_.targetHandle);
    return error;
}

int BlockTransfer::FlushAll() {
    int error = platform::kErrNone;
    if (const auto ended = flusher_.Wait(); ended && !TakeFlushOutcome(*ended))
        error = ended->error;
    const int flushError = platform::Flush(state_.targetHandle);
    if (error == platform::kErrNone && flushError != platform::kErrNone) {
        CutBackToDurable();
        error = flushError;
    }
    // What the copy wrote, up to its write position, is on the device now; older data
    // beyond it is not the copy's.
    if (error == platform::kErrNone)
        durableEnd_ = std::max<qint64>(durableEnd_,
                                       std::min<qint64>(platform::SizeOfHandle(state_.targetHandle),
                                                        state_.targetHandle.position));
    return error;
}
