// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "path_helpers.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace {

QString EnvFolder(const char* name, const QString& fallbackBelowHome) {
    const QString value = qEnvironmentVariable(name);
    if (!value.isEmpty() && QDir::isAbsolutePath(value)) return value;
    return QDir::homePath() + "/" + fallbackBelowHome;
}

QString XdgDataHome() {
    return EnvFolder("XDG_DATA_HOME", ".local/share");
}
QString XdgConfigHome() {
    return EnvFolder("XDG_CONFIG_HOME", ".config");
}

// A user folder: created when missing, as the shell's create flag asks, or only named.
QString UserFolder(const QString& path, MissingFolder missing) {
    if (path.isEmpty()) return QString();
    if (missing == MissingFolder::Name) return path;
    QDir().mkpath(path);
    return QFileInfo(path).isDir() ? path : QString();
}

// A folder of the system: never created, only reported when it exists.
QString SystemFolder(const QString& path) {
    return QFileInfo(path).isDir() ? path : QString();
}

QString StandardFolder(QStandardPaths::StandardLocation location, MissingFolder missing) {
    const QString path = QStandardPaths::writableLocation(location);
    // Qt falls back to the home folder itself when a user directory is not configured;
    // that is no equivalent of the special folder.
    if (path.isEmpty() || QDir(path) == QDir::home()) return QString();
    return UserFolder(path, missing);
}

QString RawSpecialFolder(int number, MissingFolder m) {
    using Std = QStandardPaths;
    switch (number) {
        case 0:
        case 26:  // application data
            return UserFolder(XdgDataHome(), m);
        case 5:  // documents
            return StandardFolder(Std::DocumentsLocation, m);
        case 9:  // Send To entries
            return UserFolder(XdgDataHome() + "/applications", m);
        case 7:  // startup
            return UserFolder(XdgConfigHome() + "/autostart", m);
        case 16:  // desktop
            return StandardFolder(Std::DesktopLocation, m);
        case 20:  // fonts
            return UserFolder(XdgDataHome() + "/fonts", m);
        case 22:  // common programs
            return SystemFolder("/usr/share/applications");
        case 24:  // common startup
            return SystemFolder("/etc/xdg/autostart");
        case 38:  // program files
            return SystemFolder("/opt");
        case 46:  // shared documents
            return StandardFolder(Std::PublicShareLocation, m);
        default:  // no equivalent on Linux (control panel, favourites, ...)
            return QString();
    }
}

}  // namespace

QString WithTrailingSlash(const QString& path) {
    if (path.endsWith('/') || path.endsWith('\\')) return path;
    return path + "/";
}

QString FileNameOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? path : path.mid(slash + 1);
}

QString ReplaceText(const QString& find, const QString& replacement, const QString& text) {
    if (find.isEmpty()) return text;
    QString out;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(find, from, Qt::CaseInsensitive);
        if (at < 0) break;
        out += text.mid(from, at - from) + replacement;
        from = at + find.size();
    }
    return out + text.mid(from);
}

QString SpecialFolderPath(int folderNumber, MissingFolder missing) {
    QString path = RawSpecialFolder(folderNumber, missing);
    const qsizetype nul = path.indexOf(QChar(0));
    if (nul >= 0) path.truncate(nul);
    return path.isEmpty() ? QString() : WithTrailingSlash(path);
}

int OpenWithShell(const QString& file, int /*showCommand*/, const QString& parameters) {
    constexpr int kOpened = 42, kFileMissing = 2, kNoAssociation = 31;
    if (file.isEmpty()) return kFileMissing;
    const QUrl url = QUrl::fromUserInput(file, QDir::currentPath(), QUrl::AssumeLocalFile);
    if (url.isLocalFile()) {
        const QFileInfo info(url.toLocalFile());
        if (!info.exists()) return kFileMissing;
        if (info.isFile() && info.isExecutable()) {
            const QStringList args = parameters.isEmpty() ? QStringList() : QStringList{parameters};
            return QProcess::startDetached(info.absoluteFilePath(), args) ? kOpened
                                                                          : kNoAssociation;
        }
    }
    // The desktop's own opener picks the associated program (xdg-open is what Qt's
    // desktop services call on Linux as well).
    return QProcess::startDetached("xdg-open", {url.toString()}) ? kOpened : kNoAssociation;
}

bool EnableCommonControls() {
    return true;
}
