// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "engine/rescue_map.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <chrono>
#include <optional>

// The rescue map of the file a copy writes, and the map file that goes with it: beside the
// partial file (its name + ".map") while the copy runs, beside the target once it is
// complete. Only a copy with failed blocks, or one that came with a map, has a map file.
//
// The map claims a byte copied only once it is on the device: the copy records the places
// it failed to read or skipped as it goes and confirms the others up to the end the device
// has taken, so a map saved at any moment never claims data a power cut could take. A
// failed place is recorded before the flush that covers it starts, so a saved map names it
// whenever the partial file's recorded size covers it.
//
// Files at the map names that are not maps (a link, a folder, the user's own "name.map"
// of another kind) are never replaced nor removed.
class CopyMap {
  public:
    // The map file of a data file.
    static QString MapPathOf(const QString& dataPath) { return dataPath + ".map"; }
    // Nothing is at path, or a regular file that reads as a ddrescue map (of any size, even
    // one with faulty areas): a map of this program's that it may replace or remove.
    static bool MayReplace(const QString& path);
    // The map of a copy's existing file, found under its own map name or, when that is
    // missing, under the map name of the copy's other file (a power cut between the renames
    // of a finished copy leaves them so). *path: where it was looked for last.
    static MapReadResult Find(const QString& existing, const QString& other, qint64 fileSize,
                              QString* path);

    // A copy of source to target, written into the data file (the partial file, or the
    // target itself for a second pass), from the first byte: nothing tried yet, no map file.
    void Start(const QString& source, const QString& target, const QString& dataPath,
               qint64 fileSize);
    // A resume from resumePoint: below it the map found at foundPath holds (without one,
    // every byte there is copied, as the resume rule trusts them); from it on the copy
    // tries again.
    void Resume(qint64 resumePoint, const std::optional<RescueMap>& found,
                const QString& foundPath);
    // A second pass over the failed areas of the map found at foundPath.
    void Retry(const RescueMap& found, const QString& foundPath);

    // A read of size bytes at position failed, and the data file holds zeros there: the
    // sector itself is bad when the read was of one sector, else the area is to be trimmed.
    void RecordFailedRead(qint64 position, qint64 size);
    // The copy skipped the area for now and wrote zeros there: it stays not tried, also
    // when a flush behind it has put the data around it on the device.
    void RecordSkipped(qint64 position, qint64 size);
    // Areas found to differ from the source: they count as failed.
    void RecordFailed(const QList<RescueMap::Area>& areas);
    // Every byte below end that is neither failed nor skipped is on the device.
    void ConfirmUpTo(qint64 end);

    RescueMap& map() { return map_; }
    const RescueMap& map() const { return map_; }
    const QString& dataPath() const { return dataPath_; }
    const QString& mapPath() const { return mapPath_; }
    // A second pass: the data file is complete, only its failed areas are written.
    bool retrying() const { return retrying_; }
    bool HasFailures() const { return map_.BadBytes() > 0; }

    // Writes the map file when the copy has one and it does not hold this map yet. False
    // when it had to be written and was not (its name is taken by something else, or the
    // write failed): a copy must not go on as if it had its map.
    bool SaveIfChanged();
    // The same while the copy goes on, where a save is needed at once only when the map
    // file holds less than it must: when the data file has none yet (without one a resume
    // trusts every block below the file's size), or when the one it has marks copied a
    // byte that this map no longer does. Otherwise the older map file claims less than
    // this map, and a resume reads again what it does not claim, so the save waits until
    // a second has passed since the last one: each save costs a flush of its own.
    bool SaveWhenDue();

    // Before the complete data file takes the name targetPath (or keeps it, when it is
    // there already): its map goes first, so that neither a power cut nor a failure ever
    // leaves a complete target whose failed blocks no map names. With failures the saved
    // map file moves to the target's map name (false, nothing moved, when that name holds
    // something else); without, the data file's map file goes.
    bool MoveToTarget(const QString& targetPath);
    // After the data file took the target's name: a copy without failures leaves no map,
    // so an older map of the target goes too.
    void TargetNamed(const QString& targetPath);
    // The data file kept its name after all: the map comes back to it.
    void MoveBack();
    // The data file's map file, if it is one of ours (its data is gone).
    void RemoveFile();

  private:
    // Marks the never-tried parts of [start, end) with status.
    void MarkUntried(qint64 start, qint64 end, RescueMap::Status status);
    // Takes the map found at foundPath as the one the data file's map file holds.
    void TakeFound(const RescueMap& found, const QString& foundPath);
    bool Owns(const QString& path);
    void RemoveIfOurs(const QString& path);
    // What the heading names as the command that made the map.
    QStringList CommandLine() const;

    RescueMap map_;
    QString source_;
    QString target_;
    QString dataPath_;
    QString mapPath_;
    QString movedTo_;  // where MoveToTarget put the map file
    qint64 confirmed_ = 0;
    QList<RescueMap::Area> skipped_;  // above confirmed_, in order
    bool retrying_ = false;
    // What the data file's map file holds, when it has one.
    std::optional<RescueMap> saved_;
    std::chrono::steady_clock::time_point savedAt_;
    QSet<QString> owned_;  // map names found to hold maps of ours, or written by the copy
};
