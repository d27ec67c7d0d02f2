// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/copy_one_file.h"

#include "app/options.h"
#include "app/path_helpers.h"
#include "engine/clock.h"
#include "engine/copy_state.h"
#include "engine/verify_copy.h"
#include "jobs/pending_job_store.h"
#include "platform/call_runner.h"
#include "platform/error_reasons.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The progress bar is 300 pixels wide.
constexpr int kBarPixels = 300;

// How long the copy waits for a lagging device between two yields.
constexpr auto kFlushWaitSlice = std::chrono::milliseconds(50);

enum TargetAction : qint32 { kSkip = 0, kRewrite = 1, kResume = 2 };

// Where reads start failing the copy gets out of the bad place quickly, as GNU ddrescue's
// copying does: it skips ahead, by 64 KiB first and twice as far each time the read after a
// skip fails again, up to a hundredth of the file (at most 1 GiB); a window that reads well
// starts the skips afresh. The data beyond the bad place is copied before the copy comes
// back to it.
struct SkipAhead {
    SkipAhead(qint32 blockSize, qint64 fileSize)
        : first(std::max<qint64>(1, (64 << 10) / blockSize)),
          largest(std::max(first, std::min<qint64>(fileSize / 100, qint64(1) << 30) / blockSize)),
          next(first) {}

    // After a window that was read: failed tells whether its read failed, end is the block
    // after it.
    void After(bool failed, double end) {
        if (!failed) {
            next = first;
            return;
        }
        until = end + double(next);
        next = std::min(next * 2, largest);
    }

    const qint64 first;
    const qint64 largest;
    qint64 next;
    double until = -1;  // the first block after the skipped place
};

// What a known answer (the default action, else the run's "for all" answer) means.
qint32 TargetActionFor(qint16 defaultAction, qint16 defaultActionAll) {
    const qint16 action = defaultAction != kActionAsk ? defaultAction : defaultActionAll;
    switch (action) {
        case kActionRewrite:
            return kRewrite;
        case kActionResume:
            return kResume;
        default:
            return kSkip;
    }
}

// Why an open of path was refused, for the end of its report line: a lock held by another
// open is named as such, as a second copy of the same file meets it.
QString Because(int error, const QString& path) {
    if (error == platform::kErrNone) return QString();
    const bool held = error == platform::kErrAccessDenied && platform::IsLockedElsewhere(path);
    return " (" + (held ? QStringLiteral("файл занят другой копией") : platform::ReasonOf(error)) +
           ")";
}

// Bytes per pixel of the bar, rounded to nearest with ties to even; a file too large for
// the 32-bit field gets the largest value instead of an overflow.
qint32 BytesPerBarPixel(double sourceSize) {
    const double perPixel = std::nearbyint(sourceSize / kBarPixels);
    return qint32(std::min(perPixel, double(std::numeric_limits<qint32>::max())));
}

}  // namespace

CopyEngine::CopyEngine(CopyState& state, const Options& options, PendingJobStore& store,
                       CopyHost& host)
    : state_(state),
      options_(options),
      store_(store),
      host_(host),
      io_(state, options, host),
      group_(state, store, host) {}

void CopyEngine::CopyOneFile(const QString& source, const QString& target, RowRef row) {
    state_.filePeakSpeed = 0;
    groupNameLast_ = false;
    FileJob job;
    job.source = source;
    job.target = target;
    job.partial = target + ".pt";
    job.row = row;
    if (!RefuseImpossibleJob(job)) return;
    job.size = state_.blockSize;
    job.every = std::max(state_.refreshInterval, qint32(1));
    state_.statusText = FileNameOf(source);
    state_.currentFileName = state_.statusText;
    host_.Yield();
    if (!OpenSource(job)) return;
    if (!SettleExistingTarget(job)) return;
    // A file of more than a flush's worth of data would keep the files that wait for their
    // group unreported (and unflushed) for its whole copy: they are completed before it.
    if (state_.sourceSize > double(BlockTransfer::kFlushBytes)) CompleteGroup();
    host_.ShowStatus(state_.statusText);
    if (job.secondPass) {
        RunSecondPass(job);
        return;
    }
    job.fullBlocks = std::floor(state_.sourceSize / job.size);
    job.remainder = state_.sourceSize - double(job.size) * job.fullBlocks;
    if (!OpenPartialFile(job)) return;
    job.resumeBlocks = BlocksWithData(job);
    if (!StartMap(job)) return;
    if (!io_.CutOlderData(qint64(job.resumeBlocks) * job.size)) {
        io_.StopForWriteError(state_.lastError);
        io_.CloseBoth();
        return;
    }
    StartProgress(job);
    if (!CopyFullBlocks(job)) return;
    if (!CopyLastBlock(job)) return;
    if (!ComeBackToFailures(job)) return;
    FinishFile(job);
}

