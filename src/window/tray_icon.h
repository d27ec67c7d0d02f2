// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QIcon>
#include <QObject>
#include <QString>
#include <functional>

class QSystemTrayIcon;

// The program's icon in the notification area while "Minimize to tray" is on. It keeps
// its record (the tip) between AddTrayIcon and RemoveTrayIcon; the tip reads "Ferrymax"
// while idle and the progress during a copy, at most 63 characters of it. A left or right
// click on the icon is reported as clicked().
//
// A desktop without a notification area shows no icon; the record is kept all the same,
// and inTray() tells the window that hiding itself would leave nothing to bring it back.
class TrayIcon : public QObject {
    Q_OBJECT
  public:
    static constexpr int kTipLength = 63;
    using Availability = std::function<bool()>;

    explicit TrayIcon(const QIcon& icon, QObject* parent = nullptr);

    // Whether the desktop has a notification area; QSystemTrayIcon's answer by default.
    void SetAvailability(Availability available) { available_ = std::move(available); }

    // Puts the icon with the tip "Ferrymax" into the notification area.
    void AddTrayIcon();
    void RemoveTrayIcon();
    // Shows the tip of the record on the icon; nothing while the icon is not added.
    void ModifyTrayIcon();

    // A message beside the icon; false when the icon is not in a notification area.
    bool ShowMessage(const QString& title, const QString& text);

    // The tip of the record, cut to 63 characters.
    void SetTip(const QString& text);
    const QString& tip() const { return tip_; }
    bool added() const { return added_; }
    // Added and shown by the desktop's notification area.
    bool inTray() const { return added_ && shown_; }

    // The first 63 characters of text (a character is never split in two).
    static QString CutTip(const QString& text);

  signals:
    void clicked();

  private:
    QSystemTrayIcon* icon_;
    Availability available_;
    QString tip_;
    bool added_ = false;
    bool shown_ = false;
};
