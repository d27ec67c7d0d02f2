#include "settings_store.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {
constexpr auto kSection = "Russian";
}

QString SettingsStore::DefaultPath() {
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty() || !QDir::isAbsolutePath(config)) config = QDir::homePath() + "/.config";
    return config + "/Fmx.ini";
}

SettingsStore::SettingsStore() : path_(DefaultPath()) {}
SettingsStore::SettingsStore(const QString& iniPath) : path_(iniPath) {}

QString SettingsStore::Read(const QString& key, const QString& defaultValue) const {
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
    QDir().mkpath(QFileInfo(path_).absolutePath());
    QSettings s(path_, QSettings::IniFormat);
    s.beginGroup(kSection);
    for (const auto& [key, value] : entries) s.setValue(key, value);
    s.endGroup();
    s.sync();
}
