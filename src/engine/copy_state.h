// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/file_api.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// Fixed point with 4 decimals: a signed 64-bit count of ten-thousandths.
using Fixed4 = qint64;

// The copy engine's one record, shared by the block transfer, the single-file copy, the
// existing-target dialog, the copy run and the speed tick.
struct CopyState {
    qint32 blockSize = 512;        // bytes per block; taken once at the start of each file
    qint32 refreshInterval = 256;  // blocks between two refresh points

    platform::Handle sourceHandle;
    platform::Handle targetHandle;
    qint32 highWord = 0, lowWord = 0;          // the current block's offset, for the source
    qint32 highWordCopy = 0, lowWordCopy = 0;  // the same words, for the partial file
    QByteArray blockBuffer;

    qint32 lastError = 0;  // error number of the last block transfer, 0 for none
    // Files of the copy run that were copied with failed blocks (a map names them).
    qint32 damagedCopies = 0;
    bool errorBreak = false;
    bool breakFlag = false;  // the copy run must stop

    double sourceSize = 0;
    double bytesDone = 0;
    qint32 bytesPerBarPixel = 0;
    qint32 barWidth = 0;  // 0 to 300 pixels

    qint32 speedLimit = 0;  // bytes per speed tick; 0 or less: no limit
    qint32 quotaCounter = 0;
    bool quotaReached = false;
    double tickBytes = 0;
    Fixed4 lastTickTime = 0;
    Fixed4 elapsedTime = 0;
    Fixed4 currentSpeed = 0;  // KB/s
    qint32 filePeakSpeed = 0;

    QString statusText;
    QString currentFileName;

    qint16 defaultActionAll = 0;  // the "for all" answer: 0 none, 2 rewrite, 3 resume, 4 skip
    qint32 targetAction = 0;      // 0 skip, 1 rewrite, 2 resume
    // What the existing-target question shows: the source, and the existing file it is
    // about under its own name (the complete target, or else the partial file), with
    // their sizes; -1 until measured.
    QString dialogSource;
    QString dialogPartial;
    double dialogSourceSize = -1;
    double partialSize = -1;
};

// Block sizes of the "Block size" menu and the refresh interval that goes with each.
qint32 RefreshIntervalFor(qint32 blockSize);
