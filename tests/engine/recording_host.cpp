#include "recording_host.h"

#include "engine/block_transfer.h"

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
