// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/console_program.h"

#include "app/app_context.h"
#include "app/options.h"
#include "app/path_helpers.h"
#include "app/settings.h"
#include "app/settings_store.h"
#include "app/status_log.h"
#include "cli/arguments.h"
#include "cli/console_host.h"
#include "cli/console_output.h"
#include "cli/stop_signals.h"
#include "cli/terminal.h"
#include "cli/terminal_question.h"
#include "engine/copy_run.h"
#include "engine/copy_state.h"
#include "engine/speed_records.h"
#include "jobs/folder_scan.h"
#include "jobs/job_list.h"
#include "jobs/pending_job_store.h"
#include "platform/file_api.h"
#include "shell/directive_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cstdio>
#include <limits>

namespace {

constexpr auto kProgramName = "ferrymax-cli";

void WriteOut(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

// A name from the command line or a directive file as a full path. Jobs are shared with
// the window through the pending-job store, so they name their files in full.
QString FullPath(const QString& name) {
    return QDir::cleanPath(QDir::current().absoluteFilePath(name));
}

QString Quoted(const QString& name) {
    return "'" + PrintableText(name) + "'";
}

// The path with every link and "." or ".." resolved; the levels that do not exist yet are
// added as they are to the real path of the deepest level that does.
QString RealPath(const QString& path) {
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty()) return canonical;
    const QString parent = info.absolutePath();
    if (parent == path) return path;
    return WithTrailingSlash(RealPath(parent)) + info.fileName();
}

bool IsWithin(const QString& path, const QString& folder) {
    return path == folder || path.startsWith(folder.endsWith('/') ? folder : folder + '/');
}

// A job entry text ends its source path at the first sub-folder separator, so a name that
// holds one would make the copy read another file than the one named.
bool HoldsSeparator(const QString& text) {
    return text.contains(QLatin1String(PendingJobStore::kSubFolderSeparator));
}

// The pending-job queue shared with the window, or one in memory under --no-queue.
PendingJobStore QueueFor(const CliRequest& request, const AppContext& context) {
    return request.noQueue ? PendingJobStore() : PendingJobStore(context.PendingStorePath);
}

// Why a name that FileState does not find as a regular file cannot be read as one.
QString NotAFileReason(const QString& path) {
    if (platform::IsFolder(path)) return QStringLiteral("it is a folder");
    if (QFileInfo::exists(path))
        return QStringLiteral("it is no regular file (a pipe, socket or device)");
    return QStringLiteral("no such file");
}

class ConsoleProgram {
  public:
    explicit ConsoleProgram(const CliRequest& request);
    int Run();

  private:
    bool Prepare();
    int CopySources();
    int RunDirectiveFile();
    // False, with a message, when the target folder cannot be one.
    bool UsableFolder(const QString& folder);
    bool SourcesFitFolder(const QString& folder);
    void AddSource(const QString& path);
    void ScanFolder(const QString& path);
    void Refuse(const QString& text);
    void CheckListRoom();
    void RefuseSameTargets();
    void ConfigureCopy(const QString& directiveBlockSize);
    int CopyJobs();
    int ExitStatus(const QList<RowRef>& jobs) const;

