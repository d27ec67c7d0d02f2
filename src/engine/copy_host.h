// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QtGlobal>

struct CopyState;

// Identifies a row of the job list for as long as the row exists, whatever rows are
// inserted or removed around it meanwhile. kNoRow: the copy has no row.
using RowRef = qint64;
inline constexpr RowRef kNoRow = -1;

// What a copy asks of its surroundings. The main window implements it; tests use a
// double. Every call returns promptly except Yield (which runs pending events) and
// AskExistingTarget (which waits for the user's answer).
class CopyHost {
  public:
    virtual ~CopyHost() = default;

    // Status line and report (the status log).
    virtual void ShowStatus(const QString& text) = 0;
    // A failure's line: its text, and what the window and the console add after it on the
    // same line, the file and the system's reason (" /path (reason)"). Without that, the
    // text alone.
    virtual void ShowFailure(const QString& text, const QString& /*detail*/) { ShowStatus(text); }

    // The row of the job entry; nothing happens when it no longer exists.
    virtual void UntickEntry(RowRef row) = 0;
    virtual void RemoveEntry(RowRef row) = 0;

    // The progress bar beneath the status line: 300 pixels is complete.
    virtual void ShowProgressBar(bool visible) = 0;
    virtual void SetProgressWidth(int pixels) = 0;

    // Lets the event loop run once: timers, the Stop button, the list commands.
    virtual void Yield() = 0;

    // Asks what to do with an existing target or partial file. Reads dialogSource,
    // dialogPartial and the sizes of the state, measures them (MeasureForResume) and sets
    // targetAction and possibly defaultActionAll. The window also lifts its always-on-top
    // state around the question. Closing the question without an answer leaves
    // targetAction as it is.
    virtual void AskExistingTarget(CopyState& state) = 0;

    // The tray tip during a copy (at most 63 characters are shown).
    virtual void RefreshIcon(const QString& text) = 0;

    // Offers a completely copied file's peak speed (whole KB/s) to the Top 5 table; the
    // table takes it only when it is above its last row.
    virtual void OfferTopFile(const QString& fileName, qint32 peakSpeed) = 0;

    // Whether a complete target that is skipped counts as copied (its row and pending job
    // go): the window keeps the row, unticked, with its job; a console run that was told to
    // leave existing targets finds the file already there.
    virtual bool SkippedTargetIsDone() const { return false; }

    // The one internal error: shows "INTERNAL DATA ERROR" and ends the program at once.
    virtual void InternalErrorExit() = 0;
};
