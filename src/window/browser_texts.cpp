// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "browser_texts.h"

#include "engine/block_transfer.h"

#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kGroupedDigits = 9;  // "### ### ##0" below the leading "#"
constexpr qsizetype kFolderCaptionLength = 40;

}  // namespace

QString SizeText(double bytes) {
    const QString digits = QString::number(std::max(0.0, std::round(bytes)), 'f', 0);
    QString text = digits;
    // Blanks before the last 3, 6 and 9 digits, where digits stand in front of them; an
    // insertion leaves the places to its left as they were.
    for (int fromRight = 3; fromRight <= kGroupedDigits && fromRight < digits.size();
         fromRight += 3)
        text.insert(digits.size() - fromRight, ' ');
    return text;
}

QString ShortFolderCaption(const QString& folder) {
    if (folder.size() <= kFolderCaptionLength) return folder;
    return "..." + folder.right(kFolderCaptionLength);
}

QString MenuCaption(const QString& text) {
    return QString(text).replace('&', "&&");
}

QString FileInformationText(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile()) return QString();
    const QString breaks = "\r\n\r\n";
    const QString changed = QLocale::system().toString(info.lastModified(), QLocale::ShortFormat);
    return path + breaks + "Размер" + ": " + SizeText(FileSizeOfName(path)) + " " + "байт" +
           breaks + "Дата" + ": " + changed;
}
