// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The copy run bound into the main window, the speed tick and the speed-limit and Top 5
// commands, and the tray icon with the minimising into it.

#include "frm_bc.h"

#include "app/install_layout.h"
#include "engine/speed_limit.h"
#include "window/copy_host_window.h"
#include "window/frm_lim.h"
#include "window/frm_top5.h"
#include "window/run_notices.h"
#include "window/tray_icon.h"

#include <QAction>
#include <QEvent>
#include <QTimer>

void FrmBC::BindCopyRun() {
    copyHost_ = new WindowCopyHost(*this);
    tray_ = new TrayIcon(windowIcon(), this);
    notices_ = new RunNotices(
        kDesktopAppId, kIconName,
        [this](const QString& title, const QString& text) {
            return tray_->ShowMessage(title, text);
        },
        this);
    connect(tray_, &TrayIcon::clicked, this, &FrmBC::RestoreFromTray);
    connect(mnuSL, &QAction::triggered, this, &FrmBC::SetSpeedLimit);
    connect(mnuIndicSL, &QAction::triggered, this, &FrmBC::SetSpeedLimit);
    connect(mtop5, &QAction::triggered, this, &FrmBC::ShowTop5);
}

// The Copy button, Enter in the target box and the start-up run; during a run it only
// asks the run to stop.
void FrmBC::CopyRun() {
    copyHost_->run().Run();
}

// ---- Speed limit and Top 5 ----

void FrmBC::SetSpeedLimit() {
    ontopf(2);
    FrmLim::Edit(this, copyState_.speedLimit);
    ontopf(0);
    const SpeedLimitCaptions captions = CaptionsForLimit(copyState_.speedLimit);
    mnuIndicSL->setText(captions.indicator);
    mnuSL->setText(captions.menu);
    if (captions.hideIndicator) mnuIndicSL->setVisible(false);
}

void FrmBC::ShowTop5() {
    ontopf(2);
    FrmTop5::ShowTop5(this, speedRecords_.Table());
    ontopf(0);
}

// ---- Tray icon ----

void FrmBC::AddTrayIcon() {
    tray_->AddTrayIcon();
}

void FrmBC::RemoveTrayIcon() {
    tray_->RemoveTrayIcon();
}

void FrmBC::RefreshIcon(const QString& text) {
    if (!options_.ToTray) return;
    tray_->SetTip(text);
    tray_->ModifyTrayIcon();
}

void FrmBC::RestoreFromTray() {
    restoringFromTray = true;
    if (isHidden()) showNormal();
    restoringFromTray = false;
    // Above every other window for a moment, then in the layer the option asks for.
    ontopf(1);
    ontopf(0);
    raise();
    activateWindow();
}

void FrmBC::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || restoringFromTray) return;
    // Hidden once the minimising is done (showMinimized shows the window after setting
    // its state). Without a notification area there is no icon to bring the window back:
    // it then stays minimised on the task bar as usual.
    QTimer::singleShot(0, this, [this] {
        if (isMinimized() && options_.ToTray && tray_->inTray()) hide();
    });
}
