// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What an install of this build puts below its prefix, and running the installed programs.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

struct InstalledFile {
    QString path;        // relative to the prefix
    QString linkTarget;  // the target a link names; empty for a file

    bool operator==(const InstalledFile&) const = default;
};

// The files and links of an install, sorted by path: the programs, the helper programs
// with their links in bin/, the desktop entry, metainfo and icons, the help page, the
// manual pages and the package's documents.
QList<InstalledFile> ExpectedInstall();

// The paths, for a readable comparison.
QStringList PathsOf(const QList<InstalledFile>& files);

struct ProgramRun {
    bool started = false;   // false: no such program, or it could not be run
    bool finished = false;  // false: it did not start, or did not end in time and was killed
    int exitCode = -1;
    QByteArray output;  // standard output and error
};

// Runs a program to its end, at most timeoutMs, in folder (the current one when empty).
ProgramRun RunProgram(const QString& program, const QStringList& arguments,
                      const QString& folder = QString(), int timeoutMs = 60000);
