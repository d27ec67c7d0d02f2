// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "engine/file_pass.h"
#include "engine/rescue_map.h"
#include "platform/file_api.h"

#include <QByteArray>
#include <QList>
#include <QtGlobal>
#include <chrono>
#include <vector>

// What the passes over a rescue map did.
struct PassResult {
    QList<RescueMap::Area> recovered;  // read now, written and on the device; in order
    qint64 recoveredBytes = 0;
    bool stopped = false;     // Stop ended the passes early
    int writeError = 0;       // a write or flush of the target failed and ended the passes
    bool sourceGone = false;  // the source could not be reached any more and ended them
};

// The passes that come back to the places a copy could not read, in the order of GNU
// ddrescue's phases, each over the areas of one status in the map:
//   copying the areas skipped ('?'), a window at a time from each one's end backwards; where
//     a window fails, the rest of the area becomes non-trimmed ('*');
//   trimming each non-trimmed area from its edges, sector by sector, forward from its start
//     and backward from its end, each up to the first sector that fails ('-'); what lies
//     between becomes non-scraped ('/');
//   scraping each non-scraped area sector by sector ('+' or '-');
//   on a second pass over a complete copy, retrying the sectors that had failed ('-') before
//     it began: a block of the copy's size at a time, and in sectors inside a block that
//     still fails.
// So every area tried sector by sector ends as '+' or '-', each sector that cannot be read
// fails one read of its own, and no readable sector is marked '-'.
//
// What reads is written into the target in place; an area becomes copied in the map only
// once its data is on the device, so a map saved at any refresh point never claims data a
// power cut could take. A failed read changes nothing in the target.
//
// A read of a bad sector and a read from a source that went away can fail alike (EIO from
// a share whose server is gone), and each look at the source costs a request of its own, as
// long as a read. So after a failed read the source is looked at when the read before it
// succeeded (a failed place begins), when a look is due again (kLookInterval) and before a
// failure marks more than one sector; a sector that failed meanwhile is marked bad only
// once a look that answers or a read that succeeds shows the source was there, so a
// source that goes away in the middle of a bad area leaves no sector marked bad that was
// never read from it.
//
// The target is written only at the places read and never cut, so the caller gives it the
// source's size first. The caller saves the map (at the host's refresh points and after the
// passes), and must not end the file at its write position meanwhile, as a copy's refresh
// point does: here that position lies anywhere inside the file.
class RescuePasses {
  public:
    RescuePasses(platform::Handle& source, platform::Handle& target, qint32 blockSize,
                 qint32 refreshInterval, PassHost& host);

    // After a copy has gone over the whole file: copies the skipped areas, trims, scrapes.
    PassResult RunAfterCopy(RescueMap& map);
    // A later resume of a complete copy with its map: the same, then the retry.
    PassResult RunSecondPass(RescueMap& map);

  private:
    // Each step returns false when the passes have ended (Stop or a failed write).
    bool CopySkipped();
    bool Trim();
    bool Scrape();
    bool Retry(const QList<RescueMap::Area>& bad);
    bool TrimArea(const RescueMap::Area& area);
    bool RetryBlock(qint64 position, qint32 size);
    // What a failed read marks: nothing (a block tried again sector by sector), its sector
    // bad, or an area (the source is looked at after it at once).
    enum class Failure { MarksNothing, MarksSector, MarksArea };
    // One read and, when it succeeds, the write of what it read; *read tells which.
    bool Read(qint64 position, qint32 size, bool* read, Failure failure);
    // Reads the sectors of [from, to) one by one as ReadSector does, forward or backward, up
    // to the first that fails when end says so. The reads up to the next refresh point are
    // made with one call, and what each did is then taken in order as if it came alone.
    // *reached: where the reading ended (after the last sector read forward, at its start
    // backward).
    enum class Order { Forward, Backward };
    bool ReadSectors(qint64 from, qint64 to, Order order, platform::RunEnd end, qint64* reached);
    // The sectors the next run reads, from next on in order.
    std::vector<platform::RunRead> NextSectors(qint64 next, qint64 from, qint64 to,
                                               Order order) const;
    // Makes the reads of run into the buffer; run keeps those made. False when it was given
    // up after Stop (the passes end).
    bool ReadRun(std::vector<platform::RunRead>& run, platform::RunEnd end);
    // What a read did, its data at data: a failure marks, a success is written, and the
    // source is looked at as a failure asks (*reopened: the read was made again through the
    // source opened anew); *read tells whether it read. False when the passes have ended.
    bool TakeRead(const platform::RunRead& piece, char* data, Failure failure, bool* read,
                  bool* reopened);
    // One read of a sector; a failure marks it bad once the source is seen to answer.
    bool ReadSector(qint64 position, qint32 size, bool* read);
    // After a failed read: false when a look finds the source gone; *reopened when it
    // opened the source again.
    bool SourceAnswers(bool lookNow, bool* reopened);
    // The sectors that failed since the last look are marked bad.
    void ConfirmFailures();
    bool WriteRecovered(qint64 position, const char* data, qint32 size);
    bool AfterRead(qint32 size);
    // Puts what was written since the last flush on the device, then marks it copied.
    bool FlushRecovered();
    void Begin(RescueMap& map);
    PassResult Finish();

    platform::Handle& source_;
    platform::Handle& target_;
    qint32 blockSize_;
    qint32 windowSize_;
    PassHost& host_;
    RefreshRhythm rhythm_;
    QByteArray buffer_;
    RescueMap* map_ = nullptr;
    QList<RescueMap::Area> unflushed_;    // written, not yet on the device
    QList<RescueMap::Area> unconfirmed_;  // failed sectors not yet marked bad
    bool lastReadFailed_ = false;
    std::chrono::steady_clock::time_point lookedAt_;
    std::chrono::steady_clock::time_point flushedAt_;
    PassResult result_;
};
