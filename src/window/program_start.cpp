// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "program_start.h"

#include "app/data_file.h"
#include "app/settings_store.h"
#include "jobs/pending_job_store.h"
#include "shell/send_to.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

AppContext StartContext(const QString& programFolder, const SettingsStore& settings) {
    AppContext context = MakeAppContext(kExeFileName, programFolder);
    context.AppPathSetting = settings.Read("App", "");
    return context;
}

void LoadJobsAndSetUp(AppContext& context, PendingJobStore& store, SettingsStore& settings) {
    // A save that was killed half way leaves its temporary file beside the file it saved.
    for (const QString& path :
         {context.PendingStorePath, context.TopFilePath, settings.Path(), SendToEntryPath()})
        RemoveStaleSaveFiles(path);
    store.LoadPendingJobs();
    if (context.AppPathSetting.isEmpty()) FirstRunSetup(context, store, settings);
}

void FirstRunSetup(AppContext& context, PendingJobStore& store, SettingsStore& settings) {
    store.SavePendingJobs();
    CreateSendToShortcut("Ferrymax", context.ProgramFolder + context.ExeFileName);
    // Without its trailing "/"; the root folder stays "/" so that the setting is never
    // empty again.
    const QString folder = QDir::cleanPath(context.ProgramFolder);
    settings.Write("App", folder);
    context.AppPathSetting = folder;
}

bool LoadQtTranslations(QCoreApplication& app) {
    auto* translator = new QTranslator(&app);
    if (!translator->load("qtbase_ru", QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}
