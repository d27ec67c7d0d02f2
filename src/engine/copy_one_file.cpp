#include "engine/copy_one_file.h"

#include "app/options.h"
#include "app/path_helpers.h"
#include "engine/clock.h"
#include "engine/copy_state.h"
#include "jobs/pending_job_store.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The progress bar is 300 pixels wide.
constexpr int kBarPixels = 300;

enum TargetAction : qint32 { kSkip = 0, kRewrite = 1, kResume = 2 };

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

// Bytes per pixel of the bar, rounded to nearest with ties to even; a file too large for
// the 32-bit field gets the largest value instead of an overflow.
qint32 BytesPerBarPixel(double sourceSize) {
    const double perPixel = std::nearbyint(sourceSize / kBarPixels);
    return qint32(std::min(perPixel, double(std::numeric_limits<qint32>::max())));
}

}  // namespace

CopyEngine::CopyEngine(CopyState& state, const Options& options, PendingJobStore& store,
                       CopyHost& host)
    : state_(state), options_(options), store_(store), host_(host), io_(state, options, host) {}

void CopyEngine::CopyOneFile(const QString& source, const QString& target, RowRef row) {
    state_.filePeakSpeed = 0;
    FileJob job;
    job.source = source;
    job.target = target;
    job.partial = target + ".pt";
    job.row = row;
    if (!RefuseFolderOrSelf(job)) return;
    job.size = state_.blockSize;
    job.every = std::max(state_.refreshInterval, qint32(1));
    state_.statusText = FileNameOf(source);
    state_.currentFileName = state_.statusText;
    host_.Yield();
    if (!OpenSource(job)) return;
    if (!SettleExistingTarget(job)) return;
    host_.ShowStatus(state_.statusText);
    job.fullBlocks = std::floor(state_.sourceSize / job.size);
    job.remainder = state_.sourceSize - double(job.size) * job.fullBlocks;
    if (!OpenPartialFile(job)) return;
    StartProgress(job);
    if (!CopyFullBlocks(job)) return;
    if (!CopyLastBlock(job)) return;
    FinishFile(job);
}

bool CopyEngine::RefuseFolderOrSelf(const FileJob& job) {
    if (platform::IsFolder(job.source)) {
        host_.ShowStatus(job.source + " папка или заблокирован, пропускаем");
        store_.RemovePendingJob(job.source);
        host_.UntickEntry(job.row);
        return false;
    }
    // File names are compared as the program always has, without regard to case, so a
    // copy that would differ only in letter case is refused as well. A target that is
    // another name of the source (a link to it) is the same file too: copying would rename
    // the user's source to the partial name and write it over itself.
    if (job.source.toLower() == job.target.toLower() ||
        platform::SameFile(job.source, job.target)) {
        host_.ShowStatus("Не могу скопировать файл сам в себя!");
        store_.RemovePendingJob(job.source);
        host_.UntickEntry(job.row);
        io_.CloseBoth();
        return false;
    }
    return true;
}

bool CopyEngine::OpenSource(const FileJob& job) {
    const qint32 probe = io_.ProbeSource(job.source);
    state_.errorBreak = false;
    state_.sourceSize = FileSizeOfHandle(state_.sourceHandle);
    if (probe < 0) return true;
    CloseHandleOf(state_.sourceHandle);
    if (probe == platform::kErrChannelBusy) {
        host_.InternalErrorExit();
        return false;
    }
    if (probe == platform::kErrAccessDenied) {
        host_.ShowStatus("Файл " + job.source + " заблокирован!");
        io_.CloseBoth();
        host_.UntickEntry(job.row);
        return false;
    }
    RefuseUnreadableSource(job);
    return false;
}

void CopyEngine::RefuseUnreadableSource(const FileJob& job) {
    host_.ShowStatus("Ошибка чтения данных " + job.source + ", пропускаем!");
    io_.CloseBoth();
    host_.UntickEntry(job.row);
}

bool CopyEngine::SettleExistingTarget(FileJob& job) {
    int found = platform::FileState(job.target);
    job.existed = found == 1;
    if (!job.existed) found = platform::FileState(job.partial);
    if (found == -2) {
        host_.ShowStatus("Не могу записать в " + job.partial);
        host_.UntickEntry(job.row);
        io_.CloseBoth();
        return false;
    }
    if (found != 1) return true;

    // A complete target becomes the partial file at once: it is then resumed, rewritten,
    // or given its name back when skipped.
    if (job.existed) platform::RenameReplacing(job.target, job.partial);
    host_.ShowStatus(job.partial + " существует!");
    state_.dialogSource = job.source;
    state_.dialogPartial = job.partial;
    state_.targetAction = kSkip;
    state_.dialogSourceSize = -1;
    state_.partialSize = -1;
    if (options_.DA != kActionAsk || state_.defaultActionAll != kActionAsk) {
        if (!TakeKnownAnswer(job)) return false;
    } else {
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
        if (job.existed) platform::RenameReplacing(job.partial, job.target);
        RefuseUnreadableSource(job);
        return false;
    }
    state_.targetAction = TargetActionFor(options_.DA, state_.defaultActionAll);
    return true;
}

