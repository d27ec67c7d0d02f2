// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The parts of a single-file copy that deal with damaged sources and with checking: the
// second pass over a complete copy's failed areas, the read-back check, and the map of a
// copy that stops.
#include "app/options.h"
#include "app/path_helpers.h"
#include "engine/copy_one_file.h"
#include "engine/copy_state.h"
#include "engine/verify_copy.h"

#include <algorithm>

namespace {

using Area = RescueMap::Area;

// How many differing areas the report names one by one.
constexpr int kNamedAreas = 8;

}  // namespace

// The passes are paced as the copy loop is: the speed limit's quota after every read, and
// at refresh points the tray tip, a yield, Stop and the map saved when that is due.
class CopyEngine::Pacing : public PassHost {
  public:
    Pacing(CopyEngine& engine, const FileJob& job) : engine_(engine), job_(job) {}

    bool BlockDone(qint32 count) override { return engine_.CountTransfer(count, count); }

    bool RefreshPoint() override {
        if (!engine_.YieldAtRefreshPoint(job_)) return false;
        // The passes mark copied only what is on the device, and a failed sector was zeros
        // and failed already: the map file claims less than the map until the save is due.
        // A save that fails leaves the older map, which claims less: the pass goes on and
        // the last save tells.
        engine_.map_.SaveWhenDue();
        return true;
    }

    bool ReadsBlockByBlock() const override { return engine_.state_.speedLimit > 0; }

    void PhaseStarts(RescuePhase phase) override { engine_.ShowPhase(job_, phase); }

    bool SourceAnswers(bool* reopened) override {
        return engine_.io_.AnswersAfterFailedRead(reopened);
    }

  private:
    CopyEngine& engine_;
    const FileJob& job_;
};

bool CopyEngine::OpenDataFile(const FileJob& job, const QString& path) {
    const int opened = io_.OpenPartialWithError(path, kOpenOrCreate);
    if (opened == platform::kErrNone) return true;
    RefusePartialFile(job, opened);
    return false;
}

void CopyEngine::RunSecondPass(FileJob& job) {
    // The data stays where it is, under its name, and is written only where it was
    // missing: never cut and never renamed meanwhile, so any stop leaves it with its map.
    if (!OpenDataFile(job, job.existing)) return;
    // A file that takes writes at its end only cannot be written inside.
    if (io_.AppendOnly()) {
        RefusePartialFile(job, io_.ReadWriteRefusal());
        return;
    }
    const qint64 size = qint64(state_.sourceSize);
    if (!ResumesThisSource(job, size / job.size * job.size)) return;
    map_.Start(job.source, job.target, job.existing, size);
    map_.Retry(*job.foundMap, job.foundMapPath);
    StartProgress(job);
    state_.bytesDone = state_.sourceSize - double(map_.map().BadBytes());
    const RescueMap before = map_.map();
    Pacing pacing(*this, job);
    RescuePasses passes(state_.sourceHandle, state_.targetHandle, job.size, job.every, pacing);
    const PassResult result = passes.RunSecondPass(map_.map());
    EndSecondPass(job, result, before);
}

bool CopyEngine::ComeBackToFailures(const FileJob& job) {
    // The copy skips only where a read failed. A file that takes writes at its end only
    // cannot be written inside: it keeps its failed areas for a copy elsewhere.
    if (!map_.HasFailures() || io_.AppendOnly()) return true;
    // What the copy wrote is on the device before the passes claim anything, so that the
    // map names exactly the places that are left.
    if (const int error = io_.FlushAll(); error != platform::kErrNone) {
        io_.StopForWriteError(error);
        StopAfterError();
        return false;
    }
    map_.ConfirmUpTo(io_.DurableEnd());
    if (!SaveMapWhenDue()) return false;
    Pacing pacing(*this, job);
    RescuePasses passes(state_.sourceHandle, state_.targetHandle, job.size, job.every, pacing);
    // A resume with a map also tries again the sectors that failed in earlier runs, as a
    // second pass over a complete file does.
    const PassResult result =
        job.resume ? passes.RunSecondPass(map_.map()) : passes.RunAfterCopy(map_.map());
    if (result.writeError != platform::kErrNone) {
        io_.StopForWriteError(result.writeError);
        StopAfterError();
        return false;
    }
    if (result.sourceGone) {
        io_.StopForGoneSource(platform::kErrNotReady);
        StopAfterError();
        return false;
    }
    if (result.stopped) {
        StopByUser();
        return false;
    }
    if (job.resume) ReportRecovered(job, result.recoveredBytes);
    return true;
}

void CopyEngine::ReportRecovered(const FileJob& job, qint64 bytes) {
    if (bytes <= 0) return;
    host_.ShowStatus("Прочитано заново в " + job.target + ": " + QString::number(bytes) + " байт");
}

void CopyEngine::ShowPhase(const FileJob& job, RescuePhase phase) {
    QString text;
    switch (phase) {
        case RescuePhase::CopySkipped:
            text = "Копируем пропущенное: ";
            break;
        case RescuePhase::Trim:
            text = "Обрезаем края нечитаемых мест: ";
            break;
        case RescuePhase::Scrape:
            text = "Читаем нечитаемые места по секторам: ";
            break;
        case RescuePhase::Retry:
            text = "Повторяем нечитаемые секторы: ";
            break;
    }
    // The speed meter shows it on the status line at its ticks; the report keeps the lines
    // of the copy itself.
    state_.statusText = text + FileNameOf(job.source);
}