// The jobs that can never be copied, whatever the target folder holds. They lose their
// pending job too: no partial file of theirs can exist, so a later run has nothing to
// resume and would only fail again.
bool CopyEngine::RefuseImpossibleJob(const FileJob& job) {
    if (platform::IsFolder(job.source)) {
        RefuseForGood(job, job.source + " папка или заблокирован, пропускаем");
        return false;
    }
    // A name is its exact bytes: "Report.txt" and "report.txt" are two files. The same
    // file under another name (a link, a hard link, a dot path, a folder on a file system
    // that ignores letter case) is found by its identity; copying would write the user's
    // source over itself.
    if (job.source == job.target || platform::SameFile(job.source, job.target)) {
        RefuseForGood(job, "Не могу скопировать файл сам в себя!");
        return false;
    }
    // A name that fits but leaves no room for ".pt" (253 to 255 bytes where names have 255).
    if (!platform::NameFits(job.partial)) {
        RefuseForGood(job, "Слишком длинное имя файла, пропускаем " + job.source);
        return false;
    }
    return true;
}

void CopyEngine::RefuseForGood(const FileJob& job, const QString& status) {
    host_.ShowStatus(status);
    store_.RemovePendingJob(job.source);
    host_.UntickEntry(job.row);
    io_.CloseBoth();
}

bool CopyEngine::OpenSource(FileJob& job) {
    const qint32 probe = io_.ProbeSource(job.source);
    state_.errorBreak = false;
    // One look gives the size that is copied and the stamp that tells, before the final
    // rename, whether anybody wrote into the source meanwhile (no lock keeps a writer out).
    job.sourceStamp = io_.OpenedSourceStamp();
    state_.sourceSize = double(job.sourceStamp.size);
    io_.WatchSource(job.source, job.sourceStamp);
    if (probe < 0) return true;
    CloseHandleOf(state_.sourceHandle);
    if (probe == platform::kErrChannelBusy) {
        host_.InternalErrorExit();
        return false;
    }
    if (probe == platform::kErrAccessDenied) {
        host_.ShowFailure("Файл " + job.source + " заблокирован!", Because(probe, job.source));
        io_.CloseBoth();
        host_.UntickEntry(job.row);
        return false;
    }
    // A missing file, a pipe, socket or device, a dangling link or a loop of links.
    RefuseUnreadableSource(job, probe > 0 ? probe : io_.SourceOpenError());
    return false;
}

void CopyEngine::RefuseUnreadableSource(const FileJob& job, int error) {
    host_.ShowFailure("Ошибка чтения данных " + job.source + ", пропускаем!",
                      Because(error, job.source));
    io_.CloseBoth();
    host_.UntickEntry(job.row);
}

namespace {

// Anything at a name but a folder is an existing file: a link (whatever it points at), a
// pipe or a device is asked about like a file, and never written through.
bool IsExistingFile(platform::NameKind kind) {
    using platform::NameKind;
    return kind == NameKind::Regular || kind == NameKind::Link || kind == NameKind::Special;
}

}  // namespace

