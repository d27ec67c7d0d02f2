// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/rescue_passes.h"

#include "engine/block_transfer.h"

#include <algorithm>

namespace {

using Area = RescueMap::Area;
using Status = RescueMap::Status;

// The passes that go sector by sector read pieces of a disc sector's size, so that one bad
// sector costs 512 zero bytes rather than a whole block.
constexpr qint32 kSector = 512;
// The largest read of the copying of skipped areas.
constexpr qint32 kLargestWindow = 1 << 20;
// Within a stretch of failed reads the source is looked at again after this long.
constexpr auto kLookInterval = std::chrono::milliseconds(250);

QList<Area> AreasOf(const RescueMap& map, Status status) {
    QList<Area> areas;
    for (const Area& area : map.Areas()) {
        if (area.status == status) areas << area;
    }
    return areas;
}

bool IsFailed(Status status) {
    return status == Status::NonTrimmed || status == Status::NonScraped || status == Status::Bad;
}

// Whether the areas on both sides of the area are failed ones.
bool BetweenFailures(const RescueMap& map, const Area& area) {
    const std::vector<Area>& areas = map.Areas();
    const auto at = std::find(areas.begin(), areas.end(), area);
    return at != areas.end() && at != areas.begin() && at + 1 != areas.end() &&
           IsFailed((at - 1)->status) && IsFailed((at + 1)->status);
}

// The start of the sector that holds the byte before end, not below floor.
qint64 SectorBefore(qint64 end, qint64 floor) {
    return std::max((end - 1) / kSector * kSector, floor);
}

}  // namespace

RescuePasses::RescuePasses(platform::Handle& source, platform::Handle& target, qint32 blockSize,
                           qint32 refreshInterval, PassHost& host)
    : source_(source),
      target_(target),
      blockSize_(std::max(blockSize, kSector)),
      windowSize_(host.ReadsBlockByBlock()
                      ? blockSize_
                      : qint32(std::clamp<qint64>(qint64(blockSize_) * refreshInterval, blockSize_,
                                                  kLargestWindow))),
      host_(host),
      rhythm_(blockSize, refreshInterval),
      buffer_(std::max(windowSize_, blockSize_), '\0') {}

PassResult RescuePasses::RunAfterCopy(RescueMap& map) {
    Begin(map);
    if (CopySkipped() && Trim()) Scrape();
    return Finish();
}

PassResult RescuePasses::RunSecondPass(RescueMap& map) {
    Begin(map);
    // Only the sectors that had failed before: the ones this pass finds bad have just
    // failed a read of their own.
    const QList<Area> bad = AreasOf(map, Status::Bad);
    if (CopySkipped() && Trim() && Scrape()) Retry(bad);
    return Finish();
}

void RescuePasses::Begin(RescueMap& map) {
    map_ = &map;
    result_ = PassResult();
    unflushed_.clear();
    unconfirmed_.clear();
    lastReadFailed_ = false;
    flushedAt_ = {};
}

PassResult RescuePasses::Finish() {
    // Also after Stop or a failed write: what did land is kept and marked.
    FlushRecovered();
    bool reopened = false;
    if (!unconfirmed_.isEmpty() && !result_.sourceGone && SourceAnswers(true, &reopened))
        ConfirmFailures();
    map_ = nullptr;
    return result_;
}

bool RescuePasses::CopySkipped() {
    const QList<Area> skipped = AreasOf(*map_, Status::NonTried);
    if (!skipped.isEmpty()) host_.PhaseStarts(RescuePhase::CopySkipped);
    for (const Area& area : skipped) {
        // A place skipped between two failed ones lies inside a bad region: it is left to
        // the trimming and scraping, which read every sector of it on its own.
        if (BetweenFailures(*map_, area)) {
            map_->Mark(area.position, area.size, Status::NonTrimmed);
            continue;
        }
        // Otherwise it lies behind a place where reads started failing: read from its far
        // end back towards that place, and where a read fails again, leave the rest to the
        // trimming, which finds its readable edge sector by sector.
        for (qint64 end = area.end(); end > area.position;) {
            const qint64 start = std::max((end - 1) / windowSize_ * windowSize_, area.position);
            bool read = false;
            if (!Read(start, qint32(end - start), &read, Failure::MarksArea)) return false;
            if (!read) {
                // A read of one sector is that sector's own.
                const bool sector = SectorBefore(end, area.position) == area.position;
                map_->Mark(area.position, end - area.position,
                           sector ? Status::Bad : Status::NonTrimmed);
                break;
            }
            end = start;
        }
    }
    return true;
}

