// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "copy_host_window.h"

#include "jobs/job_list.h"
#include "window/frm_bc.h"
#include "window/frm_ex.h"
#include "window/job_list_view.h"
#include "window/run_notices.h"
#include "window/tray_icon.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

WindowCopyHost::WindowCopyHost(FrmBC& window)
    : QObject(&window),
      w_(window),
      tickHost_(*this),
      meter_(window.copyState_, window.speedRecords_, tickHost_),
      run_({window.copyState_, window.options_, window.store_, *window.jobs_, window.statusLog_,
            *this, *this}) {
    connect(window.Timer99, &QTimer::timeout, this, [this] { meter_.SpeedTick(); });
}

// ---- CopyHost ----

void WindowCopyHost::ShowStatus(const QString& text) {
    w_.statusLog_.ShowStatus(text);
}

void WindowCopyHost::ShowFailure(const QString& text, const QString& detail) {
    ShowStatus(text + detail);
}

// A file the copy could not finish keeps its row, unticked.
void WindowCopyHost::UntickEntry(RowRef row) {
    w_.jobs_->setTicked(w_.jobs_->rowOf(row), false);
    ++filesLeft_;
}

// A copied file's row goes.
void WindowCopyHost::RemoveEntry(RowRef row) {
    w_.jobs_->removeRowAt(w_.jobs_->rowOf(row));
    ++filesCopied_;
}

void WindowCopyHost::ShowProgressBar(bool visible) {
    w_.Label3->setVisible(visible);
}

void WindowCopyHost::SetProgressWidth(int pixels) {
    w_.Label3->resize(pixels, w_.Label3->height());
    ShowRunProgress();
}

// The run's progress on the launcher: the files it is done with and the part of the
// current one.
void WindowCopyHost::ShowRunProgress() {
    if (runJobs_.isEmpty()) return;
    const CopyState& state = w_.copyState_;
    const double filePart = state.sourceSize > 0 ? state.bytesDone / state.sourceSize : 0;
    w_.notices_->RunProgress((filesCopied_ + filesLeft_ + filePart) / runJobs_.size());
}

void WindowCopyHost::Yield() {
    // A copy that has used up its quota waits for the speed tick: it sleeps until the
    // next event (the tick, a click) instead of spinning through empty yields.
    if (w_.copyState_.quotaReached) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        sinceEvents_.start();
        return;
    }
    // Small files yield a few times each, thousands of times a second: the events (and the
    // repaint of the status line and the list they bring) run at most once a frame, which
    // is as often as anyone sees the window or clicks Stop.
    if (sinceEvents_.isValid() && sinceEvents_.elapsed() < kEventsMilliseconds) return;
    QCoreApplication::processEvents();
    sinceEvents_.start();
}

void WindowCopyHost::TickHost::Yield() {
    QCoreApplication::processEvents();
}

void WindowCopyHost::AskExistingTarget(CopyState& state) {
    w_.ontopf(2);
    FrmEx::Ask(&w_, state);
    w_.ontopf(0);
}

void WindowCopyHost::RefreshIcon(const QString& text) {
    w_.RefreshIcon(text);
}

void WindowCopyHost::OfferTopFile(const QString& fileName, qint32 peakSpeed) {
    if (w_.speedRecords_.OffersTopFile(peakSpeed))
        w_.speedRecords_.RecordTopFile(fileName, peakSpeed);
}

void WindowCopyHost::InternalErrorExit() {
    // Whatever happens after the message, this run copies nothing more.
    w_.copyState_.breakFlag = true;
    w_.MessageBox(QMessageBox::Critical, "Internal error!", "INTERNAL DATA ERROR");
    // The program ends at once: no settings are saved, nothing else runs.
    if (w_.programEnd_) w_.programEnd_();
}

// ---- CopyRunHost ----

bool WindowCopyHost::FolderMode() const {
    return w_.folderMode;
}

bool WindowCopyHost::ScanFolders() {
    w_.scanBroken = false;
    // The handler itself, not a click: the button may be disabled (dock mode) while folder
    // mode is still on.
    w_.Command2Click();
    return !w_.scanBroken;
}

bool WindowCopyHost::JobListShown() const {
    return !w_.List1->isHidden();
}

void WindowCopyHost::dockable(bool on) {
    w_.dockable(on);
}

void WindowCopyHost::AddSelectedFiles() {
    w_.AddSelectedFiles();
}

void WindowCopyHost::SetStatusCaption(const QString& text) {
    w_.SetStatusCaption(text);
}

QString WindowCopyHost::TargetFolderText() const {
    return w_.Text1->text();
}

void WindowCopyHost::SetTargetFolderText(const QString& text) {
    w_.Text1->setText(text);
}

void WindowCopyHost::SetMenusEnabled(bool enabled) {
    // A disabled menu also keeps the shortcuts of its items from firing.
    for (QMenu* menu : {w_.mnuFile, w_.mnuAct, w_.mnuHelp, w_.mnuOpt}) menu->setEnabled(enabled);
    // The block size may change during a run (it applies from the next file): its pop-up,
    // a window of its own, is kept usable although the Options menu that holds it is off.
    w_.mnuNBL->setEnabled(true);
}

void WindowCopyHost::ShowStopCaption() {
    // The run starts here: its jobs are the rows ticked now.
    runJobs_.clear();
    for (int row = 0; row < w_.jobs_->count(); ++row)
        if (w_.jobs_->isTicked(row)) runJobs_ << w_.jobs_->refAt(row);
    filesCopied_ = filesLeft_ = 0;
    w_.notices_->RunStarted();
    copyCaption_ = w_.Command1->text();
    w_.Command1->setText("Стоп!");
}

void WindowCopyHost::RestoreCopyCaption() {
    // The run ends here.
    w_.Command1->setText(copyCaption_);
    const RunSummary summary{filesCopied_, JobsLeftCount(), w_.Text1->text()};
    w_.notices_->RunEnded(summary, w_.isActiveWindow());
}

void WindowCopyHost::SetAddButtonEnabled(bool enabled) {
    w_.Command2->setEnabled(enabled);
}

void WindowCopyHost::SetTargetBoxEnabled(bool enabled) {
    w_.Text1->setEnabled(enabled);
}

void WindowCopyHost::SetSpeedLimitIndicatorVisible(bool visible) {
    w_.mnuIndicSL->setVisible(visible);
}

void WindowCopyHost::SetSpeedTickOn(bool on) {
    if (on)
        w_.Timer99->start();
    else
        w_.Timer99->stop();
}

void WindowCopyHost::SetInvitationTimerOn(bool on) {
    if (on)
        w_.Timer98->start();
    else
        w_.Timer98->stop();
}

void WindowCopyHost::SaveSettings() {
    w_.SaveSettings();
}

void WindowCopyHost::ResetTrayTip() {
    w_.tray_->SetTip("Ferrymax");
    if (w_.options_.ToTray) w_.tray_->ModifyTrayIcon();
}

bool WindowCopyHost::CloseAfterRun() const {
    return w_.closeAfterRun;
}

void WindowCopyHost::EndProgram() {
    w_.exitStatus = JobsLeftCount() > 0 ? 2 : 0;
    w_.close();
}

int WindowCopyHost::JobsLeftCount() const {
    int left = 0;
    for (const RowRef job : runJobs_)
        if (w_.jobs_->rowOf(job) >= 0) ++left;
    return left;
}
