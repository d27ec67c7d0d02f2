// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/copy_map.h"

#include "engine/file_pass.h"
#include "platform/file_api.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

using Area = RescueMap::Area;
using Status = RescueMap::Status;

// The problems of a file that is no map of this program's at all, rather than a map that
// does not fit the copy.
bool IsNoMap(MapProblem problem) {
    return problem == MapProblem::Unreadable || problem == MapProblem::TooLarge ||
           problem == MapProblem::NotAMap;
}

// The least time between two saves of a map that only claims more than its map file.
constexpr auto kProgressSaveInterval = std::chrono::seconds(1);

// Whether older marks copied a byte that newer does not.
bool ClaimsMore(const RescueMap& older, const RescueMap& newer) {
    // Both maps are walked in file order. If older marks 0 to 4096 copied and newer has 0 to 1024
    // copied and 1024 to 1536 bad, the second area overlaps the copied one without being copied,
    // so the answer is true.
    const std::vector<Area>& areas = newer.Areas();
    for (const Area& copied : older.Areas()) {
        if (copied.status != Status::Copied) continue;
        // The first area of newer that ends after the copied one starts.
        auto area = std::upper_bound(areas.begin(), areas.end(), copied.position,
                                     [](qint64 offset, const Area& a) { return offset < a.end(); });
        for (; area != areas.end() && area->position < copied.end(); ++area) {
            if (area->status != Status::Copied) return true;
        }
    }
    return false;
}

}  // namespace

bool CopyMap::MayReplace(const QString& path) {
    switch (platform::KindOfName(path)) {
        case platform::NameKind::Missing:
            return true;
        case platform::NameKind::Regular:
            // No copy's size is known here, so 0 is passed and only the three problems of IsNoMap
            // count; a map refused for another reason may still be replaced.
            return !IsNoMap(LoadRescueMap(path, 0).problem);
        default:
            return false;
    }
}

MapReadResult CopyMap::Find(const QString& existing, const QString& other, qint64 fileSize,
                            QString* path) {
    *path = MapPathOf(existing);
    MapReadResult found = LoadRescueMap(*path, fileSize);
    // A map that is there but faulty is returned with its problem; the other name is tried only
    // when nothing is at the first.
    if (found.problem != MapProblem::Missing) return found;
    *path = MapPathOf(other);
    return LoadRescueMap(*path, fileSize);
}

void CopyMap::Start(const QString& source, const QString& target, const QString& dataPath,
                    qint64 fileSize) {
    map_ = RescueMap(fileSize);
    source_ = source;
    target_ = target;
    dataPath_ = dataPath;
    mapPath_ = MapPathOf(dataPath);
    movedTo_.clear();
    confirmed_ = 0;
    skipped_.clear();
    retrying_ = false;
    saved_.reset();
    owned_.clear();
}

void CopyMap::Resume(qint64 resumePoint, const std::optional<RescueMap>& found,
                     const QString& foundPath) {
    if (found)
        TakeFound(*found, foundPath);
    else
        map_.MarkCopied(0, resumePoint);
    // Whatever the found map says from the resume point on is dropped, since those bytes are
    // written again. This must follow TakeFound, which replaces the whole map.
    map_.Mark(resumePoint, map_.FileSize() - resumePoint, Status::NonTried);
    confirmed_ = resumePoint;
}

void CopyMap::Retry(const RescueMap& found, const QString& foundPath) {
    TakeFound(found, foundPath);
    // With everything counted as confirmed, ConfirmUpTo returns at once, so a flush during the
    // second pass cannot turn never-tried areas into copied ones.
    confirmed_ = map_.FileSize();
    retrying_ = true;
}

void CopyMap::TakeFound(const RescueMap& found, const QString& foundPath) {
    map_ = found;
    // A map found under the other name gives only its contents: saved_ stays empty, so the first
    // save with failures writes a file at mapPath_.
    if (foundPath != mapPath_) return;
    saved_ = found;
    owned_ << mapPath_;
}

void CopyMap::RecordFailedRead(qint64 position, qint64 size) {
    constexpr qint64 kSector = 512;
    // With position 1024, a size of 512 starts and ends in sector 2 and is bad; a size of 4096
    // runs from sector 2 to 9 and is to be trimmed.
    const bool oneSector = position / kSector == (position + size - 1) / kSector;
    map_.Mark(position, size, oneSector ? Status::Bad : Status::NonTrimmed);
}

