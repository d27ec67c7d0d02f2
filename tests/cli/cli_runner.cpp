// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli_runner.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <vector>

namespace {

// Starts programs for the tests and brings back their output or exit status within a time limit.
// RunProgram leaves the work to QProcess; RunWithClosedErrorPipe and PtyProgram fork by
// themselves, and share Words and ArgumentVector for the arguments and WaitForChild for the end. A
// PtyProgram is used in order: Start, then WaitForOutput and Type as needed, then Finish. ReadSome
// gathers what the terminal shows in output_, which both waits build on.
constexpr unsigned short kColumns = 100;
constexpr unsigned short kRows = 30;

// The program and its arguments as exec takes them; the words must outlive the pointers.
std::vector<char*> ArgumentVector(std::vector<QByteArray>& words) {
    std::vector<char*> argv;
    for (QByteArray& word : words) argv.push_back(word.data());
    // exec finds the end of the list by this null pointer: a program with two arguments gives four
    // entries.
    argv.push_back(nullptr);
    return argv;
}

std::vector<QByteArray> Words(const QString& program, const QStringList& args) {
    std::vector<QByteArray> words{QFile::encodeName(program)};
    for (const QString& arg : args) words.push_back(QFile::encodeName(arg));
    return words;
}

// Waits for the child until the deadline; its exit status, -1 for a signal or the time
// running out (the child is killed then).
int WaitForChild(pid_t pid, const QDeadlineTimer& deadline) {
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        // Checked only after waitpid found the child still running, so a child that has already
        // ended gives its real status even when the time is used up.
        if (deadline.hasExpired()) {
            kill(pid, SIGKILL);
            // A thread held in a call that does not come back (a frozen share) keeps even a
            // killed program from ending: the test goes on to fail and tidy up.
            const QDeadlineTimer killed(10000);
            while (waitpid(pid, nullptr, WNOHANG) == 0 && !killed.hasExpired()) QThread::msleep(10);
            return -1;
        }
        QThread::msleep(10);
    }
    // A program that catches SIGINT and exits with 130 gives 130; one that the signal itself ends
    // gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

QString CliProgram() {
    return qEnvironmentVariable("FM_BIN_DIR") + "/ferrymax-cli";
}

QString WindowProgram() {
    return qEnvironmentVariable("FM_BIN_DIR") + "/ferrymax";
}

ProgramRun RunProgram(const QString& program, const QStringList& args, const QString& workDir,
                      const QStringList& env, int timeoutMs) {
    QProcess process;
    process.setWorkingDirectory(workDir);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& pair : env) {
        const QString name = pair.section('=', 0, 0);
        // Everything after the first equals sign: "A=b=c" sets A to "b=c".
        const QString value = pair.section('=', 1);
        if (value.isEmpty())
            environment.remove(name);
        else
            environment.insert(name, value);
    }
    process.setProcessEnvironment(environment);
    process.start(program, args);
    process.closeWriteChannel();
    ProgramRun run;
    // Also false when the program could not be started, so callers look at finished before the
    // exit code.
    run.finished = process.waitForFinished(timeoutMs);
    if (!run.finished) {
        process.kill();
        process.waitForFinished();
    }
    // A killed or crashed program reports CrashExit, and exitCode keeps its -1.
    if (process.exitStatus() == QProcess::NormalExit) run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

PtyProgram::~PtyProgram() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
}

int RunWithClosedErrorPipe(const QString& program, const QStringList& args, const QString& workDir,
                           int timeoutMs) {
    std::vector<QByteArray> words = Words(program, args);
    std::vector<char*> argv = ArgumentVector(words);
    // All strings are made before the fork, so the child needs nothing but system calls before
    // exec; allocating there could hang on a lock held by another thread.
    const QByteArray folder = QFile::encodeName(workDir);
    int ends[2];
    if (pipe(ends) != 0) return -1;
    // Closed before the fork, or the child would inherit a reading end and its writes would not
    // fail.
    close(ends[0]);
    const QDeadlineTimer deadline(timeoutMs);
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_RDWR);
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        dup2(ends[1], STDERR_FILENO);
        // The test process may ignore SIGPIPE; the program must meet the default.
        signal(SIGPIPE, SIG_DFL);
        if (chdir(folder.constData()) == 0) execv(argv[0], argv.data());
        // Not exit(), which would run the test process's exit handlers and flush its copied
        // buffers a second time.
        _exit(127);
    }
    close(ends[1]);
    return pid > 0 ? WaitForChild(pid, deadline) : -1;
}

bool PtyProgram::Start(const QString& program, const QStringList& args, const QString& workDir) {
    std::vector<QByteArray> words = Words(program, args);
    std::vector<char*> argv = ArgumentVector(words);
    const QByteArray folder = QFile::encodeName(workDir);

    struct winsize size = {};
    size.ws_col = kColumns;
    size.ws_row = kRows;
    // The size is given at creation, so the program finds 100 columns at its first query. The
    // child gets the terminal as its three standard streams; the parent keeps master_.
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
        if (chdir(folder.constData()) == 0) execv(argv[0], argv.data());
        _exit(127);
    }
    return pid_ > 0;
}

bool PtyProgram::ReadSome(int timeoutMs) {
    struct pollfd ready = {master_, POLLIN, 0};
    // A timeout or an interrupted poll is not the end of the output; the caller's deadline decides
    // when to stop.
    if (poll(&ready, 1, timeoutMs) <= 0) return true;
    char buffer[4096];
    // On Linux this read fails with EIO, rather than returning 0, once the other side is closed.
    const ssize_t count = read(master_, buffer, sizeof buffer);
    // The terminal's other side closed: every process that had it open has ended.
    if (count <= 0) return false;
    output_.append(buffer, count);
    return true;
}

bool PtyProgram::WaitForOutput(const QByteArray& text, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    // Searches everything since the start, so a text shown earlier matches at once.
    while (!output_.contains(text)) {
        if (deadline.hasExpired() || !ReadSome(int(qMin<qint64>(deadline.remainingTime(), 100))))
            return output_.contains(text);
    }
    return true;
}

void PtyProgram::Type(const QByteArray& bytes) {
    if (write(master_, bytes.constData(), size_t(bytes.size())) != bytes.size()) return;
}

int PtyProgram::Finish(int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    // Reading goes on while the program ends, since it could block on a full terminal buffer and
    // never exit.
    while (!deadline.hasExpired() && ReadSome(int(qMin<qint64>(deadline.remainingTime(), 100)))) {
    }
    const int status = WaitForChild(pid_, deadline);
    // The child is no longer ours to signal: its number may be reused, and the destructor kills
    // only a positive pid_.
    pid_ = -1;
    return status;
}
