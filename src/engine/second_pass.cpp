#include "engine/second_pass.h"

#include "engine/block_transfer.h"

#include <algorithm>

namespace {

using Area = RescueMap::Area;

// Inside a block that still fails, the pass reads pieces of a disc sector's size, so that
// one bad sector costs 512 zero bytes rather than a whole block.
constexpr qint32 kPieceSize = 512;

}  // namespace

SecondPass::SecondPass(platform::Handle& source, platform::Handle& target, qint32 blockSize,
                       qint32 refreshInterval, PassHost& host)
    : source_(source),
      target_(target),
      blockSize_(std::max(blockSize, kPieceSize)),
      host_(host),
      rhythm_(blockSize, refreshInterval),
      buffer_(blockSize_, '\0') {}

PassResult SecondPass::Run(RescueMap& map) {
    map_ = &map;
    result_ = PassResult();
    unflushed_.clear();
    for (const Area& area : map.UnfinishedAreas()) {
        if (!RetryArea(area)) break;
    }
    // Also after Stop or a failed write: what did land is kept and marked.
    FlushRecovered();
    map_ = nullptr;
    return result_;
}

bool SecondPass::RetryArea(const Area& area) {
    for (qint64 position = area.position; position < area.end();) {
        const qint64 end = CellEnd(position, blockSize_, area.end());
        if (!RetryBlock(position, qint32(end - position))) return false;
        position = end;
    }
    return true;
}

bool SecondPass::RetryBlock(qint64 position, qint32 size) {
    bool recovered = false;
    if (!Retry(position, size, &recovered)) return false;
    // A block within one piece has just been tried at the piece size.
    const bool onePiece = CellEnd(position, kPieceSize, position + size) == position + size;
    if (recovered || onePiece) return true;
    for (qint64 piece = position; piece < position + size;) {
        const qint64 end = CellEnd(piece, kPieceSize, position + size);
        if (!Retry(piece, qint32(end - piece), &recovered)) return false;
        piece = end;
    }
    return true;
}

bool SecondPass::Retry(qint64 position, qint32 size, bool* recovered) {
    *recovered = ReadWholeAt(source_, position, buffer_.data(), size);
    if (*recovered && !WriteRecovered(position, size)) return false;
    return AfterRead(size);
}

bool SecondPass::WriteRecovered(qint64 position, qint32 size) {
    const OffsetWords words = SplitOffset(double(position));
    const int error =
        platform::WriteAt(target_, words.high, words.low, buffer_.constData(), size, nullptr);
    if (error != platform::kErrNone) {
        result_.writeError = error;
        return false;
    }
    AppendJoined(unflushed_, position, size, RescueMap::Status::Copied);
    return true;
}

bool SecondPass::AfterRead(qint32 size) {
    if (!host_.BlockDone(size)) {
        result_.stopped = true;
        return false;
    }
    if (!rhythm_.Count(size)) return true;
    if (!FlushRecovered()) return false;
    if (!host_.RefreshPoint()) {
        result_.stopped = true;
        return false;
    }
    return true;
}

bool SecondPass::FlushRecovered() {
    if (unflushed_.isEmpty()) return true;
    const int error = platform::Flush(target_);
    if (error != platform::kErrNone) {
        // Whether those writes reached the device is unknown: their areas stay failed.
        if (result_.writeError == platform::kErrNone) result_.writeError = error;
        unflushed_.clear();
        return false;
    }
    for (const Area& area : unflushed_) {
        map_->MarkCopied(area.position, area.size);
        AppendJoined(result_.recovered, area.position, area.size, RescueMap::Status::Copied);
        result_.recoveredBytes += area.size;
    }
    unflushed_.clear();
    return true;
}
