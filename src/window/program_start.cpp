#include "program_start.h"

#include "app/settings_store.h"
#include "jobs/pending_job_store.h"
#include "shell/send_to.h"

#include <QDir>

AppContext StartContext(const QString& programFolder, const SettingsStore& settings) {
    AppContext context = MakeAppContext(kExeFileName, programFolder);
    context.AppPathSetting = settings.Read("App", "");
    return context;
}

void LoadJobsAndSetUp(AppContext& context, PendingJobStore& store, SettingsStore& settings) {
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