bool CopyEngine::SettleExistingTarget(FileJob& job) {
    using platform::NameKind;
    const NameKind targetKind = platform::KindOfName(job.target);
    const NameKind partialKind = platform::KindOfName(job.partial);
    if (targetKind == NameKind::Unreachable || partialKind == NameKind::Unreachable) {
        host_.ShowStatus("Не могу записать в " + job.partial);
        host_.UntickEntry(job.row);
        io_.CloseBoth();
        return false;
    }
    job.targetExists = IsExistingFile(targetKind);
    const bool partialExists = IsExistingFile(partialKind);
    if (!job.targetExists && !partialExists) return true;
    if (job.targetExists && partialExists) {
        // Whose file the partial name holds cannot be told (".pt" is a common extension),
        // and any answer but "skip" would take it or the target: both stay as they are.
        host_.ShowStatus(job.target + " и " + job.partial + " уже существуют, пропускаем!");
        host_.UntickEntry(job.row);
        io_.CloseBoth();
        return false;
    }
    // The question is about the file that is there, under its own name: nothing is moved
    // before the answer is known, so a run that ends while the question waits leaves every
    // name as it was.
    job.existing = job.targetExists ? job.target : job.partial;
    job.existingKind = job.targetExists ? targetKind : partialKind;
    job.existingStamp = platform::StampOfName(job.existing);
    if (options_.DA == kActionUpdate && IsUpToDate(job)) {
        LeaveAsDone(job, "Без изменений " + FileNameOf(job.source));
        return false;
    }
    host_.ShowStatus(job.existing + " существует!");
    state_.dialogSource = job.source;
    state_.dialogPartial = job.existing;
    state_.targetAction = kSkip;
    state_.dialogSourceSize = -1;
    state_.partialSize = -1;
    if (options_.DA != kActionAsk || state_.defaultActionAll != kActionAsk) {
        if (!TakeKnownAnswer(job)) return false;
    } else {
        CompleteGroup();
        host_.AskExistingTarget(state_);
    }
    return ApplyTargetAction(job);
}

bool CopyEngine::TakeKnownAnswer(const FileJob& job) {
    CloseHandleOf(state_.sourceHandle);
    MeasureForResume(state_);
    if (!io_.OpenSourceExclusive(job.source)) {
        // The source went away or was taken by another program while it was closed for
        // the measurement: never go on without it.
        RefuseUnreadableSource(job, io_.SourceOpenError());
        return false;
    }
    state_.targetAction = options_.DA == kActionUpdate
                              ? UpdateActionFor(job)
                              : TargetActionFor(options_.DA, state_.defaultActionAll);
    return true;
}

// Times are kept on every copy, so a complete target with the source's size and
// modification time is this source's copy. One with a map beside it holds zero-filled
// blocks, which a resume tries to read again.
bool CopyEngine::IsUpToDate(const FileJob& job) const {
    return job.targetExists && job.existingKind == platform::NameKind::Regular &&
           job.existingStamp.size == job.sourceStamp.size &&
           job.existingStamp.modified == job.sourceStamp.modified &&
           platform::KindOfName(CopyMap::MapPathOf(job.target)) == platform::NameKind::Missing;
}

// In update mode a target that is not up to date is copied anew; a partial file, or a
// damaged copy with its map, is resumed.
qint32 CopyEngine::UpdateActionFor(const FileJob& job) const {
    const bool damaged =
        platform::KindOfName(CopyMap::MapPathOf(job.target)) != platform::NameKind::Missing;
    return job.targetExists && !damaged ? kRewrite : kResume;
}

// A file left as it is that counts as copied: its row and its pending job go.
void CopyEngine::LeaveAsDone(const FileJob& job, const QString& status) {
    host_.ShowStatus(status);
    io_.CloseBoth();
    store_.RemovePendingJob(job.source);
    host_.RemoveEntry(job.row);
}

bool CopyEngine::ApplyTargetAction(FileJob& job) {
    const QString name = FileNameOf(job.source);
    if (state_.targetAction == kRewrite) {
        state_.statusText = "Перезаписываем " + name;
        // An existing target stays whole until the new copy is complete, and then the final
        // rename replaces it: that file, and no other. A lone partial file (or whatever
        // stands at its name, a link itself and not its destination) goes now.
        if (job.targetExists) {
            job.replaceable = job.existingStamp;
        } else {
            platform::DeleteQuietly(job.partial);
        }
        return true;
    }
    if (state_.targetAction == kResume) {
        state_.statusText = "Докачиваем " + name;
        job.resume = true;
        return AcceptResume(job);
    }
    state_.statusText = "Пропускаем " + name;
    if (job.targetExists && host_.SkippedTargetIsDone()) {
        LeaveAsDone(job, state_.statusText + ": " + job.target + " уже есть");
        return false;
    }
    CloseHandleOf(state_.sourceHandle);
    host_.UntickEntry(job.row);
    return false;
}

// In update mode a resume that is refused becomes a rewrite.
bool CopyEngine::RewriteInstead(FileJob& job) {
    if (options_.DA != kActionUpdate) return false;
    state_.targetAction = kRewrite;
    job.resume = false;
    return ApplyTargetAction(job);
}

