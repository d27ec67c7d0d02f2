// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <cstdint>

namespace resize {

// Sets the length of the existing file fileName to size bytes, cutting it or extending it
// (added bytes read as zeros), after copying it to backupFile when that is not empty.
//
// The file is opened for reading and writing with nobody else allowed in, and stays so
// until the end: a missing file, one in use elsewhere, or a pipe, socket or device, is left
// alone. The backup keeps the file's permission bits and modification time; it replaces
// any file of its name (a link there itself, never what the link points at) only once it
// is complete, and never a pipe, socket or device. If it fails, fileName is not changed.
// Returns true when the length was set.
bool SetFileLength(const QString& fileName, std::int64_t size, const QString& backupFile);

}  // namespace resize
