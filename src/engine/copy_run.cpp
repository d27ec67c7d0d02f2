// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/copy_run.h"

#include "app/options.h"
#include "app/path_helpers.h"
#include "app/settings.h"
#include "app/status_log.h"
#include "engine/copy_state.h"
#include "jobs/job_entry.h"
#include "jobs/job_list.h"
#include "jobs/pending_job_store.h"
#include "platform/file_api.h"

#include <QStringList>
#include <algorithm>

namespace {

// Said when the user stopped the run.
const QString kStoppedText = QStringLiteral("Процесс копирования прерван!");

bool ClimbsUp(const QString& subFolder) {
    return subFolder.split('/').contains("..");
}

}  // namespace

void MakeFolderPath(const QString& path) {
    const QString levels = WithTrailingSlash(path);
    for (qsizetype i = 0; i < levels.size(); ++i) {
        if (levels[i] != '/') continue;
        const QString level = levels.left(i);
        if (!level.isEmpty()) platform::CreateFolder(level);
    }
}

JobEntry ReadJobEntry(const QString& text, const QString& targetFolder) {
    JobEntry entry;
    entry.text = text;
    const JobEntryParts parts = SplitJobEntry(text);
    entry.source = parts.source;
    if (parts.hasSubFolder) {
        entry.subFolder = parts.subFolder;
        entry.subTarget = WithTrailingSlash(targetFolder) + parts.subFolder;
        entry.leavesTargetFolder = ClimbsUp(parts.subFolder);
    }
    entry.name = FileNameOf(entry.source);
    return entry;
}

CopyRun::CopyRun(const Parts& parts)
    : state_(parts.state),
      options_(parts.options),
      store_(parts.store),
      jobs_(parts.jobs),
      log_(parts.log),
      copyHost_(parts.copyHost),
      host_(parts.runHost),
      shownHost_(parts.copyHost),
      engine_(parts.state, parts.options, parts.store, shownHost_),
      calls_(parts.state, parts.copyHost) {}

void CopyRun::Run() {
    if (options_.GameInvitations) host_.SetInvitationTimerOn(true);
    if (host_.FolderMode() && !host_.ScanFolders()) {
        host_.SetInvitationTimerOn(false);
        return;
    }
    if (inRun_) {
        // A click during one of the run's yields (also while it makes the target's folders on a
        // share that is slow to answer): the running copy stops at its next check.
        state_.breakFlag = true;
        host_.SetInvitationTimerOn(false);
        return;
    }
    inRun_ = true;
    const platform::CallsThrough through(calls_);
    const bool listShown = host_.JobListShown();
    host_.SetStatusCaption(QString());
    MakeFolderPath(host_.TargetFolderText());
    if (!listShown) host_.AddSelectedFiles();
    state_.defaultActionAll = kActionAsk;  // a "for all" answer lasts one run
    state_.damagedCopies = 0;
    if (host_.TargetFolderText().isEmpty()) host_.SetTargetFolderText(DefaultTargetFolder());
    tree_.Start(host_.TargetFolderText());
    leftOut_ = jobs_.TakeLeftOut();
    const bool foldersMade = CreateScannedFolders();
    if (!foldersMade) copyHost_.ShowStatus(kStoppedText);

    const bool started = foldersMade && CopyTickedRows();
    // The files that wait for their group are completed while their folders are open.
    engine_.CompleteGroup();
    host_.SetSpeedLimitIndicatorVisible(false);
    tree_.Finish();
    if (!started) ReportLeftOut();
    if (!leftOut_.isEmpty())
        copyHost_.ShowStatus("Не всё скопировано: пропущено при просмотре папок " +
                             QString::number(leftOut_.size()) + ", см. отчёт!");
    if (started)
        EndRun();
    else if (leftOut_.isEmpty() && foldersMade)
        host_.SetStatusCaption("Нет выбранных файлов!");
    host_.SetInvitationTimerOn(false);
    inRun_ = false;
}

bool CopyRun::CreateScannedFolders() {
    for (const QString& subFolder : jobs_.TakeScannedFolders()) {
        if (ClimbsUp(subFolder)) continue;
        const TargetTree::Reached reached = tree_.Reach(subFolder);
        if (reached.givenUp) return false;
        if (!reached.refusedAt.isEmpty()) ReportRefusedFolder(reached.refusedAt);
    }
    return true;
}

