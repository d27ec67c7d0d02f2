#include "send_to.h"

#include "app/data_file.h"
#include "app/path_helpers.h"

#include <QFileInfo>

#include <algorithm>

namespace {

const QString kDescription = "Send To Ferrymax";
const QString kEntryName = "Ferrymax";
const QString kSendToArguments = "+st";
// Shown under "Open With" for any file and for folders.
const QString kMimeTypes = "application/octet-stream;text/plain;inode/directory;";
constexpr int kSendToFolder = 9;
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

// A file name or path is written as it is; a bare program file is no themed icon name, so
// an executable gives its own name, which an installed icon theme entry would carry.
QString IconValue(const QString& iconPath) {
    const QFileInfo info(iconPath);
    const QString suffix = info.suffix().toLower();
    if (suffix == "png" || suffix == "svg" || suffix == "xpm") return iconPath;
    return info.completeBaseName();
}

QString EntryText(const QString& target, const QString& workingFolder, const QString& arguments,
                  const QString& iconPath) {
    QString exec = QuoteExecArgument(target);
    if (!arguments.trimmed().isEmpty()) exec += " " + ExecArguments(arguments);
    exec += " %F";

    QString text = "[Desktop Entry]\n";
    text += "Type=Application\n";
    text += "Version=1.0\n";
    text += "Name=" + kDescription + "\n";
    text += "Comment=" + kDescription + "\n";
    text += "Exec=" + EscapeValue(exec) + "\n";
    if (!workingFolder.isEmpty()) text += "Path=" + EscapeValue(workingFolder) + "\n";
    if (!iconPath.isEmpty()) text += "Icon=" + EscapeValue(IconValue(iconPath)) + "\n";
    text += "Terminal=false\n";
    text += "MimeType=" + kMimeTypes + "\n";
    text += "Categories=Utility;\n";
    return text;
}

}  // namespace

bool WriteShortcut(const QString& shortcutPath, const QString& target, const QString& workingFolder,
                   const QString& arguments, const QString& iconPath, int /*iconNumber*/,
                   int /*showState*/) {
    if (shortcutPath.isEmpty() || target.isEmpty()) return false;
    return SaveFileWhole(shortcutPath,
                         EntryText(target, workingFolder, arguments, iconPath).toUtf8());
}

bool CreateSendToShortcut(const QString& name, const QString& programFile) {
    const QString folder = SpecialFolderPath(kSendToFolder);
    if (folder.isEmpty() || name.isEmpty() || programFile.isEmpty()) return false;
    const QFileInfo program(programFile);
    const QString target = program.absoluteFilePath();
    return WriteShortcut(folder + name + ".desktop", target, program.absolutePath(),
                         kSendToArguments, target, 0, kShowStateNormal);
}

QString SendToEntryPath() {
    const QString folder = SpecialFolderPath(kSendToFolder);
    return folder.isEmpty() ? QString() : folder + kEntryName + ".desktop";
}

bool SendToEntryExists() {
    const QString path = SendToEntryPath();
    return !path.isEmpty() && QFileInfo(path).isFile();
}

void DeleteSendToEntry() {
    const QString path = SendToEntryPath();
    if (!path.isEmpty()) QFile::remove(path);
}
