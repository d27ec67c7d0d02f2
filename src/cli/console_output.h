// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QFile>
#include <QString>

// The text as it can be shown safely on one line: control characters (a line feed or an
// escape sequence in a file name) are written as \n, \t, \r or \xHH, and the characters
// that stand for bytes of a name that is no valid UTF-8 as \xHH with that byte.
QString PrintableText(const QString& text);

// What ferrymax-cli writes: report lines on standard error and in the log file, the
// progress line on a terminal, the program's own messages and the existing-target
// question. A drawn progress line is cleared before any other line is written, so that
// lines never run into each other.
class ConsoleOutput {
  public:
    // quiet: only the report lines of failures, and no progress line. progressShown:
    // standard error is a terminal, where the progress line is drawn over itself.
    ConsoleOutput(bool quiet, bool progressShown);

    // Opens the log for appending; false (and the reason) when it cannot be opened.
    bool OpenLog(const QString& path, QString* error);

    // One report line in the report's own format ("[hh:mm:ss] text" CR LF): on standard
    // error (with a plain LF) unless quiet, where only a failure's line is shown, and
    // appended to the log at once.
    void ReportLine(const QString& line, bool failure);
    // A message of the program's own, after "ferrymax-cli: ": an error is shown even
    // when quiet, a notice only when not.
    void Error(const QString& text);
    void Notice(const QString& text);
    // A question waiting for an answer on the terminal: no line end after it.
    void Ask(const QString& text);

    bool progressShown() const { return progressShown_; }
    bool quiet() const { return quiet_; }
    // Draws the progress line over the previous one.
    void DrawProgress(const QString& text);
    void ClearProgress();

  private:
    void WriteErr(const QString& text);

    bool quiet_;
    bool progressShown_;
    bool progressDrawn_ = false;
    QFile log_;
};
