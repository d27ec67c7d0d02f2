// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "engine/file_pass.h"
#include "engine/rescue_map.h"
#include "platform/file_api.h"

#include <QList>
#include <QtGlobal>

// What the read-back check of a copy found.
struct VerifyResult {
    // Blocks of the target that differ from the source, or that could not be read on either
    // side to tell: to be marked failed, so that a second pass copies them again. In order,
    // neighbours joined.
    QList<RescueMap::Area> differing;
    bool stopped = false;  // Stop ended the check early; the rest is not checked
    int error = 0;         // the target could not be flushed or its cache dropped: not checked
};

// Reads the complete target back from the device and compares it with the source, block by
// block, wherever the map says the data was copied (its failed areas hold zeros and are
// known already). The target is flushed and its cached pages dropped first, so the check
// sees what the device holds, not what the program wrote into the cache. The target handle
// must be open for reading.
VerifyResult VerifyCopy(platform::Handle& source, platform::Handle& target, const RescueMap& map,
                        qint32 blockSize, qint32 refreshInterval, PassHost& host);

// Whether a partial file can be resumed as a copy of this source.
enum class ResumeCheck {
    Matches,            // the last whole block before the resume point equals the source
    Differs,            // the partial file is not a prefix of this source
    SourceUnreadable,   // the source's block does not read: nothing to compare with
    PartialUnreadable,  // the partial file's block does not read
};

// Compares the last whole block before the resume point (a multiple of blockSize) of the
// partial file, read from the device, with the source. Only the bytes a map marks copied
// are compared (the failed ones hold zeros); without a map every byte below the resume
// point counts as copied. A resume point of 0 has nothing to compare and matches. The
// partial handle must be open for reading.
ResumeCheck CheckResumePoint(platform::Handle& source, platform::Handle& partial,
                             qint64 resumePoint, qint32 blockSize, const RescueMap* map = nullptr);
