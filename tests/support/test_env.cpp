// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QtTest>

#include <filesystem>
#include <system_error>

namespace {
void SetEnv(const char* name, const QString& value) {
    qputenv(name, QFile::encodeName(value));
}
void RestoreEnv(const char* name, const QByteArray& old) {
    if (old.isNull())
        qunsetenv(name);
    else
        qputenv(name, old);
}

// Qt's own settings (a file dialog's, in QtProject.conf) go where the user's configuration
// is. QSettings reads XDG_CONFIG_HOME once per process, so the folder is given to it too.
void SetQtSettingsFolder(const QString& folder) {
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, folder);
}

QString ConfigFolderOf(const QByteArray& configHome, const QByteArray& home) {
    return QFile::decodeName(configHome.isEmpty() ? home + "/.config" : configHome);
}

// Removes a folder and all below it by the bytes of the names: QTemporaryDir leaves names
// that are no UTF-8 (and so the folders above them) behind.
void RemoveTree(const QString& folder) {
    std::error_code error;
    std::filesystem::remove_all(QFile::encodeName(folder).toStdString(), error);
}
}  // namespace

TestEnv::TestEnv()
    : oldHome_(qgetenv("HOME")),
      oldData_(qgetenv("XDG_DATA_HOME")),
      oldConfig_(qgetenv("XDG_CONFIG_HOME")) {
    QDir(root()).mkpath("home");
    QDir(root()).mkpath("data");
    QDir(root()).mkpath("config");
    SetEnv("HOME", home());
    SetEnv("XDG_DATA_HOME", root() + "/data");
    SetEnv("XDG_CONFIG_HOME", root() + "/config");
    SetQtSettingsFolder(root() + "/config");
}

TestEnv::~TestEnv() {
    RestoreEnv("HOME", oldHome_);
    RestoreEnv("XDG_DATA_HOME", oldData_);
    RestoreEnv("XDG_CONFIG_HOME", oldConfig_);
    SetQtSettingsFolder(ConfigFolderOf(oldConfig_, oldHome_));
    RemoveTree(root());
}

QString TestEnv::home() const {
    return root() + "/home";
}
QString TestEnv::dataHome() const {
    return root() + "/data/";
}
QString TestEnv::configHome() const {
    return root() + "/config/";
}

QString TestEnv::makeFolder(const QString& name) const {
    const QString path = root() + "/" + name;
    QDir().mkpath(path);
    return path;
}

void WriteTestFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(f.write(bytes), qint64(bytes.size()));
}

QByteArray ReadTestFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QByteArray();
    return f.readAll();
}

QByteArray PatternBytes(qint64 size, quint32 seed) {
    QByteArray out(size, Qt::Uninitialized);
    quint32 x = seed * 2654435761u + 1;
    for (qint64 i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        out[i] = char(x & 0xff);
    }
    return out;
}