// A source changed after the existing file was last written: the blocks below the resume
// point may hold its old bytes, which the check of the last block cannot see (a file
// changed in the middle keeps its size). A time the file system does not keep (0) tells
// nothing.
bool CopyEngine::SourceChangedSince(const FileJob& job) const {
    return job.existingStamp.changed > 0 && job.sourceStamp.changed > job.existingStamp.changed;
}

void CopyEngine::RefuseResumeBeforeOpen(const FileJob& job, const QString& status) {
    host_.ShowStatus(status);
    CloseHandleOf(state_.sourceHandle);
    host_.UntickEntry(job.row);
}

bool CopyEngine::AcceptResume(FileJob& job) {
    // Only a regular file is continued: a link is never written through.
    if (job.existingKind != platform::NameKind::Regular) {
        if (RewriteInstead(job)) return true;
        RefusePartialFile(job, job.existingKind == platform::NameKind::Link
                                   ? platform::kErrIsLink
                                   : platform::kErrNotRegularFile);
        return false;
    }
    if (SourceChangedSince(job)) {
        if (RewriteInstead(job)) return true;
        RefuseResumeBeforeOpen(job, "Файл " + job.source + " изменился после записи " +
                                        job.existing + ", пропускаем!");
        return false;
    }
    if (state_.dialogSourceSize < state_.partialSize) {
        if (RewriteInstead(job)) return true;
        RefuseResumeBeforeOpen(job, "Новый размер, пропускаем " + job.source);
        return false;
    }
    job.resumeBlocks = std::floor(state_.partialSize / job.size);
    TakeFoundMap(job);
    return true;
}

// The map of an earlier copy: a resume goes on from its first byte never tried, and a
// complete file whose map says every byte was tried gets a second pass over the failed
// areas. A map that does not describe this copy is ignored, and the resume rule decides.
void CopyEngine::TakeFoundMap(FileJob& job) {
    const QString other = job.targetExists ? job.partial : job.target;
    const MapReadResult found =
        CopyMap::Find(job.existing, other, qint64(state_.sourceSize), &job.foundMapPath);
    if (found.problem == MapProblem::Missing) return;
    if (!found.ok()) {
        host_.ShowStatus("Карта " + job.foundMapPath + " не принята: " + found.Reason());
        return;
    }
    job.foundMap = found.map;
    // A file as large as the source is gone over in place, where its map says it is not
    // copied; a shorter one is continued from its end first. Either way the areas of the map
    // that were skipped, failed or never tried are read again by the rescue passes.
    job.secondPass = state_.partialSize == state_.sourceSize;
}

bool CopyEngine::OpenPartialFile(const FileJob& job) {
    // A complete target that is resumed becomes the partial file only now, never in place
    // of another file, and gets its name back when the partial file cannot be opened.
    const bool moveTarget = job.targetExists && state_.targetAction == kResume;
    const int moved =
        moveTarget ? platform::RenameNoReplace(job.target, job.partial) : platform::kErrNone;
    if (moved != platform::kErrNone) {
        RefusePartialFile(job, moved);
        return false;
    }
    const int opened = io_.OpenPartialWithError(job.partial, kOpenOrCreate);
    if (opened == platform::kErrNone) return true;
    RefusePartialFile(job, opened);
    if (moveTarget) platform::RenameNoReplace(job.partial, job.target);
    return false;
}

void CopyEngine::RefusePartialFile(const FileJob& job, int error) {
    // A second pass writes into the existing file itself.
    const QString& path = job.secondPass ? job.existing : job.partial;
    host_.ShowFailure("Не могу создать файл!", " " + path + Because(error, path));
    io_.CloseBoth();
    host_.UntickEntry(job.row);
}

// A resume continues after the last whole block the partial file really holds. After a
// power cut, the file system may have recorded a size over blocks whose data never reached
// the device. ext4 records the larger size when it starts writing the data back, and marks
// the new blocks written only once that has ended, in a later journal commit: until then
// they are unwritten blocks. btrfs (in its default "no holes" format) records the size the
// file has in memory whenever some of its data has been written back, also over data still
// on its way, which is then a hole. Both read as zeros; the resume starts at the first.
double CopyEngine::BlocksWithData(const FileJob& job) const {
    if (job.resumeBlocks <= 0) return job.resumeBlocks;
    const qint64 unwritten = platform::FirstUnwrittenOffset(state_.targetHandle);
    if (unwritten < 0) return job.resumeBlocks;
    return std::min(job.resumeBlocks, std::floor(double(unwritten) / job.size));
}

