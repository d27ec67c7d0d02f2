// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QIcon>
#include <QString>
#include <QWidget>

class QPlainTextEdit;

// Longest report shown whole; a longer one keeps its first kReportKeptLength characters
// followed by the marker.
inline constexpr qsizetype kReportLimit = 32700;
inline constexpr qsizetype kReportKeptLength = 32600;
inline const QString kReportFullMarker = "\r\n\r\n[no space to continue report]";

// Shortens a report longer than kReportLimit in place: its first kReportKeptLength
// characters followed by kReportFullMarker. Shorter reports stay as they are.
void ShortenReport(QString& reportText);

// The report window: the report text of the program run in one editable, scrolling text
// box. It shows the report as it was when it opened; edits change only the box. Non-modal,
// without owner, resizable; deleted when closed.
class FrmRep : public QWidget {
    Q_OBJECT
  public:
    // Shortens reportText in place when it is too long (the report stays shortened).
    FrmRep(QString& reportText, const QIcon& icon);

    // Opens a new report window, or only brings the open one to the front (its text is
    // not refreshed). Returns the window shown.
    static FrmRep* ShowReport(QString& reportText, const QIcon& icon);
    // The open report window, or nullptr.
    static FrmRep* OpenWindow();

  private:
    QPlainTextEdit* Text1_;
};
