// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/verify_copy.h"

#include "platform/page_cache.h"

#include <QByteArray>
#include <algorithm>
#include <cstring>

namespace {

using Area = RescueMap::Area;
using Status = RescueMap::Status;

// Reads the same bytes of the source and of the copy and compares them (for the read-back
// check, anything but Matches is a block to copy again). The buffers hold size bytes.
ResumeCheck CompareAt(platform::Handle& source, platform::Handle& copy, qint64 position,
                      qint32 size, QByteArray& fromSource, QByteArray& fromCopy) {
    if (!ReadWholeAt(source, position, fromSource.data(), size)) {
        return ResumeCheck::SourceUnreadable;
    }
    if (!ReadWholeAt(copy, position, fromCopy.data(), size)) return ResumeCheck::PartialUnreadable;
    return std::memcmp(fromSource.constData(), fromCopy.constData(), size_t(size)) == 0
               ? ResumeCheck::Matches
               : ResumeCheck::Differs;
}

// What must come from the device rather than the cache: the file's data is flushed first,
// as only pages already written can be dropped.
int ReadFromTheDevice(platform::Handle& file) {
    const int error = platform::Flush(file);
    return error != platform::kErrNone ? error : platform::DropCachedPages(file);
}

// The same for a few bytes of a file that may be large and mostly cached.
int ReadFromTheDevice(platform::Handle& file, qint64 offset, qint64 length) {
    const int error = platform::Flush(file);
    return error != platform::kErrNone ? error : platform::DropCachedRange(file, offset, length);
}

// The copied parts of [start, end): the whole range when there is no map.
QList<Area> CopiedParts(const RescueMap* map, qint64 start, qint64 end) {
    if (!map) return {{start, end - start, Status::Copied}};
    QList<Area> parts;
    for (const Area& area : map->Areas()) {
        const qint64 first = std::max(area.position, start);
        const qint64 last = std::min(area.end(), end);
        if (area.status == Status::Copied && first < last) {
            parts.append({first, last - first, Status::Copied});
        }
    }
    return parts;
}

}  // namespace

VerifyResult VerifyCopy(platform::Handle& source, platform::Handle& target, const RescueMap& map,
                        qint32 blockSize, qint32 refreshInterval, PassHost& host) {
    VerifyResult result;
    result.error = ReadFromTheDevice(target);
    if (result.error != platform::kErrNone) return result;
    const qint32 size = std::max(blockSize, 1);
    // Both files are read a window at a time, as the copy moves its data: block-sized reads
    // would cost a system call per block and per file, at 512-byte blocks many times the
    // copy itself. The blocks are compared one by one inside the window.
    const qint32 window =
        host.ReadsBlockByBlock() ? size : qint32(qint64(size) * std::max(refreshInterval, 1));
    RefreshRhythm rhythm(size, refreshInterval);
    QByteArray fromSource(window, '\0'), fromTarget(window, '\0');
    for (const Area& area : map.Areas()) {
        if (area.status != Status::Copied) continue;
        for (qint64 position = area.position; position < area.end();) {
            const qint64 end = CellEnd(position, window, area.end());
            const qint32 count = qint32(end - position);
            // Where either read is not whole, each block is read again on its own, so that
            // exactly the blocks that differ or cannot be told are found.
            const bool whole = ReadWholeAt(source, position, fromSource.data(), count) &&
                               ReadWholeAt(target, position, fromTarget.data(), count);
            for (qint64 block = position; block < end;) {
                const qint64 blockEnd = CellEnd(block, size, end);
                const qint32 bytes = qint32(blockEnd - block);
                const qint64 at = block - position;
                const bool same = whole
                                      ? std::memcmp(fromSource.constData() + at,
                                                    fromTarget.constData() + at, size_t(bytes)) == 0
                                      : CompareAt(source, target, block, bytes, fromSource,
                                                  fromTarget) == ResumeCheck::Matches;
                if (!same) AppendJoined(result.differing, block, bytes, Status::Bad);
                if (!host.BlockDone(bytes) || (rhythm.Count(bytes) && !host.RefreshPoint())) {
                    result.stopped = true;
                    return result;
                }
                block = blockEnd;
            }
            position = end;
        }
    }
    return result;
}

ResumeCheck CheckResumePoint(platform::Handle& source, platform::Handle& partial,
                             qint64 resumePoint, qint32 blockSize, const RescueMap* map) {
    if (blockSize <= 0 || resumePoint < blockSize) return ResumeCheck::Matches;
    if (ReadFromTheDevice(partial, resumePoint - blockSize, blockSize) != platform::kErrNone)
        return ResumeCheck::PartialUnreadable;
    QByteArray fromSource(blockSize, '\0'), fromPartial(blockSize, '\0');
    for (const Area& part : CopiedParts(map, resumePoint - blockSize, resumePoint)) {
        const ResumeCheck check =
            CompareAt(source, partial, part.position, qint32(part.size), fromSource, fromPartial);
        if (check != ResumeCheck::Matches) return check;
    }
    return ResumeCheck::Matches;
}