void CopyMap::RecordSkipped(qint64 position, qint64 size) {
    // Areas must arrive in ascending order, because ConfirmUpTo takes them from the front and
    // stops at the first one that starts at or beyond its end.
    AppendJoined(skipped_, position, size, Status::NonTried);
}

void CopyMap::RecordFailed(const QList<Area>& areas) {
    for (const Area& area : areas) map_.MarkBad(area.position, area.size);
}

void CopyMap::ConfirmUpTo(qint64 end) {
    if (end <= confirmed_) return;
    // Marks skipped areas copied too, and the loop below takes that back. From 0 with end 2000 and
    // a skip of 1000 to 3000, bytes 0 to 1000 stay copied, and 2000 to 3000 goes back on the list
    // for the next call.
    MarkUntried(confirmed_, end, Status::Copied);
    confirmed_ = end;
    // The skipped areas below end stay not tried; they are left to the later passes.
    while (!skipped_.isEmpty() && skipped_.first().position < end) {
        const Area area = skipped_.takeFirst();
        map_.Mark(area.position, area.size, Status::NonTried);
        if (area.end() > end) {
            skipped_.prepend({end, area.end() - end, Status::NonTried});
            break;
        }
    }
}

void CopyMap::MarkUntried(qint64 start, qint64 end, Status status) {
    const std::vector<Area>& areas = map_.Areas();
    // The first area that ends after start.
    auto area = std::upper_bound(areas.begin(), areas.end(), start,
                                 [](qint64 offset, const Area& a) { return offset < a.end(); });
    // The parts are collected first because Mark changes the very areas this loop walks.
    QList<Area> untried;
    for (; area != areas.end() && area->position < end; ++area) {
        if (area->status != Status::NonTried) continue;
        const qint64 first = std::max(area->position, start);
        untried.append({first, std::min(area->end(), end) - first, status});
    }
    for (const Area& part : untried) map_.Mark(part.position, part.size, part.status);
}

bool CopyMap::SaveIfChanged() {
    if (!saved_ && !HasFailures()) return true;
    if (saved_ && *saved_ == map_) return true;
    // Ownership is checked before writing, so a foreign file at the name is left alone. saved_
    // changes only after a successful write, so a failed save is tried again at the next call.
    if (!Owns(mapPath_) || !map_.Save(mapPath_, CommandLine())) return false;
    saved_ = map_;
    savedAt_ = std::chrono::steady_clock::now();
    owned_ << mapPath_;
    return true;
}

bool CopyMap::SaveWhenDue() {
    if (saved_ && !ClaimsMore(*saved_, map_) &&
        std::chrono::steady_clock::now() - savedAt_ < kProgressSaveInterval)
        return true;
    return SaveIfChanged();
}

bool CopyMap::MoveToTarget(const QString& targetPath) {
    const QString targetMap = MapPathOf(targetPath);
    if (!HasFailures()) {
        RemoveFile();
        return true;
    }
    // A second pass writes into the target itself, so its map already has the right name; movedTo_
    // stays empty and MoveBack does nothing.
    if (targetMap == mapPath_) return true;
    if (!Owns(targetMap) ||
        platform::RenameOnto(mapPath_, targetMap, platform::StampOfName(targetMap)) !=
            platform::kErrNone) {
        return false;
    }
    movedTo_ = targetMap;
    return true;
}

void CopyMap::TargetNamed(const QString& targetPath) {
    // With failures, the target's map name now holds this copy's own map, which must stay.
    if (!HasFailures()) RemoveIfOurs(MapPathOf(targetPath));
}

void CopyMap::MoveBack() {
    if (movedTo_.isEmpty()) return;
    platform::RenameNoReplace(movedTo_, mapPath_);
    movedTo_.clear();
}

void CopyMap::RemoveFile() {
    RemoveIfOurs(mapPath_);
    // Forgetting the saved contents keeps SaveIfChanged from taking the removed file as still up
    // to date.
    saved_.reset();
}

bool CopyMap::Owns(const QString& path) {
    return owned_.contains(path) || MayReplace(path);
}

void CopyMap::RemoveIfOurs(const QString& path) {
    // The kind is looked at again even for an owned name, since a link or folder may have taken it
    // after the name entered owned_.
    if (platform::KindOfName(path) == platform::NameKind::Regular && Owns(path))
        platform::DeleteQuietly(path);
    owned_.remove(path);
}

QStringList CopyMap::CommandLine() const {
    // The command that runs the copy, with its arguments as given; a program started
    // without them (the window, a test) names the files it copies.
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() > 1) return arguments;
    return {arguments.isEmpty() ? QString("ferrymax") : arguments.first(), source_, target_};
}
