#include "command_line.h"

#include "app/blank_trim.h"
#include "app/options.h"
#include "app/path_helpers.h"
#include "jobs/job_list.h"
#include "jobs/pending_job_store.h"

namespace {

void AddSendToName(const QString& name, JobList& jobs) {
    if (name.startsWith('+')) return;
    jobs.AddJob(name, 0, JobList::AddTicked);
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
    const QString name = arguments.size() == 1 ? arguments.first() : s;
    if (ending == QLatin1String(".pt")) jobs.namedPartialFile = name;
    if (ending == QLatin1String(".dl")) requests.directiveFileName = name;
    return requests;
}
