#pragma once

#include "engine/file_pass.h"
#include "engine/rescue_map.h"
#include "platform/file_api.h"

#include <QByteArray>
#include <QList>
#include <QtGlobal>

// What a second pass did.
struct PassResult {
    QList<RescueMap::Area> recovered;  // read now, written and on the device; in order
    qint64 recoveredBytes = 0;
    bool stopped = false;  // Stop ended the pass early
    int writeError = 0;    // a write or flush of the target failed and ended the pass
};

// Tries again where a copy failed: reads only the areas of the map that are not copied, in
// blocks of the copy's size and, inside a block that still fails, in 512-byte pieces, and
// writes what reads now into the target in place. An area becomes copied in the map only
// once its data is on the device, so a map saved at any refresh point never claims data a
// power cut could take. Reads that fail again change nothing: no write, no mark.
//
// The target is written only at the recovered places and never cut, so the caller gives it
// the source's size first. Areas never tried ('?') are read like failed ones. The caller
// saves the map (at the host's refresh points and after the pass), and must not end the
// file at its write position meanwhile, as a copy's refresh point does: here that position
// lies anywhere inside the file.
class SecondPass {
  public:
    SecondPass(platform::Handle& source, platform::Handle& target, qint32 blockSize,
               qint32 refreshInterval, PassHost& host);

    PassResult Run(RescueMap& map);

  private:
    // Each step returns false when the pass has ended (Stop or a failed write).
    bool RetryArea(const RescueMap::Area& area);
    bool RetryBlock(qint64 position, qint32 size);
    // One read and, when it succeeds, the write of what it read; *recovered tells which.
    bool Retry(qint64 position, qint32 size, bool* recovered);
    bool WriteRecovered(qint64 position, qint32 size);
    bool AfterRead(qint32 size);
    // Puts what was written since the last flush on the device, then marks it copied.
    bool FlushRecovered();

    platform::Handle& source_;
    platform::Handle& target_;
    qint32 blockSize_;
    PassHost& host_;
    RefreshRhythm rhythm_;
    QByteArray buffer_;
    RescueMap* map_ = nullptr;
    QList<RescueMap::Area> unflushed_;  // written, not yet on the device
    PassResult result_;
};
