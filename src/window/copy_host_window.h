// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "engine/copy_host.h"
#include "engine/copy_run.h"
#include "engine/speed_meter.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>

class FrmBC;

// The main window as the copy run and each file's copy see it: the job-list rows by their
// refs, the progress bar, the status line, the yields, the existing-target question, the
// tray tip, the Top 5 and the window's controls that show a run in progress. It also owns
// the run itself and the speed tick that Timer99 drives while a run is on.
class WindowCopyHost : public QObject, public CopyHost, public CopyRunHost {
    Q_OBJECT
  public:
    explicit WindowCopyHost(FrmBC& window);

    CopyRun& run() { return run_; }
    SpeedMeter& speedMeter() { return meter_; }

    // CopyHost
    void ShowStatus(const QString& text) override;
    // The line says what failed and why, as the console's report does.
    void ShowFailure(const QString& text, const QString& detail) override;
    void UntickEntry(RowRef row) override;
    void RemoveEntry(RowRef row) override;
    void ShowProgressBar(bool visible) override;
    void SetProgressWidth(int pixels) override;
    void Yield() override;
    void AskExistingTarget(CopyState& state) override;
    void RefreshIcon(const QString& text) override;
    void OfferTopFile(const QString& fileName, qint32 peakSpeed) override;
    void InternalErrorExit() override;

    // CopyRunHost
    bool FolderMode() const override;
    bool ScanFolders() override;
    bool JobListShown() const override;
    void dockable(bool on) override;
    void AddSelectedFiles() override;
    void SetStatusCaption(const QString& text) override;
    QString TargetFolderText() const override;
    void SetTargetFolderText(const QString& text) override;
    void SetMenusEnabled(bool enabled) override;
    void ShowStopCaption() override;
    void RestoreCopyCaption() override;
    void SetAddButtonEnabled(bool enabled) override;
    void SetTargetBoxEnabled(bool enabled) override;
    void SetSpeedLimitIndicatorVisible(bool visible) override;
    void SetSpeedTickOn(bool on) override;
    void SetInvitationTimerOn(bool on) override;
    void SaveSettings() override;
    void ResetTrayTip() override;
    bool CloseAfterRun() const override;
    void EndProgram() override;

  private:
    // The speed tick's view of the window. Its yield only runs what is pending: the
    // tick must never wait for the next event, as a copy waiting for its quota does.
    class TickHost : public SpeedMeterHost {
      public:
        explicit TickHost(WindowCopyHost& host) : host_(host) {}
        void Yield() override;
        void SetProgressWidth(int pixels) override { host_.SetProgressWidth(pixels); }
        void SetStatusCaption(const QString& text) override { host_.SetStatusCaption(text); }

      private:
        WindowCopyHost& host_;
    };

    // How many jobs that the run started with are still in the list: a copied file's row
    // is gone, every other job's row is still there.
    int JobsLeftCount() const;
    void ShowRunProgress();

    // The shortest time between two runs of the events at the copy's yields.
    static constexpr qint64 kEventsMilliseconds = 10;

    FrmBC& w_;
    TickHost tickHost_;
    SpeedMeter meter_;
    CopyRun run_;
    QString copyCaption_;        // the Copy button's own caption while it reads "Стоп!"
    QList<RowRef> runJobs_;      // the ticked rows when the run started
    int filesCopied_ = 0;        // of this run
    int filesLeft_ = 0;          // of this run: not finished, their rows kept
    QElapsedTimer sinceEvents_;  // since the events last ran at a yield
};
