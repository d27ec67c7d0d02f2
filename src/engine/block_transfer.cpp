#include "engine/block_transfer.h"

#include "app/options.h"
#include "engine/copy_host.h"

#include <cmath>

namespace {

constexpr double kTwoTo32 = 4294967296.0;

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

void BlockTransfer::TransferBlock(double position, qint32 count) {
    if (count <= 0) return;
    // Zero-filled anew for every block: a short or failed read leaves zeros, never the
    // bytes of an earlier block.
    state_.blockBuffer.fill('\0', count);
    const OffsetWords words = SplitOffset(position - 1);
    state_.highWord = state_.highWordCopy = words.high;
    state_.lowWord = state_.lowWordCopy = words.low;

    state_.lastError = platform::ReadAt(state_.sourceHandle, state_.highWord, state_.lowWord,
                                        state_.blockBuffer.data(), count, nullptr);
    if (state_.lastError > 0 && options_.DEE) {
        state_.errorBreak = true;
        state_.breakFlag = true;
        host_.ShowStatus("Break: error read block " + QString::number(qint64(position)));
        return;
    }
    state_.lastError = 0;
    const int writeError =
        platform::WriteAt(state_.targetHandle, state_.highWordCopy, state_.lowWordCopy,
                          state_.blockBuffer.constData(), count, nullptr);
    // Every failed write stops the copy, not only a full disk: a block that did not land
    // would otherwise end up as a damaged file reported as copied.
    if (writeError != platform::kErrNone) StopForWriteError(writeError);
}

void BlockTransfer::StopForWriteError(int error) {
    state_.lastError = error;
    state_.errorBreak = true;
    state_.breakFlag = true;
    host_.ShowStatus("Error: can't write!");
}

qint32 BlockTransfer::ProbeSource(const QString& path) {
    // The source handle is the one channel of a copy; finding it still open means a
    // handle was left behind by an earlier file, which must never happen.
    if (state_.sourceHandle.isOpen()) return platform::kErrChannelBusy;
    platform::OpenResult probe =
        platform::OpenFile(path, platform::Access::Read, platform::Sharing::DenyWrite,
                           platform::Disposition::OpenExisting);
    CloseHandleOf(probe.handle);
    if (probe.error > 0) return probe.error;
    return OpenSourceExclusive(path) ? -1 : 0;
}

bool BlockTransfer::OpenSourceExclusive(const QString& path) {
    platform::OpenResult opened =
        platform::OpenFile(path, platform::Access::Read, platform::Sharing::Exclusive,
                           platform::Disposition::OpenExisting);
    state_.sourceHandle = opened.handle;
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
    }
    state_.targetHandle = opened.handle;
    return opened.error;
}

bool BlockTransfer::ReopenPartial(const QString& path) {
    platform::Handle& partial = state_.targetHandle;
    // The blocks so far, and the size that covers them, reach the device (its volatile
    // cache included) before the copy goes on: a resume after a power cut trusts every
    // whole block below the partial file's size, so that size must never cover data that
    // is not on the device yet.
    int error = platform::SetEndOfFile(partial);
    const int flushError = platform::Flush(partial);
    if (error == platform::kErrNone) error = flushError;
    CloseHandleOf(partial);
    const int reopenError = OpenPartialWithError(path, kReopenForWrite);
    if (error == platform::kErrNone) error = reopenError;
    if (error != platform::kErrNone) state_.lastError = error;
    return error == platform::kErrNone;
}

int BlockTransfer::CloseBoth() {
    CloseHandleOf(state_.sourceHandle);
    const int flushError =
        state_.targetHandle.isOpen() ? platform::Flush(state_.targetHandle) : platform::kErrNone;
    CloseHandleOf(state_.targetHandle);
    return flushError;
}
