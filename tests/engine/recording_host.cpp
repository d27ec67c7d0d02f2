// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "recording_host.h"

#include "engine/block_transfer.h"

#include <QFile>
#include <QFileInfo>
#include <QtTest>

// Turns the engine's requests to its window into list entries, counters and a flag that a test
// reads once the copy is over. The hooks run inside the call, after the record is made, so a test
// can change files or the copy state at that exact point. Two helpers prepare disk contents: an
// existing file that passes the resume check and a nearly full file system.
void RecordingHost::ShowStatus(const QString& text) {
    statusLines << text;
    if (onStatus) onStatus(text);
}

void RecordingHost::UntickEntry(RowRef row) {
    unticked << row;
}
void RecordingHost::RemoveEntry(RowRef row) {
    removed << row;
}
void RecordingHost::ShowProgressBar(bool visible) {
    progressShown << visible;
}
void RecordingHost::SetProgressWidth(int pixels) {
    progressWidths << pixels;
}

void RecordingHost::Yield() {
    ++yields;
    if (onYield) onYield(yields);
}

void RecordingHost::AskExistingTarget(CopyState& state) {
    ++questions;
    MeasureForResume(state);  // as the dialog does when it loads
    if (answer) answer(state);
}

void RecordingHost::RefreshIcon(const QString& text) {
    icons << text;
}

void RecordingHost::OfferTopFile(const QString& fileName, qint32 peakSpeed) {
    topOffers << qMakePair(fileName, peakSpeed);
}

void RecordingHost::InternalErrorExit() {
    internalError = true;
}

QByteArray WithResumeBlockOf(QByteArray existing, const QByteArray& source, int blockSize) {
    // With 1000 bytes and blocks of 512 the resume point is 512 and bytes 0 to 511 are replaced. A
    // file below one block, or with a resume point past the source's end, comes back unchanged.
    const qsizetype resumePoint = existing.size() / blockSize * blockSize;
    if (resumePoint < blockSize || resumePoint > source.size()) return existing;
    const qsizetype start = resumePoint - blockSize;
    existing.replace(start, blockSize, source.mid(start, blockSize));
    return existing;
}

void CopyRig::UseBlockSize(qint32 blockSize) {
    state.blockSize = blockSize;
    state.refreshInterval = RefreshIntervalFor(blockSize);
}

void CopyRig::Copy(const QString& source, const QString& target) {
    store.RecordPendingJob(source, target);
    engine.CopyOneFile(source, target, kRow);
}

bool CopyRig::JobPending(const QString& source) {
    store.LoadPendingJobs();
    return store.FindMatch(source) > 0;
}

void FillLeaving(const QString& folder, qint64 freeBytes) {
    QFile filler(folder + "/filler");
    // Unbuffered, so that a full file system shows at once as a short or failed write and ends the
    // loop.
    QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray page(4096, 'f');
    while (filler.write(page) == page.size()) {
    }
    filler.close();
    const qint64 full = QFileInfo(filler).size() / 4096 * 4096;
    QVERIFY(full > freeBytes);
    QVERIFY(QFile::resize(folder + "/filler", full - freeBytes));
}