void CopyEngine::EndSecondPass(const FileJob& job, const PassResult& result,
                               const RescueMap& before) {
    // What a source written meanwhile gave may be neither its old nor its new content: those
    // areas stay failed.
    const BlockTransfer::SourceLook look = io_.LookAtSource();
    const bool sourceChanged = look == BlockTransfer::SourceLook::Changed;
    if (sourceChanged) map_.map() = before;
    if (result.recoveredBytes > 0 && !sourceChanged)
        platform::TakeModeAndTime(state_.targetHandle, state_.sourceHandle);
    // The name must still hold the file written: one put in its place meanwhile gets
    // neither the map nor the target's name.
    const int nameError = io_.PartialNameError(job.existing);
    const int closeError = io_.ClosePartial();
    int writeError = result.writeError;
    if (writeError == platform::kErrNone) writeError = nameError;
    if (writeError == platform::kErrNone) writeError = closeError;
    if (writeError != platform::kErrNone) {
        io_.StopForWriteError(writeError);
        StopAfterError();
        return;
    }
    if (result.stopped) {
        StopByUser();
        return;
    }
    // What was read again before the source went away is on the device, and its map says so.
    if (look == BlockTransfer::SourceLook::Gone || result.sourceGone) {
        io_.StopForGoneSource(platform::kErrNotReady);
        StopAfterError();
        return;
    }
    host_.ShowProgressBar(false);
    host_.SetProgressWidth(0);
    state_.barWidth = 0;
    state_.bytesDone = 0;
    Check check = sourceChanged ? Check::SourceChanged : Check::Done;
    if (check == Check::Done && options_.Verify && result.recoveredBytes > 0) {
        RescueMap written(map_.map().FileSize());
        for (const Area& area : result.recovered) written.MarkCopied(area.position, area.size);
        check = VerifyWritten(job, job.existing, written);
        if (check == Check::SourceChanged) map_.map() = before;
    }
    CloseHandleOf(state_.sourceHandle);
    if (check == Check::SourceChanged) {
        KeepMapOfStoppedCopy();
        ReportChangedSource(job);
        return;
    }
    if (check != Check::Done) {
        KeepMapOfStoppedCopy();
        return;
    }
    ReportRecovered(job, result.recoveredBytes);
    CompleteFile(job, job.existing);
}

CopyEngine::Check CopyEngine::VerifyWritten(const FileJob& job, const QString& dataPath,
                                            const RescueMap& written) {
    host_.ShowStatus("Проверяем " + FileNameOf(job.source));
    // The bar runs once more, over the bytes that are read back.
    host_.ShowProgressBar(true);
    state_.bytesDone = state_.sourceSize;
    for (const Area& area : written.Areas()) {
        if (area.status == RescueMap::Status::Copied) state_.bytesDone -= double(area.size);
    }
    // Closed after it was written, and opened anew for reading only.
    platform::OpenResult copy =
        platform::OpenFile(dataPath, platform::Access::Read, platform::Sharing::Exclusive,
                           platform::Disposition::OpenExisting, platform::Links::Refuse);
    VerifyResult result;
    if (copy.error != platform::kErrNone) {
        result.error = copy.error;
    } else {
        Pacing pacing(*this, job);
        result = VerifyCopy(state_.sourceHandle, copy.handle, written, job.size, job.every, pacing);
    }
    platform::CloseFile(copy.handle);
    host_.ShowProgressBar(false);
    state_.bytesDone = 0;
    switch (io_.LookAtSource()) {
        case BlockTransfer::SourceLook::Same:
            break;
        case BlockTransfer::SourceLook::Changed:
            return Check::SourceChanged;
        case BlockTransfer::SourceLook::Gone:
            io_.StopForGoneSource(platform::kErrNotReady);
            return Check::Failed;
    }
    map_.RecordFailed(result.differing);
    ReportDiffering(job, result.differing);
    if (result.stopped) {
        host_.ShowStatus("Процесс копирования прерван!");
        return Check::Stopped;
    }
    if (result.error != platform::kErrNone) {
        host_.ShowStatus("Не могу проверить копию " + job.target);
        io_.StopForWriteError(result.error);
        return Check::Failed;
    }
    return Check::Done;
}

void CopyEngine::ReportDiffering(const FileJob& job, const QList<Area>& differing) {
    if (differing.isEmpty()) return;
    QStringList ranges;
    for (const Area& area : differing.first(std::min<qsizetype>(differing.size(), kNamedAreas)))
        ranges << QString::number(area.position) + "-" + QString::number(area.end() - 1);
    QString text = "Копия " + job.target + " отличается от источника, байты " + ranges.join(", ");
    if (differing.size() > kNamedAreas)
        text += " и ещё мест: " + QString::number(differing.size() - kNamedAreas);
    host_.ShowStatus(text);
}

void CopyEngine::KeepMapOfStoppedCopy() {
    map_.ConfirmUpTo(io_.DurableEnd());
    if (map_.SaveIfChanged()) return;
    host_.ShowStatus("Не могу записать карту " + map_.mapPath());
    // A second pass leaves the older map, which still names every area it wrote as failed.
    if (!map_.retrying()) CutBeforeFirstFailure();
}

void CopyEngine::CutBeforeFirstFailure() {
    const QList<Area> failed = map_.map().UnfinishedAreas();
    if (failed.isEmpty()) return;
    if (io_.OpenPartial(map_.dataPath(), kReopenForWrite))
        io_.CutOlderData(failed.first().position);
    io_.ClosePartial();
}