bool CopyRun::CopyTickedRows() {
    bool started = false;
    bool handledInThisPass = false;
    int i = 0;
    // The rows are counted anew every time: the list may change while the copies yield.
    for (;;) {
        if (i >= jobs_.count()) {
            // The rows of the group are removed (or unticked) before the list is looked at
            // again, so that none of them is copied twice.
            engine_.CompleteGroup();
            // A row ticked above the current one while the copies yielded is found by one
            // more pass from the top; a pass that finds nothing ends the run.
            if (!handledInThisPass) break;
            handledInThisPass = false;
            i = 0;
            continue;
        }
        if (!jobs_.isTicked(i)) {
            ++i;
            continue;
        }
        if (!started) StartRun();
        state_.breakFlag = false;
        const RowRef ref = jobs_.refAt(i);
        const RowRef next = i + 1 < jobs_.count() ? jobs_.refAt(i + 1) : kNoRow;
        const bool goOn = CopyRow(i);
        started = true;
        handledInThisPass = true;
        if (!goOn || state_.breakFlag) break;
        // The row just handled is now removed (copied) or unticked (skipped or refused); a
        // row that stays ticked has stopped the run. The rows above it were passed
        // unticked, so the next ticked row is looked for from here on: a list of many
        // rows is walked once, not from its top after every row.
        // A group completed meanwhile removed the rows above too: the row after this one
        // tells where to go on.
        const int at = jobs_.rowOf(ref);
        const int nextAt = next != kNoRow ? jobs_.rowOf(next) : -1;
        i = at >= 0 ? at + 1 : nextAt >= 0 ? nextAt : std::min(i, jobs_.count());
    }
    return started;
}

void CopyRun::StartRun() {
    log_.ReportText().clear();
    host_.dockable(true);
    host_.SetMenusEnabled(false);
    host_.ShowStopCaption();
    running_ = true;
    host_.SetAddButtonEnabled(false);
    host_.SetTargetBoxEnabled(false);
    host_.SetSpeedLimitIndicatorVisible(state_.speedLimit > 0);
    host_.SaveSettings();
    host_.SetSpeedTickOn(true);
    engine_.StartRun();
    store_.BeginRun();
    // After the report was emptied for this run: the entries its trees leave out are part
    // of it.
    ReportLeftOut();
}

void CopyRun::ReportLeftOut() {
    for (const QString& line : leftOut_) copyHost_.ShowStatus(line);
}

bool CopyRun::CopyRow(int index) {
    const RowRef ref = jobs_.refAt(index);
    const JobEntry entry = ReadJobEntry(jobs_.textAt(index), host_.TargetFolderText());
    if (entry.name.isEmpty()) {
        // No file name: nothing to copy, and nothing to say about it.
        jobs_.setTicked(index, false);
        return true;
    }
    if (entry.leavesTargetFolder) {
        engine_.CompleteGroup();  // its files are reported before this line
        copyHost_.ShowStatus("Не могу записать в " + entry.subTarget);
        jobs_.setTicked(index, false);
        return true;
    }
    return CopyEntry(entry, ref);
}

bool CopyRun::CopyEntry(const JobEntry& entry, RowRef ref) {
    // The pending job gets its target the first time a run reaches it: the target folder
    // and the file name, also for an entry that is copied into a sub-folder.
    const QString folderTarget = WithTrailingSlash(host_.TargetFolderText()) + entry.name;
    store_.RecordPendingJob(entry.text, folderTarget);
    host_.SetStatusCaption("Please wait...");
    copyHost_.Yield();
    // The entry is known by its ref, so what follows concerns this entry only. A row the
    // user removed meanwhile is no job any more: it is not copied. A row's text never
    // changes, so the target comes from the reading above.
    if (jobs_.rowOf(ref) < 0) return true;
    const QString target = TargetOf(entry, ref);
    if (target.isEmpty()) return true;
    engine_.CopyOneFile(entry.source, target, ref);
    engine_.CompleteGroupIfDue();
    store_.SaveRunChanges();
    if (state_.lastError == platform::kErrDiskFull) return false;
    state_.lastError = 0;
    return true;
}

QString CopyRun::TargetOf(const JobEntry& entry, RowRef ref) {
    if (entry.subTarget.isEmpty()) {
        shownHost_.ShowFolderAs(QString(), QString());
        return WithTrailingSlash(host_.TargetFolderText()) + entry.name;
    }
    if (tree_.ClosesFolders()) engine_.CompleteGroup();
    const TargetTree::Reached reached = tree_.Reach(entry.subFolder, entry.source);
    if (reached.givenUp) {
        // Stopped while the target did not answer: the row stays, as its pending job.
        engine_.CompleteGroup();  // its files are reported before this line
        copyHost_.ShowStatus(kStoppedText);
        return QString();
    }
    if (!reached.ok()) {
        ReportRefusedFolder(reached.refusedAt);
        copyHost_.UntickEntry(ref);
        return QString();
    }
    shownHost_.ShowFolderAs(reached.folder, entry.subTarget);
    return reached.folder + entry.name;
}

void CopyRun::ReportRefusedFolder(const QString& place) {
    engine_.CompleteGroup();  // its files are reported before this line
    copyHost_.ShowStatus("Не могу записать в " + place + ": там ссылка или не папка, пропускаем!");
}

void CopyRun::EndRun() {
    store_.EndRun();
    engine_.EndRun();
    jobs_.UpdateJobCount();
    host_.RestoreCopyCaption();
    running_ = false;
    if (!host_.JobListShown()) host_.SetAddButtonEnabled(true);
    if (jobs_.count() == 0 && !options_.LockDock) host_.dockable(false);
    host_.SetMenusEnabled(true);
    host_.SetTargetBoxEnabled(true);
    host_.SetSpeedTickOn(false);
    host_.ResetTrayTip();
    if (host_.CloseAfterRun()) host_.EndProgram();
}
