// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <memory>

// The per-user settings: application "Fmx", section "Russian", one text value per key,
// kept in $XDG_CONFIG_HOME/Fmx.ini (else ~/.config/Fmx.ini). Every write reaches the file
// at once and replaces it whole (data_file.h), so that a crash or a power cut leaves the
// old or the new file, and a write that returned survives a power cut. A pipe, socket or
// device at the name is never opened: every key reads as its default, and writes leave it
// alone.
class SettingsStore {
  public:
    SettingsStore();  // the user's file
    explicit SettingsStore(const QString& iniPath);
    // The user's file, read only: what is written stays in memory, shared by the copies of
    // this store, and is read back from there. For a program that never changes the user's
    // settings, without a file of its own.
    static SettingsStore ReadOnlyUserFile();

    QString Read(const QString& key, const QString& defaultValue) const;
    void Write(const QString& key, const QString& value);
    // Several keys in the order given, reaching the file in one write.
    void WriteAll(const QList<QPair<QString, QString>>& entries);
    const QString& Path() const { return path_; }

    static QString DefaultPath();

  private:
    QString path_;
    std::shared_ptr<QHash<QString, QString>> written_;  // set: writes stay in memory
};
