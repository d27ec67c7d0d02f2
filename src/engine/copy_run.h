// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "engine/copy_host.h"
#include "engine/copy_one_file.h"
#include "engine/file_call_runner.h"
#include "engine/shown_names_host.h"
#include "engine/target_tree.h"

#include <QString>
#include <QStringList>

class JobList;
class PendingJobStore;
class StatusLog;
struct CopyState;
struct Options;

// Creates every folder level of path, from the top down: "/out/sub" creates "/out" and
// then "/out/sub". Errors (an existing folder, a level that cannot be created) are ignored;
// a copy into a folder that is missing reports its own failure.
void MakeFolderPath(const QString& path);

// A job entry text taken apart: the source path and, for an entry with a sub-folder part
// (after the separator "  \"), the target folder of the file below targetFolder.
struct JobEntry {
    QString text;
    QString source;
    QString name;       // the source's file name; empty when the source ends with "/"
    QString subFolder;  // the sub-folder part, relative to the target folder, or ""
    QString subTarget;  // WithTrailingSlash(targetFolder) + the sub-folder part, or ""
    // The sub-folder part climbs out of the target folder (a ".." level): such an entry
    // from a directive file or a typed name must not write anywhere else.
    bool leavesTargetFolder = false;
};
JobEntry ReadJobEntry(const QString& text, const QString& targetFolder);

// What the copy run asks of the main window besides what each file's copy asks.
class CopyRunHost {
  public:
    virtual ~CopyRunHost() = default;

    // Folder mode ("Copy folders"): the run starts with the click of the Add button, which
    // scans the open folder into the job list. ScanFolders clears scanBroken, runs that
    // click and returns false when the user broke the scan off (scanBroken is set).
    virtual bool FolderMode() const = 0;
    virtual bool ScanFolders() = 0;

    // Whether the job list is shown (dock mode), and the switch between the modes.
    virtual bool JobListShown() const = 0;
    virtual void dockable(bool on) = 0;
    // The files selected in the source browser become ticked rows at the top of the list.
    virtual void AddSelectedFiles() = 0;

    // The status line's caption, without a line in the report.
    virtual void SetStatusCaption(const QString& text) = 0;
    // The target folder box.
    virtual QString TargetFolderText() const = 0;
    virtual void SetTargetFolderText(const QString& text) = 0;

    // The four top-level menus File, Actions, Options and Help.
    virtual void SetMenusEnabled(bool enabled) = 0;
    // The Copy button reads "Стоп!" while a run is on; its own caption is kept meanwhile
    // and given back by RestoreCopyCaption.
    virtual void ShowStopCaption() = 0;
    virtual void RestoreCopyCaption() = 0;
    virtual void SetAddButtonEnabled(bool enabled) = 0;
    virtual void SetTargetBoxEnabled(bool enabled) = 0;
    // The "Speed Limit" menu item beside the menus.
    virtual void SetSpeedLimitIndicatorVisible(bool visible) = 0;

    // The speed tick (500 ms) and the game invitation (10 s).
    virtual void SetSpeedTickOn(bool on) = 0;
    virtual void SetInvitationTimerOn(bool on) = 0;

    virtual void SaveSettings() = 0;
    // The tray tip reads "Ferrymax" again.
    virtual void ResetTrayTip() = 0;
    // A run started at load may close the program when it ends.
    virtual bool CloseAfterRun() const = 0;
    virtual void EndProgram() = 0;
};

// The Copy button: one pass over the job list that copies every ticked row, one file at a
// time, into the target folder. While it runs the button reads "Стоп!" and a second click
// only asks the run to stop: the file being copied stops at its next yield, keeping its
// partial file, and no further file is started.
//
// The list stays usable while the copies yield, so the run knows its current row by its
// RowRef: it copies, unticks or removes only the entry it read, whatever rows were
// removed or inserted meanwhile.
class CopyRun {
  public:
    struct Parts {
        CopyState& state;
        const Options& options;
        PendingJobStore& store;
        JobList& jobs;
        StatusLog& log;
        CopyHost& copyHost;
        CopyRunHost& runHost;
    };
    explicit CopyRun(const Parts& parts);

    // The click of the Copy button (also Enter in the target box and the start-up run).
    void Run();
    bool running() const { return running_; }
    // How many entries of the scanned trees the last run left out (JobList::AddLeftOut):
    // such a run has not copied everything.
    int leftOut() const { return int(leftOut_.size()); }

  private:
    // The empty folders of the trees scanned since the last run, below the target folder:
    // their files' copies create every other folder of a tree.
    // False when the run was stopped while the target did not answer.
    bool CreateScannedFolders();
    // Copies the ticked rows; false when there was none.
    bool CopyTickedRows();
    // The first job of the run: the window shows that a run is on.
    void StartRun();
    // Handles the ticked row at index; false when the run must end (a full disk).
    bool CopyRow(int index);
    bool CopyEntry(const JobEntry& entry, RowRef ref);
    // The target path of the entry's file, written through its folder's descriptor when it
    // has a sub-folder part; empty when a link or a non-folder stands on the way, which
    // refuses the file with a status line, or when the run was stopped while the target
    // did not answer.
    QString TargetOf(const JobEntry& entry, RowRef ref);
    // A link or a non-folder at a folder's name below the target folder: nothing below it
    // is written, and the place is named.
    void ReportRefusedFolder(const QString& place);
    void ReportLeftOut();
    void EndRun();

    CopyState& state_;
    const Options& options_;
    PendingJobStore& store_;
    JobList& jobs_;
    StatusLog& log_;
    CopyHost& copyHost_;
    CopyRunHost& host_;
    ShownNamesHost shownHost_;
    TargetTree tree_;
    CopyEngine engine_;
    // The run's file calls go through it, off the thread of the window or console.
    FileCallRunner calls_;
    bool running_ = false;
    bool inRun_ = false;  // from the start of Run to its end
    QStringList leftOut_;
};
