// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tray_icon.h"

#include <QSystemTrayIcon>

namespace {

// Keeps a tip text and two flags beside a QSystemTrayIcon. SetTip changes only the record, so
// ModifyTrayIcon has to follow before the icon shows the new tip, and AddTrayIcon starts again
// from the idle tip. added_ follows the calls to add and remove, while shown_ holds what
// available_ answered at the moment of adding.
const QString kIdleTip = QStringLiteral("Ferrymax");

}  // namespace

TrayIcon::TrayIcon(const QIcon& icon, QObject* parent)
    : QObject(parent),
      icon_(new QSystemTrayIcon(icon, this)),
      available_(&QSystemTrayIcon::isSystemTrayAvailable),
      tip_(kIdleTip) {
    icon_->setObjectName("trayIcon");
    // The left button (Trigger) and the right button (Context) bring the window back;
    // a double click and the middle button do nothing.
    connect(icon_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason why) {
                if (why == QSystemTrayIcon::Trigger || why == QSystemTrayIcon::Context)
                    emit clicked();
            });
}

void TrayIcon::AddTrayIcon() {
    tip_ = kIdleTip;
    added_ = true;
    icon_->setToolTip(tip_);
    shown_ = available_();
    if (shown_) icon_->show();
}

void TrayIcon::RemoveTrayIcon() {
    added_ = false;
    shown_ = false;
    icon_->hide();
}

void TrayIcon::ModifyTrayIcon() {
    if (added_) icon_->setToolTip(tip_);
}

bool TrayIcon::ShowMessage(const QString& title, const QString& text) {
    if (!inTray()) return false;
    icon_->showMessage(title, text, icon_->icon());
    return true;
}

void TrayIcon::SetTip(const QString& text) {
    tip_ = CutTip(text);
}

QString TrayIcon::CutTip(const QString& text) {
    qsizetype end = 0;
    for (int characters = 0; characters < kTipLength && end < text.size(); ++characters) {
        // A surrogate pair counts as one character: 62 letters and an emoji are 63 characters but
        // 64 QChar units, and all are kept. An unpaired surrogate counts as one.
        const bool pair =
            text[end].isHighSurrogate() && end + 1 < text.size() && text[end + 1].isLowSurrogate();
        end += pair ? 2 : 1;
    }
    return text.left(end);
}
