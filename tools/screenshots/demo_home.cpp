// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "demo_home.h"

#include "app/settings_store.h"

#include <QDir>
#include <QFile>

namespace {

const QStringList kDemoFileNames = {"debian-12.5.0-amd64-DVD-1.iso",
                                    "Отчёт за квартал.pdf",
                                    "Фото с отпуска.zip",
                                    "presentation.odp",
                                    "music.flac",
                                    "Договор аренды.docx"};

void SetEnv(const char* name, const QString& value) {
    qputenv(name, QFile::encodeName(value));
}

// A fresh folder of that name: an existing one may be someone's, so it is never reused.
QString FreshFolder(const QString& path) {
    return QDir().mkdir(path) ? path : QString();
}

}  // namespace

DemoHome::DemoHome() : root_(FreshFolder(QDir::tempPath() + "/ferrymax-demo")) {
    if (root_.isEmpty()) return;
    for (const char* folder : {"Дистрибутивы", "Книги", "Фото 2024"})
        QDir(root_).mkpath(QString("home/Загрузки/") + folder);
    QDir(root_).mkpath("home/newfiles");
    QDir(root_).mkpath("data");
    QDir(root_).mkpath("config");
    SetEnv("HOME", home());
    SetEnv("XDG_DATA_HOME", root_ + "/data");
    SetEnv("XDG_CONFIG_HOME", root_ + "/config");
    WriteDemoFiles();
    WriteSettings();
}

DemoHome::~DemoHome() {
    if (!root_.isEmpty()) QDir(root_).removeRecursively();
}

QString DemoHome::home() const {
    return root_ + "/home";
}
QString DemoHome::downloads() const {
    return home() + "/Загрузки";
}
QString DemoHome::pendingStorePath() const {
    return root_ + "/data/transact.fmdspec";
}

QStringList DemoHome::demoFiles() const {
    QStringList paths;
    for (const QString& name : kDemoFileNames) paths << downloads() + "/" + name;
    return paths;
}

void DemoHome::WriteDemoFiles() const {
    for (const QString& path : demoFiles()) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) file.write(QByteArray(4096, 'x'));
    }
}

// The settings a user would have after a few runs: source browser on the downloads
// folder, target folder "newfiles" in the home folder, no game invitations.
void DemoHome::WriteSettings() const {
    SettingsStore settings(root_ + "/config/Fmx.ini");
    settings.Write("App", "/usr/bin");
    settings.Write("Game", "no");
    settings.Write("Outpath", home() + "/newfiles");
    settings.Write("Drive", "/");
    settings.Write("Dir", downloads());
    settings.Write("BSize", "32768");
}
