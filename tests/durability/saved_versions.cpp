// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "saved_versions.h"

#include "app/settings_store.h"
#include "engine/speed_records.h"
#include "jobs/pending_job_store.h"

#include <QFile>
#include <QRegularExpression>

#include <functional>
#include <iterator>

namespace {

// Versions differ in length, so that a short file of one cannot pass for another.
int StoreEntries(int version) {
    return 1 + version % 5;
}
QString StoreSource(int version, int entry) {
    return QString("/source/version %1/file %2").arg(version).arg(entry);
}
QString StoreTarget(int version, int entry) {
    return QString("/target/version %1/file %2 of %3").arg(version).arg(entry).arg(entry * 7);
}
QString TopName(int version) {
    return QString("version %1").arg(version);
}
constexpr qint32 kTopSpeedBase = 100000;
QString SettingsPadding(int version) {
    return QString(version % 61, QChar('x'));
}

// The bytes of a file, or no value when it cannot be read; a missing file reads as empty.
std::optional<QByteArray> Bytes(const QString& path) {
    QFile file(path);
    if (!file.exists()) return QByteArray();
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.readAll();
}

}  // namespace

SavedFiles::SavedFiles(const QString& folder)
    : storePath(folder + "/data/transact.fmdspec"),
      topFilePath(folder + "/data/top.fmd"),
      settingsPath(folder + "/config/Fmx.ini") {}

VersionWriter::VersionWriter(const SavedFiles& files) : files_(files) {}

void VersionWriter::Save(int version) {
    const std::function<void()> saves[] = {
        [&] {
            PendingJobStore store(files_.storePath);
            StoreBatch batch(store);
            store.ClearPendingJobs();
            for (int entry = 1; entry <= StoreEntries(version); ++entry)
                store.RecordPendingJob(StoreSource(version, entry), StoreTarget(version, entry));
        },
        [&] {
            SpeedRecords records(SettingsStore(files_.settingsPath), files_.topFilePath);
            records.LoadTopFiles();
            records.RecordTopFile(TopName(version), kTopSpeedBase + version);
        },
        [&] {
            SettingsStore(files_.settingsPath)
                .WriteAll({{"Version", QString::number(version)},
                           {"Padding", SettingsPadding(version)},
                           {"Check", QString::number(version)}});
        },
    };
    // Each file is in turn the last one saved, with nothing written after it until the next
    // version: only its own save can then have made it durable.
    const int count = int(std::size(saves));
    for (int i = 1; i <= count; ++i) saves[(version + i) % count]();
}

std::optional<int> StoreVersion(const QString& path) {
    const std::optional<QByteArray> bytes = Bytes(path);
    if (!bytes) return std::nullopt;
    if (bytes->isEmpty()) return 0;
    PendingJobStore store(path);
    store.LoadPendingJobs();
    // A damaged file loads as an empty store, which writes other bytes than the file holds.
    if (store.FileBytes() != *bytes || store.jobCount() == 0) return std::nullopt;
    static const QRegularExpression pattern("^/source/version (\\d+)/file 1$");
    const QRegularExpressionMatch match = pattern.match(store.sources()[1]);
    if (!match.hasMatch()) return std::nullopt;
    const int version = match.captured(1).toInt();
    if (store.jobCount() != StoreEntries(version)) return std::nullopt;
    for (int entry = 1; entry <= store.jobCount(); ++entry) {
        if (store.sources()[entry] != StoreSource(version, entry) ||
            store.targets()[entry] != StoreTarget(version, entry))
            return std::nullopt;
    }
    return version;
}

std::optional<int> TopFileVersion(const QString& path) {
    const std::optional<QByteArray> bytes = Bytes(path);
    if (!bytes) return std::nullopt;
    if (bytes->isEmpty()) return 0;
    const TopTable table = DecodeTopFile(*bytes);
    // Reading stops quietly where a file ends; a whole file is exactly what its table writes.
    if (EncodeTopFile(table) != *bytes) return std::nullopt;
    const int version = table[0].speed - kTopSpeedBase;
    if (version < 1 || table[0].name != TopName(version)) return std::nullopt;
    return version;
}

std::optional<int> SettingsVersion(const QString& path) {
    const std::optional<QByteArray> bytes = Bytes(path);
    if (!bytes) return std::nullopt;
    if (bytes->isEmpty()) return 0;
    const SettingsStore settings(path);
    bool isNumber = false;
    const int version = settings.Read("Version", "").toInt(&isNumber);
    if (!isNumber || version < 1 || settings.Read("Check", "") != QString::number(version) ||
        settings.Read("Padding", "") != SettingsPadding(version))
        return std::nullopt;
    return version;
}
