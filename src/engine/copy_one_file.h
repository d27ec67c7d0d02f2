#pragma once

#include "engine/block_transfer.h"
#include "engine/copy_host.h"

#include <QString>
#include <QtGlobal>

class PendingJobStore;
struct CopyState;
struct Options;

// Copies one file block by block into a partial file (the target name + ".pt") and gives
// it the target's name only when every block is written. A copy that stops leaves the
// partial file and its pending job, and a later copy resumes it from its last whole
// block. An existing target is rewritten, resumed or skipped by the default action, the
// "for all" answer of the run, or the user's answer.
class CopyEngine {
  public:
    CopyEngine(CopyState& state, const Options& options, PendingJobStore& store, CopyHost& host);

    // The outcome shows in the status log, the job-list row, the pending-job store and
    // the state's lastError, breakFlag and errorBreak, which the copy run reads.
    void CopyOneFile(const QString& source, const QString& target, RowRef row);

  private:
    // What one call works on; size and every are the block size and refresh interval as
    // they were when the file started.
    struct FileJob {
        QString source;
        QString target;
        QString partial;
        RowRef row = kNoRow;
        bool existed = false;  // the target itself existed and now goes by the partial name
        double resumeBlocks = 0;
        double fullBlocks = 0;
        double remainder = 0;
        qint32 size = 0;
        qint32 every = 0;
    };

    // Each step returns false when the copy of this file has stopped.
    bool RefuseFolderOrSelf(const FileJob& job);
    bool OpenSource(const FileJob& job);
    bool SettleExistingTarget(FileJob& job);
    bool TakeKnownAnswer(const FileJob& job);
    bool ApplyTargetAction(FileJob& job);
    bool OpenPartialFile(const FileJob& job);
    void StartProgress(const FileJob& job);
    bool CopyFullBlocks(const FileJob& job);
    bool WaitForQuota();
    bool RefreshPoint(const FileJob& job);
    bool CopyLastBlock(const FileJob& job);
    void FinishFile(const FileJob& job);

    // The ways out that several steps share.
    void RefuseUnreadableSource(const FileJob& job);
    void StopByUser();
    void StopAfterError();

    CopyState& state_;
    const Options& options_;
    PendingJobStore& store_;
    CopyHost& host_;
    BlockTransfer io_;
};
