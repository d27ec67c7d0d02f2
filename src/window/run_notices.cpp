// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "run_notices.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QElapsedTimer>
#include <QVariantMap>

#include <cmath>

namespace {

// Tells the desktop about one copy run through messages on the D-Bus session bus. RunStarted takes
// the time, RunProgress sends a launcher signal for each new whole percentage, and RunEnded hides
// the progress and passes the texts of a long run to Notify. startedAt_ and shownPercent_ carry
// the state between these calls, so RunStarted has to come first in a run. Launcher signals expect
// no answer; the notice waits for its reply without blocking, and an error reply leads to the tray
// message.
const QString kNotifications = QStringLiteral("org.freedesktop.Notifications");
const QString kNotificationsPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kLauncherEntry = QStringLiteral("com.canonical.Unity.LauncherEntry");
// Any object path will do for the signal; listeners match it by the application's URI.
const QString kLauncherEntryPath = QStringLiteral("/com/canonical/unity/launcherentry/ferrymax");
constexpr int kNoticeTimeout = -1;  // as long as the notification service decides

// The first call starts the timer and so returns about 0; a value means something only as a
// difference from another, which is how RunEnded uses it.
qint64 MonotonicMilliseconds() {
    static QElapsedTimer clock;
    if (!clock.isValid()) clock.start();
    return clock.elapsed();
}

}  // namespace

RunNotices::RunNotices(const QString& desktopId, const QString& iconName, TrayMessage trayMessage,
                       QObject* parent)
    : QObject(parent),
      appUri_("application://" + desktopId + ".desktop"),
      desktopId_(desktopId),
      iconName_(iconName),
      trayMessage_(std::move(trayMessage)),
      clock_(&MonotonicMilliseconds) {}

void RunNotices::RunStarted() {
    startedAt_ = clock_();
    shownPercent_ = -1;
}

void RunNotices::RunProgress(double fraction) {
    // Rounding down keeps 100 for a whole run: 0.999 gives 99, while 1.2 is first cut to 1 and
    // gives 100.
    const int percent = int(std::floor(qBound(0.0, fraction, 1.0) * 100));
    if (percent == shownPercent_) return;
    shownPercent_ = percent;
    SendLauncherEntry(percent / 100.0, true);
}

void RunNotices::RunEnded(const RunSummary& summary, bool windowActive) {
    if (shownPercent_ >= 0) SendLauncherEntry(0, false);
    shownPercent_ = -1;
    // Tested after the progress is cleared, so short runs clear it too. Started at 5000, a run
    // ending at 14999 gives no notice, one ending at 15000 does.
    if (windowActive || clock_() - startedAt_ < kLongRunMilliseconds) return;
    Notify(Title(summary), Body(summary));
}

QString RunNotices::Title(const RunSummary& summary) {
    return summary.notCopied == 0 ? QStringLiteral("Копирование завершено")
                                  : QStringLiteral("Копирование завершено не полностью");
}

QString RunNotices::Body(const RunSummary& summary) {
    QString body = "Скопировано файлов: " + QString::number(summary.copied);
    if (summary.notCopied > 0)
        body +=
            "\nНе скопировано из-за ошибок или остановки: " + QString::number(summary.notCopied);
    return body + "\nПапка назначения: " + summary.targetFolder;
}

void RunNotices::SendLauncherEntry(double progress, bool visible) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    QDBusMessage update =
        QDBusMessage::createSignal(kLauncherEntryPath, kLauncherEntry, QStringLiteral("Update"));
    const QVariantMap properties{{QStringLiteral("progress"), progress},
                                 {QStringLiteral("progress-visible"), visible}};
    update << appUri_ << properties;
    bus.send(update);
}

// The notification service may be missing although the bus is there: the message on the
// tray icon says it then.
void RunNotices::Notify(const QString& title, const QString& body) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    QDBusMessage notify = QDBusMessage::createMethodCall(kNotifications, kNotificationsPath,
                                                         kNotifications, QStringLiteral("Notify"));
    const QVariantMap hints{{QStringLiteral("desktop-entry"), desktopId_}};
    // The order and types are fixed by the Notify method: uint(0) means a new notice that replaces
    // none, and a plain 0 would go out as a signed integer and not fit.
    notify << QStringLiteral("Ferrymax") << uint(0) << iconName_ << title << body << QStringList()
           << hints << kNoticeTimeout;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(notify), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, title, body](QDBusPendingCallWatcher* call) {
                if (call->isError() && trayMessage_) trayMessage_(title, body);
                call->deleteLater();
            });
}
