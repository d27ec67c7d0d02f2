// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "settings_store.h"

#include "app/data_file.h"
#include "platform/file_api.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace {

constexpr auto kSection = "Russian";

// Qt keeps a settings file it has read, and reads it again only when its size or its
// modification time (in milliseconds) has changed. A new version of the same size made
// within the same millisecond would go unseen, so it always gets a later time.
void GiveLaterTime(const QString& copy, const QString& path) {
    const QFileInfo old(path);
    if (!old.exists()) return;
    const QDateTime oldTime = old.lastModified();
    if (QFileInfo(copy).lastModified() > oldTime) return;
    QFile file(copy);
    if (file.open(QIODevice::ReadWrite))
        file.setFileTime(oldTime.addMSecs(1), QFileDevice::FileModificationTime);
}

}  // namespace

QString SettingsStore::DefaultPath() {
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty() || !QDir::isAbsolutePath(config)) config = QDir::homePath() + "/.config";
    return config + "/Fmx.ini";
}

SettingsStore::SettingsStore() : path_(DefaultPath()) {}
SettingsStore::SettingsStore(const QString& iniPath) : path_(iniPath) {}

SettingsStore SettingsStore::ReadOnlyUserFile() {
    SettingsStore store;
    store.written_ = std::make_shared<QHash<QString, QString>>();
    return store;
}

QString SettingsStore::Read(const QString& key, const QString& defaultValue) const {
    if (written_ && written_->contains(key)) return written_->value(key);
    // Only a regular file is read: opening a pipe at the name would block the program.
    if (platform::FileState(path_) != 1) return defaultValue;
    QSettings s(path_, QSettings::IniFormat);
    s.beginGroup(kSection);
    const QVariant v = s.value(key);
    if (!v.isValid()) return defaultValue;
    // A hand-edited file may hold a list ("a, b"); take it back as the text it was.
    if (v.userType() == QMetaType::QStringList) return v.toStringList().join(", ");
    return v.toString();
}

void SettingsStore::Write(const QString& key, const QString& value) {
    WriteAll({{key, value}});
}

void SettingsStore::WriteAll(const QList<QPair<QString, QString>>& entries) {
    if (written_) {
        for (const auto& [key, value] : entries) written_->insert(key, value);
        return;
    }
    QDir().mkpath(QFileInfo(path_).absolutePath());
    // The keys are set in a copy of the file, which then replaces the file whole. A pipe,
    // socket or device at the name is neither written through nor replaced.
    const std::optional<QByteArray> old = ReadFileIfAny(path_);
    if (!old) return;
    ReplaceFile(path_, *old, [&](const QString& copy) {
        QSettings s(copy, QSettings::IniFormat);
        s.beginGroup(kSection);
        for (const auto& [key, value] : entries) s.setValue(key, value);
        s.endGroup();
        s.sync();
        // A file with lines Qt cannot parse is still written (keeping what it could read).
        if (s.status() == QSettings::AccessError) return false;
        GiveLaterTime(copy, path_);
        return true;
    });
}
