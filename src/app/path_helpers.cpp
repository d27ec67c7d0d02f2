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

QString XdgDataHome() { return EnvFolder("XDG_DATA_HOME", ".local/share"); }
QString XdgConfigHome() { return EnvFolder("XDG_CONFIG_HOME", ".config"); }

// A user folder: created when missing, as the shell's create flag asks.
QString UserFolder(const QString& path) {
    if (path.isEmpty()) return QString();
    QDir().mkpath(path);
    return QFileInfo(path).isDir() ? path : QString();
}

// A folder of the system: never created, only reported when it exists.
QString SystemFolder(const QString& path) { return QFileInfo(path).isDir() ? path : QString(); }

QString StandardFolder(QStandardPaths::StandardLocation location) {
    const QString path = QStandardPaths::writableLocation(location);
    // Qt falls back to the home folder itself when a user directory is not configured;
    // that is no equivalent of the special folder.
    if (path.isEmpty() || QDir(path) == QDir::home()) return QString();
    return UserFolder(path);
}

QString RawSpecialFolder(int number) {
    switch (number) {
        case 0:
        case 26: return UserFolder(XdgDataHome());                       // application data
        case 5: return StandardFolder(QStandardPaths::DocumentsLocation);  // documents
        case 9: return UserFolder(XdgDataHome() + "/applications");        // Send To entries
        case 7: return UserFolder(XdgConfigHome() + "/autostart");         // startup
        case 16: return StandardFolder(QStandardPaths::DesktopLocation);   // desktop
        case 20: return UserFolder(XdgDataHome() + "/fonts");              // fonts
        case 22: return SystemFolder("/usr/share/applications");           // common programs
        case 24: return SystemFolder("/etc/xdg/autostart");                // common startup
        case 38: return SystemFolder("/opt");                              // program files
        case 46: return StandardFolder(QStandardPaths::PublicShareLocation);  // shared documents
        default: return QString();  // no equivalent on Linux (control panel, favourites, ...)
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

QString SpecialFolderPath(int folderNumber) {
    QString path = RawSpecialFolder(folderNumber);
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
            return QProcess::startDetached(info.absoluteFilePath(), args) ? kOpened : kNoAssociation;
        }
    }
    // The desktop's own opener picks the associated program (xdg-open is what Qt's
    // desktop services call on Linux as well).
    return QProcess::startDetached("xdg-open", {url.toString()}) ? kOpened : kNoAssociation;
}

bool EnableCommonControls() { return true; }
