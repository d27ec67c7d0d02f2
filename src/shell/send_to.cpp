// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "send_to.h"

#include "app/data_file.h"
#include "app/path_helpers.h"
#include "platform/file_names.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

const QString kDescription = "Send To Ferrymax";
const QString kEntryName = "Ferrymax";
const QString kSendToArguments = "+st";
constexpr int kSendToFolder = 9;
constexpr int kDataFolder = 0;
constexpr int kShowStateNormal = 5;

// Quotes one argument of an Exec line: double quotes around it, a backslash before ", `,
// $ and \, and a literal % doubled so that it is no field code. The value's own escaping
// comes on top of this.
QString QuoteExecArgument(const QString& argument) {
    QString out = "\"";
    for (const QChar c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            out += '\\';
        else if (c == '%')
            out += '%';
        out += c;
    }
    return out + "\"";
}

// The escapes of a desktop entry's string values: backslash, line breaks and tabs, and a
// blank at the start of the value.
QString EscapeValue(const QString& value) {
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        switch (c.unicode()) {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                out += c;
        }
    }
    if (out.startsWith(' ')) out.replace(0, 1, "\\s");
    return out;
}

// Arguments are blank-separated words; each word holding a character the Exec line
// reserves is quoted, the others stay as they are.
QString ExecArguments(const QString& arguments) {
    static const QString reserved = " \t\n\"'\\><~|&;$*?#()`%";
    QStringList words;
    for (const QString& word : arguments.split(' ', Qt::SkipEmptyParts)) {
        const bool plain =
            std::none_of(word.begin(), word.end(), [](QChar c) { return reserved.contains(c); });
        words << (plain ? word : QuoteExecArgument(word));
    }
    return words.join(' ');
}

// The Exec value (escaped) that starts target with the arguments and the chosen files.
QString ExecValue(const QString& target, const QString& arguments) {
    QString exec = QuoteExecArgument(target);
    if (!arguments.trimmed().isEmpty()) exec += " " + ExecArguments(arguments);
    return EscapeValue(exec + " %F");
}

// A file name or path is written as it is; a bare program file is no themed icon name, so
// an executable gives its own name, which the installed icon carries.
QString IconValue(const QString& iconPath) {
    const QFileInfo info(iconPath);
    const QString suffix = info.suffix().toLower();
    if (suffix == "png" || suffix == "svg" || suffix == "xpm") return iconPath;
    return info.completeBaseName();
}

QString EntryText(const QString& target, const QString& workingFolder, const QString& arguments,
                  const QString& iconPath) {
    QString text = "[Desktop Entry]\n";
    text += "Type=Application\n";
    text += "Version=1.4\n";
    // The description is the entry's name; a comment that repeats the name is refused by
    // desktop-file-validate.
    text += "Name=" + kDescription + "\n";
    text += "Exec=" + ExecValue(target, arguments) + "\n";
    // Menus and openers leave the entry out once the program is gone (the entries stay in
    // the home folder when the program is removed).
    text += "TryExec=" + EscapeValue(target) + "\n";
    if (!workingFolder.isEmpty()) text += "Path=" + EscapeValue(workingFolder) + "\n";
    if (!iconPath.isEmpty()) text += "Icon=" + EscapeValue(IconValue(iconPath)) + "\n";
    text += "Terminal=false\n";
    text += "NoDisplay=true\n";
    return text;
}

// Dolphin's context menu of files: a service menu, which never opens a file by itself.
QString ServiceMenuText(const QString& programFile) {
    QString text = "[Desktop Entry]\n";
    text += "Type=Service\n";
    text += "X-KDE-ServiceTypes=KonqPopupMenu/Plugin\n";
    text += "MimeType=all/allfiles;\n";
    text += "Actions=sendToFerrymax;\n";
    text += "TryExec=" + EscapeValue(programFile) + "\n";
    text += "\n[Desktop Action sendToFerrymax]\n";
    text += "Name=" + kDescription + "\n";
    text += "Icon=" + EscapeValue(IconValue(programFile)) + "\n";
    text += "Exec=" + ExecValue(programFile, kSendToArguments) + "\n";
    return text;
}

// One word for the shell: single quotes, and a single quote as '\''.
QString ShellQuoted(const QString& word) {
    return "'" + QString(word).replace("'", "'\\''") + "'";
}

