// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>
#include <QString>
#include <QtGlobal>

#include <functional>

// How a copy run ended, as the desktop notice tells it.
struct RunSummary {
    int copied = 0;     // files copied
    int notCopied = 0;  // files of the run left behind: failed, refused or not reached
    QString targetFolder;
};

// What the desktop learns of a copy run, over the session bus: the run's progress on the
// program's launcher icon (the com.canonical.Unity.LauncherEntry signal that docks and
// task managers read), and, when a long run ends while the user looks at another window,
// a notice of how it ended (org.freedesktop.Notifications; the tray icon's message where
// no notification service answers). Without a session bus it says nothing at all.
class RunNotices : public QObject {
    Q_OBJECT
  public:
    // A run that lasted at least this long ends with a notice.
    static constexpr qint64 kLongRunMilliseconds = 10000;
    using Clock = std::function<qint64()>;  // milliseconds, never going back
    using TrayMessage = std::function<bool(const QString& title, const QString& text)>;

    // desktopId names the program's desktop entry (without ".desktop"), iconName its icon
    // in the icon theme; trayMessage shows a message on the tray icon and says whether it
    // could.
    RunNotices(const QString& desktopId, const QString& iconName, TrayMessage trayMessage,
               QObject* parent = nullptr);

    void SetClock(Clock clock) { clock_ = std::move(clock); }

    void RunStarted();
    // fraction: 0 to 1 of the whole run. Sent when the shown percentage changes.
    void RunProgress(double fraction);
    // Clears the launcher's progress; a long run ends with a notice unless the program's
    // window is the active one.
    void RunEnded(const RunSummary& summary, bool windowActive);

    // The texts of the notice.
    static QString Title(const RunSummary& summary);
    static QString Body(const RunSummary& summary);

  private:
    void SendLauncherEntry(double progress, bool visible);
    void Notify(const QString& title, const QString& body);

    QString appUri_;  // "application://<desktop id>.desktop"
    QString desktopId_;
    QString iconName_;
    TrayMessage trayMessage_;
    Clock clock_;
    qint64 startedAt_ = 0;
    int shownPercent_ = -1;  // the percentage last sent, -1 while none is shown
};
