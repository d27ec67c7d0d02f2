// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "arguments.h"

#include <QLocale>
#include <QStringList>

namespace resize {
namespace {

const QChar kBlank = QLatin1Char(' ');

// Removes blanks at both ends (blanks only: a tab is part of a name).
QString TrimBlanks(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == kBlank) ++begin;
    while (end > begin && text[end - 1] == kBlank) --end;
    return text.mid(begin, end - begin);
}

}  // namespace

Arguments SplitArguments(const QString& text) {
    const QString trimmed = TrimBlanks(text);
    Arguments args;
    if (!trimmed.contains(kBlank)) {
        args.fileName = trimmed;
        return args;
    }
    enum { kName, kSize, kBackup } state = kName;
    for (const QChar c : trimmed) {
        switch (state) {
            case kName:
                if (c == kBlank)
                    state = kSize;
                else
                    args.fileName += c;
                break;
            case kSize:
                if (c != kBlank)
                    args.fileSize += c;
                else if (!args.fileSize.isEmpty())
                    state = kBackup;
                break;
            case kBackup:
                args.backupFile += c;
                break;
        }
    }
    return args;
}

slicer::Number ReadFileSize(const QString& fileSize) {
    if (fileSize == QLatin1String("zero")) return 0;
    // Plain digits with "." read the same in every locale; a user whose decimal separator
    // is another character may write it too.
    QString text = fileSize;
    const QString separator = QLocale::system().decimalPoint();
    if (separator != QLatin1String(".")) text.replace(separator, QLatin1String("."));
    const auto size = slicer::CompleteNumber(text);
    return size ? *size : -1;
}

bool IsHelpSwitch(const QString& fileName) {
    static const QStringList kSwitches = {QStringLiteral("-?"), QStringLiteral("/?"),
                                          QStringLiteral("-help"), QStringLiteral("--help"),
                                          QStringLiteral("/help")};
    return kSwitches.contains(fileName.toLower());
}

}  // namespace resize
