// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace platform {

// Why the system refused, for the report line after a failure: the text of an error number
// of this layer (ErrorFromErrno).
QString ReasonOf(int error);

}  // namespace platform
