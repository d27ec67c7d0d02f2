// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "help_page.h"

#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <QUrl>

void OpenHelpPage(const QString& page, QObject* context, std::function<void(bool opened)> done) {
    auto* opener = new QProcess(context);
    // The opener's messages (and a browser's that it runs in its place) go where the
    // program's own go.
    opener->setProcessChannelMode(QProcess::ForwardedChannels);
    opener->setStandardInputFile(QProcess::nullDevice());
    QObject::connect(opener, &QProcess::finished, context,
                     [opener, done](int code, QProcess::ExitStatus status) {
                         done(status == QProcess::NormalExit && code == 0);
                         opener->deleteLater();
                     });
    // A failed start is reported from inside start(): the result waits for the event loop,
    // so that a caller may start its loop after this call.
    QObject::connect(opener, &QProcess::errorOccurred, context,
                     [opener, context, done](QProcess::ProcessError error) {
                         if (error != QProcess::FailedToStart) return;
                         QTimer::singleShot(0, context, [done] { done(false); });
                         opener->deleteLater();
                     });
    const QUrl url = QUrl::fromLocalFile(QFileInfo(page).absoluteFilePath());
    opener->start("xdg-open", {url.toString()});
}

QString HelpPageFailure(const QString& page) {
    return "Не могу открыть справку " + QFileInfo(page).absoluteFilePath() +
           ": откройте её в браузере вручную.";
}
