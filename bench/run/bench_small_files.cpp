// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A folder-mode copy run of many small files through the main window (offscreen): the folder
// is opened in the folder list, "Copy folders" is on, and the Copy button scans the folder
// and copies every file, each flushed to the device before its "Файл скопирован!". Runs of
// 1,000 and 10,000 files of 1 KiB, in a folder on a real disk, against `cp -r` followed by
// `sync` of the same folder.
//
// Goals: the time per file of the 10,000-file run is at most 1.3 times that of the
// 1,000-file run; the 10,000-file run takes at most 3 times `cp -r` + `sync`. For
// information: a loop that only creates, writes, flushes and renames each file and flushes
// its folder, the floor that a copy whose every file keeps its data and its name through a
// power cut sets on this disk.
//
// Usage: bench_small_files FOLDER [runs, 3 by default]

#include "app/app_context.h"
#include "bench_tools.h"
#include "jobs/job_list.h"
#include "jobs/pending_job_store.h"
#include "platform/file_api.h"
#include "window/frm_bc.h"
#include "window/source_browser.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

void MakeFiles(const QString& folder, int count) {
    QDir().mkpath(folder);
    for (int i = 0; i < count; ++i) {
        QFile file(folder + QString("/file%1.bin").arg(i, 5, 10, QChar('0')));
        if (file.size() == 1024) continue;
        if (file.open(QIODevice::WriteOnly)) file.write(QByteArray(1024, char('a' + i % 26)));
    }
}

// Before every timed case: no copy left, nothing of an earlier case waiting to be written.
void Clean(const QString& out) {
    QDir(out).removeRecursively();
    QDir().mkpath(out);
    QProcess::execute("sync", {});
}

// The files below folder, at any depth (folder mode copies into the scanned folder's name).
int CountFiles(const QString& folder) {
    int count = 0;
    QDirIterator files(folder, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        files.next();
        ++count;
    }
    return count;
}

// The per-file work every durable copy of a small file does: create, write, flush, rename,
// and flush the folder, so that the new name is on the device too.
void FlushLoop(const QString& source, const QString& out) {
    using namespace platform;
    for (const QString& name : QDir(source).entryList(QDir::Files)) {
        QFile in(source + "/" + name);
        in.open(QIODevice::ReadOnly);
        const QByteArray data = in.readAll();
        OpenResult partial = OpenFile(out + "/" + name + ".pt", Access::ReadWrite,
                                      Sharing::Exclusive, Disposition::OpenAlways);
        WriteAt(partial.handle, 0, 0, data.constData(), qint32(data.size()), nullptr);
        Flush(partial.handle);
        CloseFile(partial.handle);
        RenameNoReplace(out + "/" + name + ".pt", out + "/" + name);
        FlushFolder(out);
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: bench_small_files FOLDER [runs]\n");
        return 2;
    }
    const QString folder = QDir(args[1]).absolutePath();
    const int runs = args.size() > 2 ? qMax(1, args[2].toInt()) : 3;
    UsePrivateHome(folder);
    const QString out = folder + "/out";
    const AppContext context = MakeAppContext("ferrymax", folder + "/");
    PendingJobStore store(context.PendingStorePath);
    FrmBC window(context, store);
    window.Load(QString());
    window.findChild<QLineEdit*>("Text1")->setText(out);

    std::printf("Folder-mode copy runs of small files of 1 KiB into %s, best of %d runs\n",
                qPrintable(out), runs);
    bool met = true;
    double perFileSmall = 0;
    for (const int count : {1000, 10000}) {
        const QString source = folder + QString("/src%1").arg(count);
        MakeFiles(source, count);
        double run = 1e9, cp = 1e9, floor = 1e9;
        bool copied = true;
        for (int i = 0; i < runs; ++i) {
            Clean(out);
            window.findChild<FolderList*>("Dir1")->setPath(source);
            window.findChild<QAction*>("mnuCF")->trigger();
            run = std::min(run,
                           Seconds([&] { window.findChild<QPushButton*>("Command1")->click(); }));
            copied = copied && CountFiles(out) == count && window.jobs().count() == 0;
            Clean(out);
            cp = std::min(cp, Seconds([&] {
                              QProcess::execute("cp", {"-r", source + "/.", out});
                              QProcess::execute("sync", {});
                          }));
            Clean(out);
            floor = std::min(floor, Seconds([&] { FlushLoop(source, out); }));
        }
        const double perFile = run / count;
        std::printf(
            "  %5d files: run %7.3f s (%.3f ms a file), cp -r + sync %6.3f s, "
            "create-write-flush-rename-flush alone %6.3f s%s\n",
            count, run, perFile * 1000, cp, floor, copied ? "" : "  (NOT ALL COPIED)");
        met = met && copied;
        if (count == 1000) {
            perFileSmall = perFile;
        } else {
            met &= Goal("time per file, 10,000 files / 1,000 files", perFile / perFileSmall, 1.3,
                        false);
            met &= Goal("10,000 files / cp -r + sync", run / cp, 3.0, false);
            std::printf("  %-58s %6.3f (for information)\n",
                        "10,000 files / create-write-flush-rename-flush alone", run / floor);
        }
    }
    QDir(out).removeRecursively();
    return met ? 0 : 1;
}
