// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app_context.h"

#include "app/path_helpers.h"
#include "app/version.h"

// Builds the start-up record from the build's version numbers and the folder chosen for the data
// files; AppPathSetting is left empty here.
QString MakeVersionText(int major, int minor) {
    const QString minorText = QString::number(minor);
    // Only a one-character minor is padded: 1 and 5 give "1.05", 1 and 12 give "1.12".
    return QString::number(major) + "." + (minorText.size() == 1 ? "0" + minorText : minorText);
}

QString VersionText() {
    return MakeVersionText(FERRYMAX_VERSION_MAJOR, FERRYMAX_VERSION_MINOR);
}

AppContext MakeAppContext(const QString& exeFileName, const QString& programFolder) {
    AppContext c;
    c.ExeFileName = exeFileName;
    c.VersionText = VersionText();
    QString data = SpecialFolderPath(0).trimmed();
    // A non-empty SpecialFolderPath result already ends with a slash; the fallback needs one too,
    // as file names are appended directly.
    if (data.isEmpty()) data = WithTrailingSlash(programFolder);
    c.DataFolder = data;
    c.PendingStorePath = data + "transact.fmdspec";
    c.TopFilePath = data + "top.fmd";
    c.ProgramFolder = WithTrailingSlash(programFolder);
    return c;
}