bool RescuePasses::Trim() {
    const QList<Area> untrimmed = AreasOf(*map_, Status::NonTrimmed);
    if (!untrimmed.isEmpty()) host_.PhaseStarts(RescuePhase::Trim);
    for (const Area& area : untrimmed) {
        if (!TrimArea(area)) return false;
    }
    return true;
}

bool RescuePasses::TrimArea(const Area& area) {
    qint64 front = area.position;
    if (!ReadSectors(area.position, area.end(), Order::Forward, platform::RunEnd::AtFailure,
                     &front))
        return false;
    qint64 back = area.end();
    if (!ReadSectors(front, area.end(), Order::Backward, platform::RunEnd::AtFailure, &back))
        return false;
    if (back > front) map_->Mark(front, back - front, Status::NonScraped);
    return true;
}

bool RescuePasses::Scrape() {
    const QList<Area> unscraped = AreasOf(*map_, Status::NonScraped);
    if (!unscraped.isEmpty()) host_.PhaseStarts(RescuePhase::Scrape);
    qint64 reached = 0;
    for (const Area& area : unscraped) {
        if (!ReadSectors(area.position, area.end(), Order::Forward, platform::RunEnd::Never,
                         &reached))
            return false;
    }
    return true;
}

bool RescuePasses::Retry(const QList<Area>& bad) {
    if (!bad.isEmpty()) host_.PhaseStarts(RescuePhase::Retry);
    for (const Area& area : bad) {
        for (qint64 position = area.position; position < area.end();) {
            const qint64 end = CellEnd(position, blockSize_, area.end());
            if (!RetryBlock(position, qint32(end - position))) return false;
            position = end;
        }
    }
    return true;
}

bool RescuePasses::RetryBlock(qint64 position, qint32 size) {
    bool read = false;
    // A block within one sector is tried as that sector.
    if (CellEnd(position, kSector, position + size) == position + size)
        return ReadSector(position, size, &read);
    if (!Read(position, size, &read, Failure::MarksNothing)) return false;
    qint64 reached = 0;
    return read || ReadSectors(position, position + size, Order::Forward, platform::RunEnd::Never,
                               &reached);
}

bool RescuePasses::ReadSector(qint64 position, qint32 size, bool* read) {
    return Read(position, size, read, Failure::MarksSector);
}

bool RescuePasses::Read(qint64 position, qint32 size, bool* read, Failure failure) {
    std::vector<platform::RunRead> run{{position, size}};
    if (!ReadRun(run, platform::RunEnd::Never)) return false;
    bool reopened = false;
    return TakeRead(run.front(), buffer_.data(), failure, read, &reopened);
}

bool RescuePasses::ReadSectors(qint64 from, qint64 to, Order order, platform::RunEnd end,
                               qint64* reached) {
    const bool forward = order == Order::Forward;
    qint64 next = forward ? from : to;
    while (forward ? next < to : next > from) {
        std::vector<platform::RunRead> run = NextSectors(next, from, to, order);
        if (!ReadRun(run, end)) return false;
        char* data = buffer_.data();
        for (const platform::RunRead& piece : run) {
            bool read = false;
            bool reopened = false;
            if (!TakeRead(piece, data, Failure::MarksSector, &read, &reopened)) return false;
            data += piece.count;
            next = forward ? piece.offset + piece.count : piece.offset;
            if (!read && end == platform::RunEnd::AtFailure) {
                *reached = next;
                return true;
            }
            // The rest of the run was read through the handle that turned out dead.
            if (reopened) break;
        }
    }
    *reached = next;
    return true;
}