// The map of the copy; a resume first makes sure that the partial file is a copy of this
// source: one block's read, before anything is written.
bool CopyEngine::StartMap(FileJob& job) {
    map_.Start(job.source, job.target, job.partial, qint64(state_.sourceSize));
    if (!job.resume) return true;
    const qint64 resumePoint = qint64(job.resumeBlocks) * job.size;
    if (!ResumesThisSource(job, resumePoint)) return false;
    if (job.resume) map_.Resume(resumePoint, job.foundMap, job.foundMapPath);
    return true;
}

// In update mode a partial file that is no copy of this source is written anew from its
// first block, in place. A second pass writes into a complete target only where its map
// says, so a target that is not this source's copy is left to the refusal.
bool CopyEngine::RewriteOpenPartial(FileJob& job) {
    if (options_.DA != kActionUpdate || job.secondPass) return false;
    state_.targetAction = kRewrite;
    job.resume = false;
    job.resumeBlocks = 0;
    job.foundMap.reset();
    state_.statusText = "Перезаписываем " + FileNameOf(job.source);
    host_.ShowStatus(state_.statusText);
    return true;
}

bool CopyEngine::ResumesThisSource(FileJob& job, qint64 resumePoint) {
    // A partial file open for appending only is read through an open of its own.
    platform::OpenResult reader;
    if (io_.AppendOnly()) reader = platform::OpenReaderOf(state_.targetHandle);
    const ResumeCheck check = CheckResumePoint(
        state_.sourceHandle, io_.AppendOnly() ? reader.handle : state_.targetHandle, resumePoint,
        job.size, job.foundMap ? &*job.foundMap : nullptr);
    platform::CloseFile(reader.handle);
    switch (check) {
        case ResumeCheck::Matches:
        // A block that does not read now cannot tell; the resume goes on as sizes say.
        case ResumeCheck::SourceUnreadable:
            return true;
        case ResumeCheck::Differs:
            if (RewriteOpenPartial(job)) return true;
            RefuseResume(
                job, "Файл " + job.existing + " не совпадает с " + job.source + ", пропускаем!");
            return false;
        case ResumeCheck::PartialUnreadable:
            if (RewriteOpenPartial(job)) return true;
            RefuseResume(job, "Ошибка чтения данных " + job.existing + ", пропускаем!");
            return false;
    }
    return false;
}

// The existing file stays as it was, under its own name, for the user to rewrite or move.
void CopyEngine::RefuseResume(const FileJob& job, const QString& status) {
    host_.ShowStatus(status);
    io_.CloseBoth();
    if (job.targetExists && !job.secondPass) platform::RenameNoReplace(job.partial, job.target);
    host_.UntickEntry(job.row);
}

void CopyEngine::StartRun() {
    inRun_ = true;
    firstFileOfRun_ = true;
}

void CopyEngine::EndRun() {
    CompleteGroup();
    inRun_ = false;
}

void CopyEngine::StartProgress(const FileJob& job) {
    host_.ShowProgressBar(true);
    state_.bytesPerBarPixel = BytesPerBarPixel(state_.sourceSize);
    state_.barWidth = 0;
    state_.bytesDone = double(job.size) * job.resumeBlocks;
    state_.lastTickTime = 0;
    state_.elapsedTime = 0;
    // The quota of the speed limit is a budget per tick of the whole run: a run's first file
    // starts it, the later ones carry it on, so that a run of files each smaller than one
    // tick's quota is held to the limit too. The speed figure is each file's own.
    if (!inRun_ || firstFileOfRun_) {
        state_.quotaCounter = 0;
        state_.quotaReached = false;
        firstFileOfRun_ = false;
    }
    state_.tickBytes = 0;
    state_.lastTickTime = NowFixed4();
}