// Nautilus starts a script with the chosen files named relative to the folder it shows,
// which is the script's working folder; the program is given full paths.
QString NautilusScriptText(const QString& programFile) {
    return "#!/bin/sh\n"
           "# " +
           kDescription +
           ": the files chosen in Nautilus become jobs of Ferrymax.\n"
           "n=$#\n"
           "while [ \"$n\" -gt 0 ]; do\n"
           "    case $1 in\n"
           "        /*) set -- \"$@\" \"$1\" ;;\n"
           "        *) set -- \"$@\" \"$PWD/$1\" ;;\n"
           "    esac\n"
           "    shift\n"
           "    n=$((n - 1))\n"
           "done\n"
           "exec " +
           ShellQuoted(programFile) + " " + kSendToArguments + " \"$@\"\n";
}

QString DataFolderFile(const QString& relativePath) {
    const QString data = SpecialFolderPath(kDataFolder, MissingFolder::Name);
    return data.isEmpty() ? QString() : data + relativePath;
}

QString EntryPathFor(const QString& name) {
    const QString folder = SpecialFolderPath(kSendToFolder, MissingFolder::Name);
    return folder.isEmpty() ? QString() : folder + name + ".desktop";
}

QString ServiceMenuPathFor(const QString& name) {
    return DataFolderFile("kio/servicemenus/" + name + ".desktop");
}

QString NautilusScriptPathFor(const QString& name) {
    return DataFolderFile("nautilus/scripts/Send To " + name);
}

// Dolphin and Nautilus ignore a service menu or a script that is not executable: whoever
// may read the file may run it.
bool MakeExecutable(const QString& path) {
    QFileDevice::Permissions permissions = QFile::permissions(path);
    if (permissions & QFileDevice::ReadOwner) permissions |= QFileDevice::ExeOwner;
    if (permissions & QFileDevice::ReadGroup) permissions |= QFileDevice::ExeGroup;
    if (permissions & QFileDevice::ReadOther) permissions |= QFileDevice::ExeOther;
    return QFile::setPermissions(path, permissions);
}

// Writes an executable file, making its folder when missing.
bool SaveExecutable(const QString& path, const QString& text) {
    if (path.isEmpty() || !QDir().mkpath(QFileInfo(path).path())) return false;
    return SaveFileWhole(path, text.toUtf8()) && MakeExecutable(path);
}

void RemoveAll(const QStringList& paths) {
    for (const QString& path : paths)
        if (!path.isEmpty()) QFile::remove(path);
}

}  // namespace

bool WriteShortcut(const QString& shortcutPath, const QString& target, const QString& workingFolder,
                   const QString& arguments, const QString& iconPath, int /*iconNumber*/,
                   int /*showState*/) {
    if (shortcutPath.isEmpty() || target.isEmpty()) return false;
    return SaveFileWhole(shortcutPath,
                         EntryText(target, workingFolder, arguments, iconPath).toUtf8());
}

QString SendToRefusal(const QString& programFile) {
    const QString start = "Ссылку SendTo создать нельзя: путь к программе\n" + programFile + "\n";
    const QString end = ", а рабочий стол не запускает программы с таким путём. ";
    if (programFile.contains('%'))
        return start + "содержит знак «%»" + end + "Перенесите программу в папку без этого знака.";
    if (platform::EncodeFileName(programFile) != programFile.toUtf8())
        return start + "содержит имя не в кодировке UTF-8" + end +
               "Перенесите программу в папку с именем в UTF-8.";
    return QString();
}

bool CreateSendToShortcut(const QString& name, const QString& programFile) {
    if (name.isEmpty() || programFile.isEmpty()) return false;
    const QFileInfo program(programFile);
    const QString target = program.absoluteFilePath();
    if (!SendToRefusal(target).isEmpty()) return false;
    // The Send To folder is made when missing, as the shell's create flag does.
    if (SpecialFolderPath(kSendToFolder).isEmpty()) return false;
    const QStringList files = {EntryPathFor(name), ServiceMenuPathFor(name),
                               NautilusScriptPathFor(name)};
    const bool written = WriteShortcut(files[0], target, program.absolutePath(), kSendToArguments,
                                       target, 0, kShowStateNormal) &&
                         SaveExecutable(files[1], ServiceMenuText(target)) &&
                         SaveExecutable(files[2], NautilusScriptText(target));
    if (!written) RemoveAll(files);
    return written;
}

QString SendToEntryPath() {
    return EntryPathFor(kEntryName);
}
QString ServiceMenuPath() {
    return ServiceMenuPathFor(kEntryName);
}
QString NautilusScriptPath() {
    return NautilusScriptPathFor(kEntryName);
}

bool SendToEntryExists() {
    const QString path = SendToEntryPath();
    return !path.isEmpty() && QFileInfo(path).isFile();
}

void DeleteSendToEntry() {
    RemoveAll({SendToEntryPath(), ServiceMenuPath(), NautilusScriptPath()});
}