std::vector<platform::RunRead> RescuePasses::NextSectors(qint64 next, qint64 from, qint64 to,
                                                         Order order) const {
    // With a speed limit each read waits for its quota on its own; otherwise a run reads up
    // to the next refresh point, which comes after it as it would after its last read.
    const qint64 most = host_.ReadsBlockByBlock() ? 1 : std::max<qint64>(rhythm_.UntilDue(), 1);
    std::vector<platform::RunRead> run;
    qint64 bytes = 0;
    while (bytes < most && (order == Order::Forward ? next < to : next > from)) {
        const qint64 start = order == Order::Forward ? next : SectorBefore(next, from);
        const qint64 end = order == Order::Forward ? CellEnd(next, kSector, to) : next;
        if (bytes + (end - start) > buffer_.size()) break;
        run.push_back({start, qint32(end - start)});
        bytes += end - start;
        next = order == Order::Forward ? end : start;
    }
    return run;
}

bool RescuePasses::ReadRun(std::vector<platform::RunRead>& run, platform::RunEnd end) {
    const int made = platform::ReadRun(source_, run, buffer_.data(), end, kLookInterval);
    if (made < 0) {
        // Given up after Stop while the source did not answer: a look would not be answered
        // either, so the failures not yet confirmed stay as they were.
        unconfirmed_.clear();
        result_.stopped = true;
        return false;
    }
    run.resize(size_t(made));
    return true;
}

bool RescuePasses::TakeRead(const platform::RunRead& piece, char* data, Failure failure, bool* read,
                            bool* reopened) {
    const qint64 position = piece.offset;
    const qint32 size = piece.count;
    *read = piece.Whole();
    if (!*read && failure == Failure::MarksSector)
        AppendJoined(unconfirmed_, position, size, Status::Bad);
    if (!*read && !SourceAnswers(failure == Failure::MarksArea, reopened)) return false;
    // Through the source opened again, the read is made once more.
    if (*reopened) *read = ReadWholeAt(source_, position, data, size);
    if (*reopened && !*read && failure == Failure::MarksSector)
        AppendJoined(unconfirmed_, position, size, Status::Bad);
    lastReadFailed_ = !*read;
    if (*read) {
        // The source answered after the failures before this read.
        ConfirmFailures();
        if (!WriteRecovered(position, data, size)) return false;
    }
    return AfterRead(size);
}

bool RescuePasses::SourceAnswers(bool lookNow, bool* reopened) {
    *reopened = false;
    const auto now = std::chrono::steady_clock::now();
    if (!lookNow && lastReadFailed_ && now - lookedAt_ < kLookInterval) return true;
    lookedAt_ = now;
    const bool answers = host_.SourceAnswers(reopened);
    // What failed since the last look through a handle that is gone says nothing about the
    // data there.
    if (!answers || *reopened) unconfirmed_.clear();
    if (!answers) {
        result_.sourceGone = true;
        return false;
    }
    ConfirmFailures();
    return true;
}

void RescuePasses::ConfirmFailures() {
    for (const Area& area : unconfirmed_) map_->MarkBad(area.position, area.size);
    unconfirmed_.clear();
}

bool RescuePasses::WriteRecovered(qint64 position, const char* data, qint32 size) {
    const OffsetWords words = SplitOffset(double(position));
    const int error = platform::WriteAt(target_, words.high, words.low, data, size, nullptr);
    if (error != platform::kErrNone) {
        result_.writeError = error;
        return false;
    }
    AppendJoined(unflushed_, position, size, RescueMap::Status::Copied);
    return true;
}

bool RescuePasses::AfterRead(qint32 size) {
    if (!host_.BlockDone(size)) {
        result_.stopped = true;
        return false;
    }
    if (!rhythm_.Count(size)) return true;
    // Each flush costs a trip to the device: what the passes read reaches it as a copy's
    // data does, once a flush interval has passed, and only then is it marked copied.
    const auto now = std::chrono::steady_clock::now();
    if (now - flushedAt_ >= BlockTransfer::kFlushInterval && !FlushRecovered()) return false;
    if (!host_.RefreshPoint()) {
        result_.stopped = true;
        return false;
    }
    return true;
}

bool RescuePasses::FlushRecovered() {
    flushedAt_ = std::chrono::steady_clock::now();
    if (unflushed_.isEmpty()) return true;
    const int error = platform::Flush(target_);
    if (error != platform::kErrNone) {
        // Whether those writes reached the device is unknown: their areas stay as they were.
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