bool CopyEngine::CopyFullBlocks(const FileJob& job) {
    SkipAhead skip(job.size, qint64(state_.sourceSize));
    for (double i = job.resumeBlocks; i < job.fullBlocks;) {
        const bool skipping = i < skip.until;
        const double last =
            skipping ? std::min(WindowEnd(job, i), skip.until - 1) : WindowEnd(job, i);
        const qint64 count = qint64(last - i) + 1;
        const double position = double(job.size) * i + 1;
        state_.lastError = 0;
        WindowOutcome outcome;
        if (skipping) {
            // Marked not tried before the zeros are written, so that no map saved after them
            // claims them.
            map_.RecordSkipped(qint64(position) - 1, count * job.size);
            io_.SkipWindow(position, count, job.size);
        } else {
            outcome = io_.TransferWindow(position, count, job.size);
        }
        if (state_.lastError == platform::kErrGivenUp) {
            StopByUser();
            return false;
        }
        const bool failed = outcome.failedFrom >= 0;
        if (failed) {
            const qint64 end = qint64(position) - 1 + count * job.size;
            map_.RecordFailedRead(outcome.failedFrom, outcome.failedEnd - outcome.failedFrom);
            if (outcome.failedEnd < end)
                map_.RecordSkipped(outcome.failedEnd, end - outcome.failedEnd);
        }
        if (state_.errorBreak) {
            StopAfterError();
            return false;
        }
        if (!skipping) skip.After(failed, last + 1);
        // A window that ends at a refresh point has its map saved there.
        const bool refresh = std::fmod(last, job.every) == 0;
        if (failed && !refresh && !SaveMapWhenDue()) return false;
        if (!CountTransfer(double(job.size) * double(count), qint32(count * job.size))) {
            StopByUser();
            return false;
        }
        if (refresh && !RefreshPoint(job)) return false;
        i = last + 1;
    }
    return true;
}

// The last block of the window that starts at block i: the next refresh point, or the last
// full block. While a speed limit is set, the window ends too with the block that uses up
// the quota of the tick: the smallest whole number of blocks that reaches it, at least one,
// as many as block by block would pass before the loop waits for the next tick.
double CopyEngine::WindowEnd(const FileJob& job, double i) const {
    const double refresh = std::ceil(i / job.every) * job.every;
    double last = std::min(refresh, job.fullBlocks - 1);
    if (state_.speedLimit > 0) {
        const double quotaLeft = double(state_.speedLimit) - double(state_.quotaCounter);
        last = std::min(last, i + std::max(std::ceil(quotaLeft / job.size), 1.0) - 1);
    }
    return last;
}

bool CopyEngine::CountTransfer(double bytes, qint32 quotaBytes) {
    state_.tickBytes += bytes;
    state_.bytesDone += bytes;
    if (state_.speedLimit <= 0) return true;
    state_.quotaCounter += quotaBytes;
    if (state_.quotaCounter >= state_.speedLimit) state_.quotaReached = true;
    return WaitForQuota();
}

// While a speed limit is set the loop yields after every block, and waits, yielding,
// until the speed tick has renewed the quota.
bool CopyEngine::WaitForQuota() {
    do {
        host_.Yield();
        if (state_.breakFlag) return false;
    } while (state_.quotaReached);
    return true;
}

bool CopyEngine::YieldAtRefreshPoint(const FileJob& job) {
    host_.RefreshIcon(job.source + " - " + QString::number(state_.barWidth / 3) + " %");
    host_.Yield();
    if (state_.breakFlag) return false;
    store_.SaveRunChanges();
    return true;
}

bool CopyEngine::RefreshPoint(const FileJob& job) {
    // The map first: the program may end during the yield (the window closed), and the
    // partial file's zero-filled blocks must not pass for data then.
    if (!SaveMapWhenDue()) return false;
    if (!YieldAtRefreshPoint(job)) {
        StopByUser();
        return false;
    }
    // The blocks so far reach the device behind the copy: a resume later trusts every
    // whole block below the partial file's size. When the device lags, the copy waits for
    // it, and the window, the speed tick and Stop go on meanwhile.
    while (!io_.WaitForFlushRoom(kFlushWaitSlice)) {
        host_.Yield();
        if (state_.breakFlag) {
            StopByUser();
            return false;
        }
    }
    if (!io_.ReopenPartial(job.partial)) {
        io_.StopForWriteError(state_.lastError);
        StopAfterError();
        return false;
    }
    return true;
}

// Called at once after a block was zero-filled, before the next yield (the program may end
// there) and before any flush puts those zeros on the device: a resume must not trust them
// then. The map claims copied only what earlier flushes put there, and its file is written
// when it would otherwise hold less than it must (the first failure, or an older map that
// claims a place now failed); a map file that only claims less waits for the next save. A
// copy that cannot keep its map stops.
bool CopyEngine::SaveMapWhenDue() {
    map_.ConfirmUpTo(io_.DurableEnd());
    if (map_.SaveWhenDue()) return true;
    io_.StopForWriteError(platform::kErrAccessDenied);
    StopAfterError();
    return false;
}

