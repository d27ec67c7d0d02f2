// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "app/app_context.h"

class PendingJobStore;
class QCoreApplication;
class SettingsStore;

// The executable's own name, without folder; this platform's programs have no extension.
inline constexpr auto kExeFileName = "ferrymax";

// The program start before any window: names, version and data paths for the program in
// programFolder, and the "App" setting as it was read.
AppContext StartContext(const QString& programFolder, const SettingsStore& settings);

// Temporary files that killed saves left beside the program's own files are removed, the
// pending jobs are loaded; on a first run (empty "App" setting) FirstRunSetup follows.
void LoadJobsAndSetUp(AppContext& context, PendingJobStore& store, SettingsStore& settings);

// The one-time set-up of a first run: the store file is written (so that it exists from
// now on), the Send To entry created and "App" set to the program folder. Each step is
// tried whatever happened to the one before, and nothing is reported.
void FirstRunSetup(AppContext& context, PendingJobStore& store, SettingsStore& settings);

// Qt's own dialogs (the input box, the buttons of message boxes, the folder picker) in
// Russian like the rest of the program: Qt's translations of its base module, installed
// beside Qt, are loaded into app. False, leaving them in English, when they are missing.
bool LoadQtTranslations(QCoreApplication& app);
