// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringList>

struct Options;
class JobList;
class PendingJobStore;

// What the command line asks of the window's load.
struct CommandLineRequests {
    bool startedFromSendTo = false;  // the text holds "+st " (any letter case)
    bool closeAfterRun = false;      // Send To with Autostart and Autoclose both on
    QString directiveFileName;       // the one ".dl" file named, empty otherwise
};

// Reads the program's argument text (everything after its own path, quotes included):
// either Send To ("+st" and file names, added ticked at the top of the job list), or one
// partial file (".pt", set as jobs.namedPartialFile), or one directive file (".dl").
// The whole text is the one name: with a second argument after it neither applies.
// arguments, when given, are the same arguments one by one (the text is their join): Send
// To names, and the one ".pt" or ".dl" name, are then taken from them, because a Linux
// file name may hold a double quote, which the text cannot carry (it would split one name
// into other names, or drop the quote and name another file). The text alone still
// decides which of the three it is. Every name is made absolute against the folder the
// program was started in before it is used.
CommandLineRequests ReadCommandLine(const QString& argumentText, const QStringList& arguments,
                                    const Options& options, JobList& jobs, PendingJobStore& store);

// Splits Send To arguments into names: a double quote toggles quoting and is dropped, a
// blank outside quotes ends a name. Each name that does not begin with "+" is added ticked
// at the top (so the names end up in reverse order) and sets jobs.listPrefilled; a name of
// a folder adds the files below it as the folder command does (appended, each with the
// sub-folder path that keeps the tree under the target). A name
// still inside an open quote at the end of the text is lost; two blanks in a row give an
// empty name, added like any other.
void AddSendToFiles(const QString& text, JobList& jobs, PendingJobStore& store);
// The same for names handed over one by one: each argument is one name.
void AddSendToArguments(const QStringList& arguments, JobList& jobs, PendingJobStore& store);
