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
//
// The user's files are safe from the scheme itself: nothing is renamed before the answer
// is known, no rename replaces a file the answer was not about, and nothing is opened for
// writing through a link.
class CopyEngine {
  public:
    CopyEngine(CopyState& state, const Options& options, PendingJobStore& store, CopyHost& host);

    // The outcome shows in the status log, the job-list row, the pending-job store and
    // the state's lastError, breakFlag and errorBreak, which the copy run reads.
    void CopyOneFile(const QString& source, const QString& target, RowRef row);
    // Between StartRun and EndRun the files are those of one copy run: its first file
    // starts the speed limit's quota afresh and the later ones carry it on. A file copied
    // outside a run starts it afresh.
    void StartRun();
    void EndRun();

  private:
    // What one call works on; size and every are the block size and refresh interval as
    // they were when the file started.
    struct FileJob {
        QString source;
        QString target;
        QString partial;
        RowRef row = kNoRow;
        // The existing file the question is about (the target or the partial file), what
        // stands there, and whether it is the target.
        QString existing;
        platform::NameKind existingKind = platform::NameKind::Missing;
        platform::FileStamp existingStamp;
        bool targetExists = false;
        // The target the final rename may replace: the one the user chose to rewrite.
        platform::FileStamp replaceable;
        // The source as it was when its size was taken.
        platform::FileStamp sourceStamp;
        double resumeBlocks = 0;
        double fullBlocks = 0;
        double remainder = 0;
        qint32 size = 0;
        qint32 every = 0;
    };

    // Each step returns false when the copy of this file has stopped.
    bool RefuseImpossibleJob(const FileJob& job);
    bool OpenSource(FileJob& job);
    bool SettleExistingTarget(FileJob& job);
    bool TakeKnownAnswer(const FileJob& job);
    bool ApplyTargetAction(FileJob& job);
    bool AcceptResume(FileJob& job);
    bool OpenPartialFile(const FileJob& job);
    double BlocksWithData(const FileJob& job) const;
    void StartProgress(const FileJob& job);
    bool CopyFullBlocks(const FileJob& job);
    double WindowEnd(const FileJob& job, double i) const;
    bool WaitForQuota();
    bool RefreshPoint(const FileJob& job);
    bool CopyLastBlock(const FileJob& job);
    void FinishFile(const FileJob& job);
    void LeaveChangedSource(const FileJob& job);
    void GiveTargetName(const FileJob& job);

    // The ways out that several steps share.
    void RefuseForGood(const FileJob& job, const QString& status);
    void RefuseUnreadableSource(const FileJob& job);
    void RefusePartialFile(const FileJob& job);
    void StopByUser();
    void StopAfterError();

    CopyState& state_;
    const Options& options_;
    PendingJobStore& store_;
    CopyHost& host_;
    BlockTransfer io_;
    bool inRun_ = false;
    bool firstFileOfRun_ = false;
};