bool CopyEngine::ApplyTargetAction(FileJob& job) {
    const QString name = FileNameOf(job.source);
    if (state_.targetAction == kRewrite) {
        platform::DeleteQuietly(job.partial);
        state_.statusText = "Перезаписываем " + name;
        return true;
    }
    if (state_.targetAction == kResume) {
        state_.statusText = "Докачиваем " + name;
        if (state_.dialogSourceSize < state_.partialSize) {
            host_.ShowStatus("Новый размер, пропускаем " + job.source);
            CloseHandleOf(state_.sourceHandle);
            host_.UntickEntry(job.row);
            return false;
        }
        job.resumeBlocks = std::floor(state_.partialSize / job.size);
        return true;
    }
    if (job.existed) platform::RenameReplacing(job.partial, job.target);
    state_.statusText = "Пропускаем " + name;
    CloseHandleOf(state_.sourceHandle);
    host_.UntickEntry(job.row);
    return false;
}

bool CopyEngine::OpenPartialFile(const FileJob& job) {
    if (io_.OpenPartial(job.partial, kOpenOrCreate)) return true;
    host_.ShowStatus("Не могу создать файл!");
    io_.CloseBoth();
    host_.UntickEntry(job.row);
    return false;
}

void CopyEngine::StartProgress(const FileJob& job) {
    host_.ShowProgressBar(true);
    state_.bytesPerBarPixel = BytesPerBarPixel(state_.sourceSize);
    state_.barWidth = 0;
    state_.bytesDone = double(job.size) * job.resumeBlocks;
    state_.lastTickTime = 0;
    state_.elapsedTime = 0;
    state_.quotaCounter = 0;
    state_.quotaReached = false;
    state_.tickBytes = 0;
    state_.lastTickTime = NowFixed4();
}

bool CopyEngine::CopyFullBlocks(const FileJob& job) {
    for (double i = job.resumeBlocks; i < job.fullBlocks; ++i) {
        state_.lastError = 0;
        io_.TransferBlock(double(job.size) * i + 1, job.size);
        if (state_.errorBreak) {
            StopAfterError();
            return false;
        }
        state_.tickBytes += job.size;
        state_.bytesDone += job.size;
        if (state_.speedLimit > 0) {
            state_.quotaCounter += job.size;
            if (state_.quotaCounter >= state_.speedLimit) state_.quotaReached = true;
            if (!WaitForQuota()) return false;
        }
        if (std::fmod(i, job.every) == 0 && !RefreshPoint(job)) return false;
    }
    return true;
}

// While a speed limit is set the loop yields after every block, and waits, yielding,
// until the speed tick has renewed the quota.
bool CopyEngine::WaitForQuota() {
    do {
        host_.Yield();
        if (state_.breakFlag) {
            StopByUser();
            return false;
        }
    } while (state_.quotaReached);
    return true;
}

bool CopyEngine::RefreshPoint(const FileJob& job) {
    host_.RefreshIcon(job.source + " - " + QString::number(state_.barWidth / 3) + " %");
    host_.Yield();
    if (state_.breakFlag) {
        StopByUser();
        return false;
    }
    // The blocks so far must be on the device before the copy goes on: a resume later
    // trusts every whole block below the partial file's size.
    if (!io_.ReopenPartial(job.partial)) {
        io_.StopForWriteError(state_.lastError);
        StopAfterError();
        return false;
    }
    return true;
}

bool CopyEngine::CopyLastBlock(const FileJob& job) {
    host_.SetProgressWidth(kBarPixels);
    state_.barWidth = kBarPixels;
    state_.lastError = 0;
    state_.bytesDone += job.remainder;
    if (job.remainder > 0) {
        io_.TransferBlock(double(job.size) * job.fullBlocks + 1, qint32(job.remainder));
    }
    if (state_.lastError == platform::kErrDiskFull) {
        host_.ShowStatus("Ошибка записи! Диск переполнен!");
        io_.CloseBoth();
        return false;
    }
    if (state_.errorBreak) {
        StopAfterError();
        return false;
    }
    return true;
}

void CopyEngine::FinishFile(const FileJob& job) {
    host_.ShowProgressBar(false);
    host_.SetProgressWidth(0);
    state_.barWidth = 0;
    // The file ends where the source ends, whatever an older partial file held beyond
    // it, and its data is on the device before it takes the target's name.
    platform::Seek(state_.targetHandle, qint64(state_.sourceSize));
    const int cutError = platform::SetEndOfFile(state_.targetHandle);
    const int flushError = io_.CloseBoth();
    state_.bytesDone = 0;
    if (cutError != platform::kErrNone || flushError != platform::kErrNone) {
        io_.StopForWriteError(cutError != platform::kErrNone ? cutError : flushError);
        return;
    }
    platform::RenameReplacing(job.partial, job.target);
    if (platform::FileState(job.partial) == 1) {
        // The target name is held by another program or cannot be written: the data
        // stays in the partial file and the job stays pending.
        host_.ShowStatus("Не могу записать в " + job.target);
        host_.UntickEntry(job.row);
        return;
    }
    host_.RemoveEntry(job.row);
    host_.ShowStatus("Файл скопирован!");
    store_.RemovePendingJob(job.source);
    host_.OfferTopFile(state_.currentFileName, state_.filePeakSpeed);
    state_.filePeakSpeed = 0;
}

void CopyEngine::StopByUser() {
    host_.ShowProgressBar(false);
    host_.ShowStatus("Процесс копирования прерван!");
    io_.CloseBoth();
}

void CopyEngine::StopAfterError() {
    host_.ShowProgressBar(false);
    io_.CloseBoth();
}
