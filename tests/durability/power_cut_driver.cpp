// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The program under a power cut: the real copy engine copying one file, or the program's
// own files saved again and again. The power-cut test starts it, cuts the power under it
// and kills it, then starts it again to resume.
//
//   fm_power_cut_driver copy SOURCE TARGET BLOCK_SIZE STORE
//       copies SOURCE to TARGET with the default action "resume" and prints every status
//       line; exits 0 when the file was copied
//   fm_power_cut_driver saves FOLDER
//       saves version 1, 2, ... of the store, "top.fmd" and "Fmx.ini" below FOLDER (see
//       saved_versions.h) and prints "saved N" once all three of version N are saved

#include "app/options.h"
#include "engine/copy_one_file.h"
#include "engine/copy_state.h"
#include "jobs/pending_job_store.h"
#include "recording_host.h"
#include "saved_versions.h"

#include <QCoreApplication>
#include <QDir>
#include <QThread>

#include <cstdio>

namespace {

constexpr auto kCopied = "Файл скопирован!";
// The saves stop by themselves after this many versions, should nobody kill them.
constexpr int kMaxVersions = 100000;
// The program saves now and then, not all the time: between two versions the disk is left
// alone, so that nothing but the save itself makes it durable.
constexpr int kPauseMs = 100;

void PrintLine(const QString& text) {
    std::fputs((text + "\n").toUtf8().constData(), stdout);
    std::fflush(stdout);
}

int CopyFile(const QString& source, const QString& target, qint32 blockSize,
             const QString& storePath) {
    CopyState state;
    state.blockSize = blockSize;
    state.refreshInterval = RefreshIntervalFor(blockSize);
    Options options;
    options.DA = kActionResume;
    PendingJobStore store(storePath);
    RecordingHost host;
    host.onStatus = PrintLine;
    CopyEngine engine(state, options, store, host);
    store.RecordPendingJob(source, target);
    engine.CopyOneFile(source, target, 1);
    return !host.statusLines.isEmpty() && host.statusLines.last() == kCopied ? 0 : 1;
}

int SaveVersions(const QString& folder) {
    const SavedFiles files(folder);
    QDir().mkpath(folder + "/data");
    QDir().mkpath(folder + "/config");
    VersionWriter writer(files);
    for (int version = 1; version <= kMaxVersions; ++version) {
        writer.Save(version);
        PrintLine(QString("saved %1").arg(version));
        QThread::msleep(kPauseMs);
    }
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 6 && args[1] == "copy")
        return CopyFile(args[2], args[3], args[4].toInt(), args[5]);
    if (args.size() == 3 && args[1] == "saves") return SaveVersions(args[2]);
    std::fputs("usage: fm_power_cut_driver copy SOURCE TARGET BLOCK_SIZE STORE | saves FOLDER\n",
               stderr);
    return 2;
}
