// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "cli_runner.h"
#include "jobs/pending_job_store.h"
#include "test_env.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QStringList>

// A test's own world for ferrymax-cli: the home, data and config folders of TestEnv, a
// folder of sources, and the target folder (not made: the program makes it). Arguments
// and expected texts name them as {src}, {out} and {root}.
struct CliFixture {
    TestEnv env;
    QString src = env.makeFolder("src");
    QString out = env.root() + "/out";

    QString StorePath() const { return env.dataHome() + "transact.fmdspec"; }
    QString SettingsPath() const { return env.configHome() + "Fmx.ini"; }

    QString Expand(QString text) const {
        return text.replace("{src}", src).replace("{out}", out).replace("{root}", env.root());
    }
    QStringList Expand(const QStringList& texts) const {
        QStringList expanded;
        for (const QString& text : texts) expanded << Expand(text);
        return expanded;
    }

    // Runs ferrymax-cli in the fixture's root folder, without a terminal.
    ProgramRun Run(const QStringList& args, const QStringList& env = {}) const {
        return RunCli(Expand(args), this->env.root(), env);
    }

    // The sources of the jobs the pending-job store holds.
    QStringList PendingSources() const {
        PendingJobStore store(StorePath());
        store.LoadPendingJobs();
        return store.sources().mid(1);
    }
};

// The files below folder (hidden ones too) by their paths relative to it, sorted.
inline QStringList FilesBelow(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

// The content the fixtures give the n-th file of a test: different for every file.
inline QByteArray ContentOf(int n) {
    return PatternBytes(5000 + 37 * n, quint32(n + 1));
}
