// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "gio_mount.h"

#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

namespace {

// Runs the gio program as a child process and reports how it ended through finished(). Connect()
// and Disconnect() store the answers gio may ask for and go through Start(), which resets the
// prompt state and returns while gio still runs. From then on the signals of process_ drive the
// work: output goes to AnswerPrompt(), the end to Finish(), a failed launch to FailToStart().
// Listing stands apart: it uses a process of its own and blocks the caller until gio ends or the
// time is up.
constexpr int kListWaitMs = 5000;

// The question gio asks last, without the default it offers: "User [u]: " gives "User".
QString PromptName(const QString& line) {
    // Output arrives in pieces, so a line without the closing ": " may be a question still
    // incomplete and gives an empty name. "Password: " is cut at its space to "Password:" and then
    // loses the colon.
    if (!line.endsWith(": ")) return QString();
    return line.section(' ', 0, 0).remove(':');
}

QString NotRunningMessage() {
    return "Программа gio не найдена: для сетевых папок нужен пакет gvfs.";
}

}  // namespace

GioMount::GioMount(QObject* parent) : QObject(parent) {
    connect(&process_, &QProcess::readyReadStandardOutput, this, &GioMount::AnswerPrompt);
    connect(&process_, &QProcess::finished, this, &GioMount::Finish);
    // QProcess sends no finished signal for a program that could not be launched. A crash does
    // send one, so it is left to Finish() and not reported twice.
    connect(&process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) FailToStart();
    });
}

// process_ is declared before the strings and so is destroyed after them; stopping gio here keeps
// Finish() from touching members that are already gone.
GioMount::~GioMount() {
    Cancel();
}

bool GioMount::IsNetworkAddress(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && !url.scheme().isEmpty() && url.scheme() != "file" &&
           !url.host().isEmpty() && !text.startsWith('-');
}

QStringList GioMount::ConnectArguments(const QString& address) {
    return {"mount", "--", address};
}

QStringList GioMount::DisconnectArguments(const QString& location) {
    return {"mount", "-u", "--", location};
}

QStringList GioMount::ListArguments() {
    return {"mount", "-l"};
}

QStringList GioMount::NetworkLocations(const QString& listing) {
    // "Mount(0): share on host -> smb://host/share/"
    static const QRegularExpression kMountLine(R"(^\s*Mount\(\d+\):.* -> (\S+)\s*$)");
    QStringList locations;
    for (const QString& line : listing.split('\n')) {
        const QRegularExpressionMatch match = kMountLine.match(line);
        if (!match.hasMatch()) continue;
        const QString location = match.captured(1);
        if (QUrl(location).scheme() != "file" && !locations.contains(location))
            locations << location;
    }
    return locations;
}

QString GioMount::GioProgram() {
    return QStandardPaths::findExecutable("gio");
}

void GioMount::Connect(const QString& address, const QString& user, const QString& password) {
    user_ = user;
    password_ = password;
    Start(ConnectArguments(address));
}

void GioMount::Disconnect(const QString& location) {
    user_.clear();
    password_.clear();
    Start(DisconnectArguments(location));
}

QStringList GioMount::ListNetworkLocations() {
    const QString program = GioProgram();
    if (program.isEmpty()) return {};
    QProcess list;
    list.start(program, ListArguments());
    list.closeWriteChannel();
    // Also false when gio could not be launched; kill() then has nothing to stop and the result is
    // empty as well.
    if (!list.waitForFinished(kListWaitMs)) {
        list.kill();
        list.waitForFinished();
        return {};
    }
    if (list.exitStatus() != QProcess::NormalExit || list.exitCode() != 0) return {};
    return NetworkLocations(QString::fromLocal8Bit(list.readAllStandardOutput()));
}

void GioMount::Cancel() {
    if (!running()) return;
    // Waiting below still runs Finish(), which clears the password; the blocker only keeps its
    // finished() from reaching listeners.
    const QSignalBlocker quiet(this);
    process_.kill();
    process_.waitForFinished();
}

void GioMount::Start(const QStringList& arguments) {
    if (running()) return;
    pendingOutput_.clear();
    promptsAnswered_.clear();
    const QString program = GioProgram();
    if (program.isEmpty()) {
        // This is sent before Connect() or Disconnect() returns, so callers must be ready for the
        // result before they call.
        emit finished(false, NotRunningMessage());
        return;
    }
    process_.start(program, arguments);
}

// gio asks "User [default]: ", "Domain [default]: " and "Password: " on its output and
// reads each answer as one line. Each question is answered once; when one comes again
// (a wrong password) the input is closed, so that gio gives up instead of waiting.
void GioMount::AnswerPrompt() {
    pendingOutput_ += QString::fromLocal8Bit(process_.readAllStandardOutput());
    const QString lastLine = pendingOutput_.section('\n', -1);
    const QString prompt = PromptName(lastLine);
    if (prompt.isEmpty()) return;
    // Forget the question just recognised, or the next piece of output would be matched together
    // with it.
    pendingOutput_.clear();
    if (promptsAnswered_.contains(prompt)) {
        process_.closeWriteChannel();
        return;
    }
    promptsAnswered_ << prompt;
    QString answer;
    if (prompt == "User")
        answer = user_;
    else if (prompt == "Password")
        answer = password_;
    else if (prompt != "Domain")
        return;  // another question: the user may cancel
    // For "Domain" the answer is still empty, so gio gets a bare newline.
    process_.write((answer + '\n').toLocal8Bit());
}

void GioMount::Finish(int exitCode, QProcess::ExitStatus status) {
    password_.clear();
    if (status == QProcess::NormalExit && exitCode == 0) {
        emit finished(true, QString());
        return;
    }
    QString message = QString::fromLocal8Bit(process_.readAllStandardError()).trimmed();
    if (message.isEmpty()) message = "gio завершилась с кодом " + QString::number(exitCode) + ".";
    emit finished(false, message);
}

void GioMount::FailToStart() {
    password_.clear();
    emit finished(false, NotRunningMessage());
}
