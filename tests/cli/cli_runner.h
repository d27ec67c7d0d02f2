// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <sys/types.h>
#include <QByteArray>
#include <QString>
#include <QStringList>

// The real programs, from the build's program folder (FM_BIN_DIR).
QString CliProgram();
QString WindowProgram();

struct ProgramRun {
    bool finished = false;  // false: it did not end within the time given, and was killed
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs a program with pipes for its output and standard input closed at once (no
// terminal), in workDir, with the test's environment (its own home and data folders)
// changed by env ("NAME=value"; "NAME=" removes NAME).
ProgramRun RunProgram(const QString& program, const QStringList& args, const QString& workDir,
                      const QStringList& env = {}, int timeoutMs = 60000);
inline ProgramRun RunCli(const QStringList& args, const QString& workDir,
                         const QStringList& env = {}) {
    return RunProgram(CliProgram(), args, workDir, env);
}

// Runs a program whose standard error is a pipe that nobody reads any more (its reading end
// was closed before the program started), with standard input and output on /dev/null.
// Its exit status; -1 when it ended by a signal, or did not end in time (it is killed).
int RunWithClosedErrorPipe(const QString& program, const QStringList& args, const QString& workDir,
                           int timeoutMs = 60000);

// A program on a pseudo-terminal of 100 columns: its standard input, output and error are
// the terminal, as in a terminal window. Every wait has a time limit, and a program still
// running at the end is killed.
class PtyProgram {
  public:
    PtyProgram() = default;
    ~PtyProgram();
    PtyProgram(const PtyProgram&) = delete;
    PtyProgram& operator=(const PtyProgram&) = delete;

    bool Start(const QString& program, const QStringList& args, const QString& workDir);
    // Reads the terminal until its output holds text; false when the time ran out first.
    bool WaitForOutput(const QByteArray& text, int timeoutMs);
    // Types bytes on the terminal's keyboard.
    void Type(const QByteArray& bytes);
    // Reads the terminal until the program ends; its exit status, -1 when it did not end
    // in time (it is killed then) or ended by a signal.
    int Finish(int timeoutMs);
    // Everything the program wrote on the terminal so far.
    const QByteArray& output() const { return output_; }
    pid_t pid() const { return pid_; }

  private:
    // Reads what is there within timeoutMs; false at the end of the output.
    bool ReadSome(int timeoutMs);

    pid_t pid_ = -1;
    int master_ = -1;
    QByteArray output_;
};
