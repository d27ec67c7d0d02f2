// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The program's own files as the power-cut tests save them over and over: version v of the
// pending-job store, "top.fmd" and "Fmx.ini" each says v inside, in a shape that only a
// whole file of that version has, so that a file cut short or left empty is told apart
// from an old or a new version.

#include <QString>
#include <optional>

// Where the three files lie below one folder.
struct SavedFiles {
    QString storePath;     // data/transact.fmdspec
    QString topFilePath;   // data/top.fmd
    QString settingsPath;  // config/Fmx.ini
    explicit SavedFiles(const QString& folder);
};

// Saves version v (1 or more) of each file through the program's own saving code; the
// order of the three files turns with every version.
class VersionWriter {
  public:
    explicit VersionWriter(const SavedFiles& files);
    void Save(int version);

  private:
    SavedFiles files_;
};

// The version a file holds: 0 when it is missing or empty (nothing was saved yet), no
// value when it holds anything but one whole version.
std::optional<int> StoreVersion(const QString& path);
std::optional<int> TopFileVersion(const QString& path);
std::optional<int> SettingsVersion(const QString& path);
