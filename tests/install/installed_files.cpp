// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "installed_files.h"

#include "install_facts.h"

#include <QProcess>

#include <algorithm>

// Builds the sorted list of paths that the install and package tests compare with what they find,
// and runs the external programs those tests need. Paths stay relative to the prefix, so a caller
// can put its own prefix before them. A program run always yields a ProgramRun, even on failure,
// so callers check finished before they rely on exitCode.
QList<InstalledFile> ExpectedInstall() {
    const QString bin = kBinDir, helpers = kHelperDir, data = kDataDir, man = kManDir;
    QList<InstalledFile> files = {
        {bin + "/ferrymax", {}},
        {bin + "/ferrymax-cli", {}},
        {helpers + "/slicer", {}},
        {helpers + "/resize", {}},
        {data + "/applications/" + kAppId + ".desktop", {}},
        {data + "/metainfo/" + kAppId + ".metainfo.xml", {}},
        {QString(kProgramDataDir) + "/manual/ru.htm", {}},
        {QString(kDocDir) + "/copyright", {}},
        {QString(kDocDir) + "/changelog.gz", {}},
    };
    // Links point from bin/ to the helpers by a relative target, compared as text with the target
    // found.
    for (const char* tool : {"slicer", "resize"})
        files.append({bin + "/ferrymax-" + tool, QString(kHelpersFromBin) + "/" + tool});
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        files.append(
            {QString("%1/icons/hicolor/%2x%2/apps/%3.png").arg(data).arg(size).arg(kIconName), {}});
    for (const char* page : {"ferrymax", "ferrymax-cli", "ferrymax-slicer", "ferrymax-resize"})
        files.append({man + "/man1/" + page + ".1.gz", {}});
    // The lists are compared position by position, so the found files must be sorted by this same
    // order.
    std::sort(files.begin(), files.end(),
              [](const InstalledFile& a, const InstalledFile& b) { return a.path < b.path; });
    return files;
}

QStringList PathsOf(const QList<InstalledFile>& files) {
    QStringList paths;
    for (const InstalledFile& file : files)
        paths << (file.linkTarget.isEmpty() ? file.path : file.path + " -> " + file.linkTarget);
    return paths;
}

ProgramRun RunProgram(const QString& program, const QStringList& arguments, const QString& folder,
                      int timeoutMs) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (!folder.isEmpty()) process.setWorkingDirectory(folder);
    process.start(program, arguments);
    ProgramRun run;
    run.started = process.waitForStarted(timeoutMs);
    run.finished = run.started && process.waitForFinished(timeoutMs);
    // Also reached when the start failed; after a timeout, the second wait lets the killed program
    // end before its output and status are read.
    if (!run.finished) {
        process.kill();
        process.waitForFinished(5000);
    }
    run.output = process.readAll();
    // A crashed or killed program gives -1.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return run;
}
