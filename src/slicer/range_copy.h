// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/file_api.h"

#include <QString>
#include <cstdint>
#include <functional>

namespace slicer {

// Bytes moved per read and write, so that a part of several GB needs no more memory.
inline constexpr std::int32_t kPieceSize = 1 << 20;

// What the finished file carries besides its bytes.
enum class Metadata {
    New,         // what any new file gets: permissions from the umask, the time of the copy
    FromSource,  // the source's permission bits and modification time, as a backup keeps them
};

// Copies the bytes of source from offset on, at most size of them, into a file that then
// takes the name target, replacing whatever file had that name.
//
// The bytes first go to a new file beside the target, which takes the target's name only
// once it is complete and flushed to the device. So a failed or stopped copy leaves no half-written
// file and the old file of that name as it was. Neither name is ever written through a
// link: the new file is never opened through one, and a link at the target's name is
// replaced itself, so the file it points at stays as it was. A pipe, socket or device at the
// target's name is no file to replace: the copy fails and leaves it alone.
//
// Bytes past the end of the source do not exist, and none are made up: the copy ends at
// the source's end, so a range reaching beyond it gives a shorter file (an empty one when
// the range lies wholly beyond).
//
// keepGoing, when given, is called after each piece (the caller yields to its event loop
// there); false stops the copy as a failure. Returns true when target holds the bytes.
bool CopyRangeToFile(platform::Handle& source, std::int64_t offset, std::int64_t size,
                     const QString& target, Metadata metadata,
                     const std::function<bool()>& keepGoing = {});

}  // namespace slicer
