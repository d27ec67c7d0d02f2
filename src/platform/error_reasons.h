// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace platform {

// Why the system refused, for the report line after a failure: the text of an error number
// of this layer (ErrorFromErrno).
QString ReasonOf(int error);

// Whether another open of the file (another copy, or another program that locks it) holds
// a lock on it: what a refused exclusive open met, rather than the file's permissions.
bool HeldByAnother(const QString& path);

}  // namespace platform
