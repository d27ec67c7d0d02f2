// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace platform {

// Opens path for appending, creating it when missing, as a log is written. The open never
// waits: a named pipe without a reader, and anything that is no regular file (or, when
// terminalAllowed, a terminal), is refused with kErrNotRegularFile. The descriptor in *fd
// (the caller closes it); 0 on success, else the error number.
int OpenForAppend(const QString& path, bool terminalAllowed, int* fd);

}  // namespace platform
