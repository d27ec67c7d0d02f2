// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "help_text.h"

#include <QStringList>

namespace resize {

QString HelpText() {
    const QStringList lines = {
        QStringLiteral("File Resize Tool."),
        QString(),
        QStringLiteral("    Usage: resize.exe FILENAME FILESIZE [BackupFile]"),
        QString(),
        QStringLiteral("    Example: resize.exe myfile.exe 1024000 myfile.bak"),
        QString(),
        QStringLiteral("You can set size to 0. For set this size, use parameter [resize.exe "
                       "myexe.exe zero myexe.bak]"),
        QStringLiteral("File must be exist. You can set FILESIZE more, that original file size"),
        QStringLiteral("Tool works in background and don't display any results or errors"),
        QStringLiteral("This tool is NOT fmx.exe part"),
    };
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

}  // namespace resize
