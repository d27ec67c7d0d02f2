// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// The program-wide facts fixed at start-up: names, version and where the data files live.
struct AppContext {
    QString ExeFileName;       // "ferrymax"
    QString VersionText;       // "1.05" for version 1.5
    QString DataFolder;        // with a trailing "/"
    QString PendingStorePath;  // DataFolder + "transact.fmdspec"
    QString TopFilePath;       // DataFolder + "top.fmd"
    QString AppPathSetting;    // the "App" setting as read at start; empty on a first run
    QString ProgramFolder;     // folder of the executable, with a trailing "/"
};

// Major version, ".", minor version with one leading "0" when it has a single digit.
QString MakeVersionText(int major, int minor);
// The version of this build.
QString VersionText();

// Fills names, version and data paths. The data files go into the user's
// application-data folder, or into the program folder when there is none.
AppContext MakeAppContext(const QString& exeFileName, const QString& programFolder);
