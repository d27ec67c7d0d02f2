// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "engine/rescue_map.h"
#include "platform/file_api.h"

#include <QList>
#include <QtGlobal>
#include <algorithm>

// The phases of the passes that come back to what a copy could not read (RescuePasses).
enum class RescuePhase { CopySkipped, Trim, Scrape, Retry };

// What a pass over parts of a file (the second pass over a rescue map's failed areas, the
// read-back check of a copy) asks of the copy that runs it. The copy engine answers with
// the pacing of its own copy loop, so the speed limit, Stop and the refresh points apply as
// in a copy; tests use a double. Both calls may yield to the event loop.
class PassHost {
  public:
    virtual ~PassHost() = default;

    // After each read of count bytes, whatever its outcome: counts them for the speed meter
    // and the quota of the speed limit, and waits, yielding, while the quota is used up.
    // False when Stop was pressed: the pass ends at once.
    virtual bool BlockDone(qint32 count) = 0;

    // A refresh point: the tray tip, a yield, the rescue map saved when that is due (it
    // claims copied only what the pass has put on the device). False when Stop was pressed.
    virtual bool RefreshPoint() = 0;

    // Whether each block is read on its own, as the copy loop reads while a speed limit is
    // set; otherwise a pass may read a refresh interval's worth of blocks at once.
    virtual bool ReadsBlockByBlock() const { return false; }

    // A phase of the rescue passes begins (the status line says which).
    virtual void PhaseStarts(RescuePhase) {}

    // After a failed read: false when the source cannot be reached any more (its share lost
    // its server). Such a failure says nothing about the data there, and the pass ends.
    // *reopened when the source was opened again by its name (a share that came back, whose
    // handles of before stay dead): the failures since the last look say nothing either, and
    // the read may be made again.
    virtual bool SourceAnswers(bool* reopened) {
        *reopened = false;
        return true;
    }
};

// The copy loop's rhythm of refresh points for a pass that reads here and there: after the
// first read, then each time another refresh interval's worth of blocks has been read.
class RefreshRhythm {
  public:
    RefreshRhythm(qint32 blockSize, qint32 refreshInterval)
        : every_(qint64(std::max(blockSize, 1)) * std::max(refreshInterval, 1)) {}

    // Counts a read of count bytes; true when a refresh point is due after it.
    bool Count(qint64 count) {
        sinceRefresh_ += count;
        if (started_ && sinceRefresh_ < every_) return false;
        started_ = true;
        sinceRefresh_ = 0;
        return true;
    }
    // The bytes still to be read before the next refresh point is due (0: at the next read).
    qint64 UntilDue() const { return started_ ? every_ - sinceRefresh_ : 0; }

  private:
    qint64 every_;
    qint64 sinceRefresh_ = 0;
    bool started_ = false;
};

// Reads size bytes at position: true only when every one of them was read.
bool ReadWholeAt(platform::Handle& file, qint64 position, char* buffer, qint32 size);

// The end of the grid cell (cells of `cell` bytes counted from the file's start) that holds
// position, or limit when that comes first: how a pass cuts an area into blocks.
inline qint64 CellEnd(qint64 position, qint64 cell, qint64 limit) {
    return std::min((position / cell + 1) * cell, limit);
}

// Appends an area to a list kept in order, joining it to the last one when they touch.
void AppendJoined(QList<RescueMap::Area>& areas, qint64 position, qint64 size,
                  RescueMap::Status status);
