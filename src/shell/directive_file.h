// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QtGlobal>

class JobList;
class PendingJobStore;

// What directive lines ask of the window's load (the window's public fields of the same
// names).
struct LoadRequests {
    bool BreakOn = false;  // "breakiflistexist=1": stop reading when the list was prefilled
    bool CopyOn = false;   // "copy=1": start the copy run at the end of the load
    bool CloseOn = false;  // "closeonexit=1": that run closes the program
    QString NewBlock;      // "setblocksize": replaces the saved block-size setting
};

// What the window provides to directives.
class DirectiveHost {
  public:
    virtual ~DirectiveHost() = default;
    // Status line and report text.
    virtual void ShowStatus(const QString& text) = 0;
    // The default action for existing targets (0 ask, 2 rewrite, 3 resume, 4 skip); also
    // moves the tick of the "Default action" menu. Nothing is saved here: the value is
    // stored with the other settings at their next save (a run started by the load saves
    // them), so that a load that never gets that far leaves the user's settings alone.
    virtual void SetDefaultAction(qint16 action) = 0;
    // The target folder box; stored with the next save as well.
    virtual void SetTargetFolder(const QString& folder) = 0;
};

// One directive line split into its command word and its argument.
struct DirectiveLine {
    QString command;   // lower-cased
    QString argument;  // letter case and blanks kept
};

// Trims the line of blanks (tabs stay), then splits it at its first blank: the command is
// the text before it, lower-cased; the argument is all after it, further blanks included.
DirectiveLine ParseTwo(const QString& line);

// Executes directive lines against the job list, the window and the load's requests.
class DirectiveReader {
  public:
    DirectiveReader(DirectiveHost& host, JobList& jobs, PendingJobStore& store,
                    LoadRequests& requests);

    // One directive; a command no directive knows is reported as "!Uniknown directive: "
    // and the lower-cased command.
    void ParseLine(const QString& command, const QString& argument);

    // Reads a directive file line by line and executes each line. A line ends at a CR, a
    // CR LF or a lone LF; a byte-order mark before the first line is skipped. Each line is
    // UTF-8, or code page 1251 when it is no valid UTF-8 (but a path of "addfile",
    // "addfileunchecked" or "out" whose bytes name an existing file or folder as they are
    // is taken byte for byte).
    // The file is read in pieces, whatever its size; a line is kept up to 1 MiB and the
    // rest of a longer line is skipped. Once "breakiflistexist=1" has been read while the
    // job list was prefilled, CopyOn and CloseOn are cleared and reading stops. A missing
    // or unreadable file, or one that is no regular file, executes nothing.
    void ParseFile(const QString& fileName);

  private:
    DirectiveHost& host_;
    JobList& jobs_;
    PendingJobStore& store_;
    LoadRequests& requests_;
};
