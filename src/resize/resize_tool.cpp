// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "resize_tool.h"

#include "arguments.h"
#include "file_length.h"
#include "help_text.h"

namespace resize {

int RunResizeTool(const QString& argumentText, QIODevice& out) {
    Arguments args = SplitArguments(argumentText);
    const slicer::Number size = ReadFileSize(args.fileSize);
    if (size < 1 && args.fileSize != QLatin1String("zero")) args.fileName.clear();
    if (args.fileName.isEmpty() || IsHelpSwitch(args.fileName)) {
        out.write(HelpText().toUtf8());
        return kHelpShown;
    }
    // A length of 2^63 bytes or more is beyond any file, so nothing is touched at all.
    const auto length = slicer::WholeNumber(size);
    if (!length) return kNothingDone;
    return SetFileLength(args.fileName, *length, args.backupFile) ? kLengthSet : kNothingDone;
}

}  // namespace resize
