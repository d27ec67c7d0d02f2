#pragma once

#include "platform/file_api.h"

#include <QString>
#include <cstdint>
#include <functional>

namespace slicer {

// Bytes moved per read and write, so that a part of several GB needs no more memory.
inline constexpr std::int32_t kPieceSize = 1 << 20;

// Copies the bytes of source from offset on, at most size of them, into a file that then
// takes the name target, replacing whatever had that name.
//
// The bytes first go to a new file beside the target, which takes the target's name only
// once it is complete. So a failed or stopped copy leaves no half-written file and the old
// file of that name as it was, and a target name that is a link is replaced itself rather
// than written through to the file it points at.
//
// Bytes past the end of the source do not exist, and none are made up: the copy ends at
// the source's end, so a range reaching beyond it gives a shorter file (an empty one when
// the range lies wholly beyond).
//
// keepGoing, when given, is called after each piece (the caller yields to its event loop
// there); false stops the copy as a failure. Returns true when target holds the bytes.
bool CopyRangeToFile(platform::Handle& source, std::int64_t offset, std::int64_t size,
                     const QString& target, const std::function<bool()>& keepGoing = {});

}  // namespace slicer