    const CliRequest request_;
    ConsoleOutput output_;
    StopSignals stop_;
    // The user's settings, read only: a reader that writes a default back (the "Game" key)
    // never writes them, as they belong to the window, and the program keeps no file of
    // its own (a killed run leaves nothing behind).
    SettingsStore settings_;
    SettingsValues values_;
    AppContext context_;
    PendingJobStore store_;
    JobList jobs_;
    StatusLog log_;
    SpeedRecords records_;
    CopyState state_;
    Options options_;
    TerminalQuestion question_;
    ConsoleHost host_;
    CopyRun run_;
    int refused_ = 0;  // names given that could not become jobs
};

ConsoleProgram::ConsoleProgram(const CliRequest& request)
    : request_(request),
      output_(request.quiet, terminal::ErrorIsTerminal()),
      settings_(SettingsStore::ReadOnlyUserFile()),
      context_(MakeAppContext(kProgramName, QCoreApplication::applicationDirPath())),
      store_(QueueFor(request, context_)),
      jobs_(store_),
      records_(settings_, context_.TopFilePath),
      question_(output_, stop_),
      host_({state_, jobs_, log_, records_, output_, stop_,
             terminal::InputIsTerminal() ? &question_ : nullptr}),
      run_({state_, options_, store_, jobs_, log_, host_, host_}) {
    // A name the list refuses (a path too long for the system) is not copied, and says so.
    QObject::connect(&jobs_, &JobList::statusReported, [this](const QString& line) {
        host_.ShowStatus(line);
        ++refused_;
    });
}

int ConsoleProgram::Run() {
    if (!Prepare()) return kExitUnusable;
    return request_.mode == CliRequest::Mode::DirectiveFile ? RunDirectiveFile() : CopySources();
}

bool ConsoleProgram::Prepare() {
    QString error;
    if (!request_.logFile.isEmpty() && !output_.OpenLog(request_.logFile, &error)) {
        output_.Error("cannot open the log file " + Quoted(request_.logFile) + ": " + error);
        return false;
    }
    values_ = ReadSettings(settings_);
    // The all-time top speed is a record of the window's settings, which this program
    // never writes: the meter's record is put out of reach, so no speed tick raises it.
    settings_.Write("Top2", QString::number(std::numeric_limits<qint32>::max()));
    records_.LoadTopSpeed();
    records_.LoadTopFiles();
    store_.LoadPendingJobs();
    return true;
}

int ConsoleProgram::CopySources() {
    const QString folder = FullPath(request_.folder);
    if (!UsableFolder(folder) || !SourcesFitFolder(folder)) return kExitUnusable;
    host_.SetTargetFolderText(folder);
    {
        const StoreBatch batch(store_);
        for (const QString& source : request_.sources) AddSource(FullPath(source));
    }
    CheckListRoom();
    ConfigureCopy(QString());
    return CopyJobs();
}

int ConsoleProgram::RunDirectiveFile() {
    const QString& list = request_.directiveFile;
    // Only a regular file is opened: a named pipe would wait for a writer.
    QFile probe(list);
    const int state = platform::FileState(list);
    if (state != 1 || !probe.open(QIODevice::ReadOnly)) {
        output_.Error("cannot read the directive file " + Quoted(list) + ": " +
                      (state == 1 ? probe.errorString() : NotAFileReason(list)));
        return kExitUnusable;
    }
    probe.close();
    if (!request_.folder.isEmpty() && !UsableFolder(FullPath(request_.folder)))
        return kExitUnusable;

    // As in the window: "breakiflistexist=1" counts the jobs that were pending before.
    jobs_.listPrefilled = store_.jobCount() >= 1;
    LoadRequests requests;
    DirectiveReader(host_, jobs_, store_, requests).ParseFile(list);
    CheckListRoom();
    if (requests.BreakOn && jobs_.listPrefilled) {
        output_.Error(
            "pending jobs exist and the directive file stops then "
            "(breakiflistexist=1): nothing was copied");
        return kExitNotCopied;
    }
    QString folder = FullPath(values_.Outpath);
    if (!request_.folder.isEmpty()) {
        folder = FullPath(request_.folder);
    } else if (host_.directiveFolder()) {
        folder = FullPath(*host_.directiveFolder());
        if (!UsableFolder(folder)) return kExitUnusable;
    }
    host_.SetTargetFolderText(folder);
    ConfigureCopy(requests.NewBlock);
    return CopyJobs();
}

bool ConsoleProgram::UsableFolder(const QString& folder) {
    const QFileInfo info(folder);
    if (!info.exists() || info.isDir()) return true;
    output_.Error(Quoted(folder) + " is not a folder");
    return false;
}

bool ConsoleProgram::SourcesFitFolder(const QString& folder) {
    if (!request_.recursive) return true;
    const QString target = RealPath(folder);
    for (const QString& source : request_.sources) {
        const QString path = FullPath(source);
        if (!platform::IsFolder(path) || !IsWithin(target, RealPath(path))) continue;
        output_.Error("cannot copy the folder " + Quoted(path) + " into itself (" + Quoted(folder) +
                      " is inside it)");
        return false;
    }
    return true;
}

void ConsoleProgram::AddSource(const QString& path) {
    if (HoldsSeparator(path)) {
        Refuse(path);
        return;
    }
    if (request_.recursive && platform::IsFolder(path))
        ScanFolder(path);
    else
        jobs_.AddJob(path, -1, JobList::AddTicked);
}

void ConsoleProgram::ScanFolder(const QString& path) {
    const int before = jobs_.count();
    const qint64 size = FolderScan(jobs_, host_, ScanRootOf(path)).SizeOf(path);
    host_.ShowStatus("Folder size: " + QString::number(size));
    // A row holds the separator once, before its sub-folder part; a file whose own name
    // holds it cannot be a job.
    const QString separator = QLatin1String(PendingJobStore::kSubFolderSeparator);
    for (int row = jobs_.count() - 1; row >= before; --row) {
        const QString text = jobs_.textAt(row);
        if (text.count(separator) == 1) continue;
        Refuse(text.left(text.lastIndexOf(separator)));
        jobs_.removeRowAt(row);
    }
    jobs_.RecordRowsFrom(before);
}

void ConsoleProgram::CheckListRoom() {
    // Rows are numbered in 16 bits: a full list takes no more rows, and says nothing. The
    // files it did not take must not look copied.
    if (jobs_.count() <= JobList::kAddLimit) return;
    output_.Error("the job list holds about " + QString::number(JobList::kAddLimit) +
                  " files, and it is full: files beyond that are not copied in this run");
    ++refused_;
}

void ConsoleProgram::Refuse(const QString& path) {
    output_.Error(Quoted(path) + " is not copied: a name holding two blanks and a backslash " +
                  "cannot be a job");
    ++refused_;
}

void ConsoleProgram::ConfigureCopy(const QString& directiveBlockSize) {
    options_ = values_.options;
    options_.DA = request_.defaultAction.value_or(
        host_.directiveDefaultAction().value_or(values_.options.DA));
    options_.DEE = values_.options.DEE || request_.stopOnError;
    options_.Verify = values_.options.Verify || request_.verify;
    // The block size: the command line's, else the directive's or the saved default as the
    // window chooses it, else 512.
    const qint32 chosen =
        BlockSizeAt(BlockSizePosition(StartBlockSizeText(settings_, directiveBlockSize)));
    state_.blockSize = request_.blockSize.value_or(chosen > 0 ? chosen : BlockSizeAt(1));
    state_.refreshInterval = RefreshIntervalFor(state_.blockSize);
    state_.speedLimit = request_.speedLimit.value_or(0);
}

// Two jobs of one run that name the same target: the later would replace the file the
// earlier has just copied (cp refuses to overwrite a file it has just created). The later is
// refused with a report line, and leaves the queue, as no run can copy both there.
void ConsoleProgram::RefuseSameTargets() {
    const QString separator = QLatin1String(PendingJobStore::kSubFolderSeparator);
    const QString folder = WithTrailingSlash(host_.TargetFolderText());
    QHash<QString, QString> sourceOf;  // target -> the source of the job that writes it
    for (int row = 0; row < jobs_.count();) {
        const QString text = jobs_.textAt(row);
        const qsizetype at = text.indexOf(separator);
        const QString source = at < 0 ? text : text.left(at);
        const QString subFolder = at < 0 ? QString() : text.mid(at + separator.size());
        const QString target = QDir::cleanPath(folder + subFolder + FileNameOf(source));
        if (!jobs_.isTicked(row) || !sourceOf.contains(target)) {
            if (jobs_.isTicked(row)) sourceOf.insert(target, source);
            ++row;
            continue;
        }
        host_.ShowRefusal("Не копируем " + source + ": " + target + " в этом запуске пишется из " +
                          sourceOf.value(target));
        store_.RemovePendingJob(source);
        jobs_.removeRowAt(row);
        ++refused_;
    }
}

int ConsoleProgram::CopyJobs() {
    if (stop_.caught() != 0) return kExitSignalBase + stop_.caught();
    RefuseSameTargets();
    QList<RowRef> jobs;
    for (int row = 0; row < jobs_.count(); ++row)
        if (jobs_.isTicked(row)) jobs << jobs_.refAt(row);
    run_.Run();
    if (jobs.isEmpty()) output_.Notice(host_.statusCaption());
    return ExitStatus(jobs);
}

int ConsoleProgram::ExitStatus(const QList<RowRef>& jobs) const {
    if (stop_.caught() != 0) return kExitSignalBase + stop_.caught();
    if (refused_ > 0 || run_.leftOut() > 0) return kExitNotCopied;
    // A copied file's row is gone; every other job's row is still there.
    for (const RowRef job : jobs)
        if (jobs_.rowOf(job) >= 0) return kExitNotCopied;
    return state_.damagedCopies > 0 ? kExitDamaged : kExitAllCopied;
}

}  // namespace

int RunConsoleProgram(const QStringList& arguments) {
    const ParsedArguments parsed = ParseArguments(arguments);
    if (!parsed.error.isEmpty()) {
        ConsoleOutput(false, false)
            .Error(PrintableText(parsed.error) + "\n" + UsageText() +
                   "Try 'ferrymax-cli --help' for more.");
        return kExitUnusable;
    }
    switch (parsed.request.mode) {
        case CliRequest::Mode::Help:
            WriteOut(HelpText());
            return kExitAllCopied;
        case CliRequest::Mode::Version:
            WriteOut(QString(kProgramName) + " " + VersionText() + "\n");
            return kExitAllCopied;
        default:
            break;
    }
    terminal::IgnoreBrokenPipes();
    ConsoleProgram program(parsed.request);
    return program.Run();
}
