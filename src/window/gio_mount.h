// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>
#include <QProcess>
#include <QStringList>

// Network locations through GVfs: `gio mount ADDRESS` connects one, `gio mount -u
// LOCATION` disconnects it, `gio mount -l` lists what is mounted. The address is always
// one argument after "--", so no text typed in can become an option of gio. When gio
// asks for a user name or password it reads them from its input, so they are written
// there and never appear on a command line.
class GioMount : public QObject {
    Q_OBJECT
  public:
    explicit GioMount(QObject* parent = nullptr);
    ~GioMount() override;

    // True for an address gio can mount: an URL with a scheme other than "file" and a
    // host, such as smb://host/share or sftp://user@host/.
    static bool IsNetworkAddress(const QString& text);
    // The arguments of gio for each command.
    static QStringList ConnectArguments(const QString& address);
    static QStringList DisconnectArguments(const QString& location);
    static QStringList ListArguments();
    // The mounted network locations named in the output of `gio mount -l`, each once.
    static QStringList NetworkLocations(const QString& listing);

    // The program that runs, "gio" looked up on the PATH; "" when it is not installed.
    static QString GioProgram();

    // Starts connecting; finished() reports the end. The user name (empty: gio's
    // default) and the password answer gio's questions, once each.
    void Connect(const QString& address, const QString& user, const QString& password);
    // Starts disconnecting; finished() reports the end.
    void Disconnect(const QString& location);
    // The mounted network locations now (waits for gio a few seconds at most); empty
    // when gio is missing or fails.
    QStringList ListNetworkLocations();
    // Stops a command that still runs; finished() is not sent for it.
    void Cancel();
    bool running() const { return process_.state() != QProcess::NotRunning; }

  signals:
    // ok: gio succeeded; otherwise message tells why not.
    void finished(bool ok, const QString& message);

  private:
    void Start(const QStringList& arguments);
    void AnswerPrompt();
    void Finish(int exitCode, QProcess::ExitStatus status);
    void FailToStart();

    QProcess process_;
    QString user_, password_;
    QString pendingOutput_;
    QStringList promptsAnswered_;
};
