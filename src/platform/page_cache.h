#pragma once

// The kernel's cache of file pages, for reading back what was written: a read from the
// cache returns what the program wrote even when the device did not keep it.

#include "platform/file_api.h"

namespace platform {

// Asks the kernel to forget the file's cached pages, so that the next read comes from the
// device. Pages not yet written to the device are kept: Flush the file before. Always the
// whole file: the cache holds pages in groups of varying size, and a group that a range
// covers only in part stays. 0, or the error number.
int DropCachedPages(const Handle& h);

}  // namespace platform
