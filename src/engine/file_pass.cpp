// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/file_pass.h"

#include "engine/block_transfer.h"

bool ReadWholeAt(platform::Handle& file, qint64 position, char* buffer, qint32 size) {
    const OffsetWords words = SplitOffset(double(position));
    qint32 done = 0;
    const int error = platform::ReadAt(file, words.high, words.low, buffer, size, &done);
    // A short read (the file has shrunk) is no whole read either.
    return error == platform::kErrNone && done == size;
}

void AppendJoined(QList<RescueMap::Area>& areas, qint64 position, qint64 size,
                  RescueMap::Status status) {
    if (!areas.isEmpty() && areas.last().end() == position && areas.last().status == status) {
        areas.last().size += size;
    } else {
        areas.append({position, size, status});
    }
}
