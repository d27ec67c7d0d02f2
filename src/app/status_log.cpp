// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "status_log.h"

#include <QTime>

QString StatusLog::ReportLine(const QString& timeOfDay, const QString& text) {
    return "[" + timeOfDay + "] " + text + "\r\n";
}

void StatusLog::ShowStatus(const QString& text) {
    if (line_) line_->SetStatusCaption(text);
    report_ += ReportLine(QTime::currentTime().toString("HH:mm:ss"), text);
}
