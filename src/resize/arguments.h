// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "slicer/number_text.h"

#include <QString>

namespace resize {

// The three parts of the resize tool's argument text.
struct Arguments {
    QString fileName;
    QString fileSize;
    QString backupFile;
};

// Splits the argument text (everything after the program name). There is no quoting: the
// file name and the size end at a blank, and the backup name is the rest of the text,
// blanks included, so a backup name preceded by several blanks keeps the extra ones at its
// front. A text without an inner blank is all file name. The file name is kept as typed:
// names are case-sensitive here.
Arguments SplitArguments(const QString& text);

// The new length FILESIZE asks for: 0 for the word "zero" (in lower case exactly), else
// the number it holds, fractions allowed ("." or the user's own decimal separator); -1
// when it is not a number.
slicer::Number ReadFileSize(const QString& fileSize);

// Whether the file name is one of the help switches, in any letter case.
bool IsHelpSwitch(const QString& fileName);

}  // namespace resize