bool CopyEngine::CopyLastBlock(const FileJob& job) {
    host_.SetProgressWidth(kBarPixels);
    state_.barWidth = kBarPixels;
    state_.lastError = 0;
    state_.bytesDone += job.remainder;
    const double position = double(job.size) * job.fullBlocks + 1;
    // A source that is gone left the block unwritten: it stays untried.
    const bool transferred =
        job.remainder <= 0 || io_.TransferBlock(position, qint32(job.remainder));
    if (state_.lastError == platform::kErrGivenUp) {
        StopByUser();
        return false;
    }
    const bool zeroFilled = !transferred && !io_.SourceGone();
    if (zeroFilled) map_.RecordFailedRead(qint64(position) - 1, qint64(job.remainder));
    if (state_.lastError == platform::kErrDiskFull) {
        host_.ShowStatus("Ошибка записи! Диск переполнен!");
        io_.CloseBoth();
        KeepMapOfStoppedCopy();
        return false;
    }
    if (state_.errorBreak) {
        StopAfterError();
        return false;
    }
    return !zeroFilled || SaveMapWhenDue();
}

void CopyEngine::FinishFile(const FileJob& job) {
    host_.ShowProgressBar(false);
    host_.SetProgressWidth(0);
    state_.barWidth = 0;
    // The file ends where the source ends, whatever an older partial file held beyond
    // it, and its data is on the device before it takes the target's name.
    const qint64 end = qint64(state_.sourceSize);
    int cutError = platform::kErrNone;
    if (platform::SizeOfHandle(state_.targetHandle) > end) {
        platform::Seek(state_.targetHandle, end);
        cutError = platform::SetEndOfFile(state_.targetHandle);
    }
    switch (io_.LookAtSourceAtEnd(end)) {
        case BlockTransfer::SourceLook::Same:
            break;
        case BlockTransfer::SourceLook::Changed:
            LeaveChangedSource(job);
            return;
        case BlockTransfer::SourceLook::Gone:
            // Every block was read: the partial file and its map wait for a resume.
            io_.DropUnsureTail();
            io_.StopForGoneSource(platform::kErrNotReady);
            StopAfterError();
            return;
    }
    // After the last change of the data, so that the time stays the source's. A file
    // system that keeps no modes or times (FAT) does not make the copy fail.
    platform::TakeModeAndTime(state_.targetHandle, state_.sourceHandle);
    // The name must still hold this file: a link or another file put there while the copy
    // yielded must not get the target's name.
    if (cutError == platform::kErrNone) cutError = io_.PartialNameError(job.partial);
    if (cutError == platform::kErrNone && JoinsGroup(job)) {
        CloseIntoGroup(job);
        return;
    }
    // The source stays open for the read-back check.
    const int flushError = io_.ClosePartial();
    state_.bytesDone = 0;
    if (cutError != platform::kErrNone || flushError != platform::kErrNone) {
        CloseHandleOf(state_.sourceHandle);
        io_.StopForWriteError(cutError != platform::kErrNone ? cutError : flushError);
        KeepMapOfStoppedCopy();
        return;
    }
    map_.ConfirmUpTo(end);
    const Check check = options_.Verify ? VerifyWritten(job, job.partial, map_.map()) : Check::Done;
    if (check == Check::SourceChanged) {
        io_.OpenPartial(job.partial, kReopenForWrite);
        LeaveChangedSource(job);
        return;
    }
    CloseHandleOf(state_.sourceHandle);
    if (check != Check::Done) {
        KeepMapOfStoppedCopy();
        return;
    }
    CompleteFile(job, job.partial);
}

// A source written while it was copied gives a file that is neither its old nor its new
// content, so it never takes the target's name. Its blocks are dropped as well: a later
// resume trusts every whole block of the partial file, and these may mix both contents.
// The emptied partial file and the job stay, and the next copy starts at the first block.
void CopyEngine::LeaveChangedSource(const FileJob& job) {
    platform::Seek(state_.targetHandle, 0);
    platform::SetEndOfFile(state_.targetHandle);
    io_.CloseBoth();
    map_.RemoveFile();
    state_.bytesDone = 0;
    ReportChangedSource(job);
}

