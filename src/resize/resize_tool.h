// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QIODevice>
#include <QString>

namespace resize {

// Exit statuses of the tool.
inline constexpr int kLengthSet = 0;
inline constexpr int kNothingDone = 1;  // the file could not be opened, backed up or set
inline constexpr int kHelpShown = 2;

// Runs the tool on its argument text: either sets the file's length (after the optional
// backup) and writes nothing, or writes the help text to out when the arguments are not
// usable. Returns the exit status.
int RunResizeTool(const QString& argumentText, QIODevice& out);

}  // namespace resize
