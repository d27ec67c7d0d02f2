// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "copy_state.h"

qint32 RefreshIntervalFor(qint32 blockSize) {
    if (blockSize <= 512) return 256;
    const qint32 every = 262144 / blockSize;
    return every < 4 ? 4 : every;
}
