// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "command_line.h"

#include "app/blank_trim.h"
#include "app/options.h"
#include "app/path_helpers.h"
#include "jobs/folder_scan.h"
#include "jobs/job_list.h"
#include "jobs/pending_job_store.h"
#include "platform/file_api.h"

#include <QCoreApplication>
#include <QDir>

namespace {

// A name as its caller meant it: a relative name is relative to the folder the program
// was started in, whatever folder the program works in later. An empty name stays empty.
QString CallersName(const QString& name) {
    if (name.isEmpty()) return name;
    return QDir::cleanPath(QDir::current().absoluteFilePath(name));
}

// The scan of a sent folder lets the event loop run after every entry, as the window's
// own folder scan does.
class EventLoopTurns final : public FolderScanHost {
  public:
    void Yield() override { QCoreApplication::processEvents(); }
};

// A folder sent from the file manager is added as the folder command adds the folder open
// in the folder list: every file below it, ticked, with the sub-folder path that rebuilds
// the tree under the target folder, and recorded as pending jobs once the scan ends.
void AddSentFolder(const QString& folder, JobList& jobs) {
    jobs.countUpdatesSuspended = true;
    EventLoopTurns turns;
    const int before = jobs.count();
    FolderScan(jobs, turns, ScanRootOf(folder)).SizeOf(folder);
    jobs.RecordRowsFrom(before);
    jobs.countUpdatesSuspended = false;
    jobs.UpdateJobCount();
}

void AddSendToName(const QString& name, JobList& jobs) {
    if (name.startsWith('+')) return;
    const QString path = CallersName(name);
    if (!path.isEmpty() && platform::IsFolder(path))
        AddSentFolder(path, jobs);
    else
        jobs.AddJob(path, 0, JobList::AddTicked);
    jobs.listPrefilled = true;
}

}  // namespace

void AddSendToFiles(const QString& text, JobList& jobs, PendingJobStore& store) {
    const StoreBatch batch(store);
    QString name;
    bool inQuotes = false;
    for (const QChar c : text) {
        if (c == '"') {
            inQuotes = !inQuotes;
        } else if (c == ' ' && !inQuotes) {
            AddSendToName(name, jobs);
            name.clear();
        } else {
            name += c;
        }
    }
}

void AddSendToArguments(const QStringList& arguments, JobList& jobs, PendingJobStore& store) {
    const StoreBatch batch(store);
    for (const QString& name : arguments) AddSendToName(name, jobs);
}

CommandLineRequests ReadCommandLine(const QString& argumentText, const QStringList& arguments,
                                    const Options& options, JobList& jobs, PendingJobStore& store) {
    CommandLineRequests requests;
    const QString c = argumentText + ' ';
    if (c.toLower().contains(QLatin1String("+st "))) {
        requests.startedFromSendTo = true;
        requests.closeAfterRun = options.Autostart && options.Autoclose;
        if (arguments.isEmpty())
            AddSendToFiles(c, jobs, store);
        else
            AddSendToArguments(arguments, jobs, store);
        return requests;
    }
    const QString s = ReplaceText(QStringLiteral("\""), QString(), TrimBlanks(c));
    const QString ending = TrimBlanks(s.right(3)).toLower();
    // The text decides what the name is; the name itself is the one argument when there
    // is one: a Linux file name may hold a double quote, which the text drops, and the
    // name without it would be another file.
    const QString name = CallersName(arguments.size() == 1 ? arguments.first() : s);
    if (ending == QLatin1String(".pt")) jobs.namedPartialFile = name;
    if (ending == QLatin1String(".dl")) requests.directiveFileName = name;
    return requests;
}