void CopyEngine::ReportChangedSource(const FileJob& job) {
    host_.ShowStatus("Файл " + job.source +
                     " изменился во время копирования, оставлен недокопированным!");
    host_.UntickEntry(job.row);
}

void CopyEngine::CompleteFile(const FileJob& job, const QString& dataPath) {
    // A copy whose map cannot be kept beside it stays partial, its job pending.
    if (!map_.SaveIfChanged()) {
        KeepMapOfStoppedCopy();
        host_.UntickEntry(job.row);
        return;
    }
    if (!map_.MoveToTarget(job.target)) {
        host_.ShowStatus("Не могу записать карту " + CopyMap::MapPathOf(job.target));
        host_.UntickEntry(job.row);
        return;
    }
    // The rename replaces a target only when it is the very file the user chose to
    // rewrite. A file that took the target's name meanwhile stays, the data waits in the
    // partial file and the job stays pending.
    if (dataPath != job.target &&
        platform::RenameOnto(dataPath, job.target, job.replaceable) != platform::kErrNone) {
        map_.MoveBack();
        host_.ShowStatus("Не могу записать в " + job.target);
        host_.UntickEntry(job.row);
        return;
    }
    map_.TargetNamed(job.target);
    // The new name reaches the device before the file is reported copied: a power cut
    // after "Файл скопирован!" (or a medium pulled out then) must not bring the copy back
    // under its partial name once its pending job is gone.
    if (dataPath != job.target &&
        platform::FlushFolder(QFileInfo(job.target).absolutePath()) != platform::kErrNone) {
        host_.ShowStatus("Не могу записать в " + job.target);
        host_.UntickEntry(job.row);
        return;
    }
    ReportCopied(job);
}

bool CopyEngine::JoinsGroup(const FileJob& job) const {
    return inRun_ && !options_.Verify && !job.resume && !job.secondPass && !job.targetExists &&
           !map_.HasFailures() &&
           platform::KindOfName(CopyMap::MapPathOf(job.target)) == platform::NameKind::Missing;
}

void CopyEngine::CloseIntoGroup(const FileJob& job) {
    const std::uint64_t device = io_.PartialId().device;
    const int closeError = io_.ClosePartialUnflushed();
    CloseHandleOf(state_.sourceHandle);
    state_.bytesDone = 0;
    if (closeError != platform::kErrNone) {
        io_.StopForWriteError(closeError);
        KeepMapOfStoppedCopy();
        return;
    }
    map_.RemoveFile();
    group_.Add({job.source, job.partial, job.target, device, job.replaceable, job.row,
                state_.currentFileName, state_.filePeakSpeed});
    state_.filePeakSpeed = 0;
    groupNameLast_ = true;
}

void CopyEngine::CompleteGroupIfDue() {
    // Lines reported for an earlier group come after the name of this group's last file.
    if (group_.ReportIfEnded()) groupNameLast_ = false;
    if (!group_.Due()) return;
    group_.CompleteBehind();
    groupNameLast_ = false;
}

void CopyEngine::CompleteGroup() {
    group_.Complete(groupNameLast_);
    groupNameLast_ = false;
}

void CopyEngine::ReportCopied(const FileJob& job) {
    host_.RemoveEntry(job.row);
    QString status = "Файл скопирован!";
    if (map_.HasFailures()) {
        const RescueMap& map = map_.map();
        // Counted in sectors, as the passes read what failed and ddrescuelog lists it: the
        // count and the bytes tell the same loss at every block size.
        constexpr qint64 kSector = 512;
        const QString count = QString::number(map.BadBlocks(kSector)) + " (" +
                              QString::number(map.BadBytes()) + " байт)";
        host_.ShowStatus("Нечитаемые блоки в " + job.target + ": " + count + ", карта " +
                         CopyMap::MapPathOf(job.target));
        status += " Нечитаемых блоков: " + count;
        ++state_.damagedCopies;
    }
    host_.ShowStatus(status);
    store_.RemovePendingJob(job.source);
    host_.OfferTopFile(state_.currentFileName, state_.filePeakSpeed);
    state_.filePeakSpeed = 0;
}

void CopyEngine::StopByUser() {
    host_.ShowProgressBar(false);
    host_.ShowStatus("Процесс копирования прерван!");
    io_.CloseBoth();
    KeepMapOfStoppedCopy();
}

void CopyEngine::StopAfterError() {
    host_.ShowProgressBar(false);
    io_.CloseBoth();
    KeepMapOfStoppedCopy();
}
